/*
 * Turns the record on the form into a tagged text block on the current output. The work mode
 * decides which fields get_value hands over and whether they are converted; export_rec collects
 * them and export_block writes the reference, the fields and the text. export_val chooses the
 * layout of each field, and everything written passes through out_text, which makes the line ends.
 */
#include "records/export.h"

#include "records/record_file.h"
#include "records/record_state.h"
#include "records/walk.h"
#include "runtime/char_conv.h"
#include "runtime/output.h"
#include "terms/shared_state.h"
#include "terms/work_mode.h"

namespace lumden::records {

namespace {

void put(std::string_view text) { out_text(text); }

bool bib_source() { return db_settings().exists(t::f(fact::prop_type, {t::s("source"), t::s("bib source")})); }

}  // namespace

void out_text(std::string_view text) {
  // The buffer is kept between calls on a thread to reuse its memory, so it must be cleared each
  // time. The reserve allows for added carriage returns: 160 characters reserve 178.
  thread_local std::string converted;
  converted.clear();
  converted.reserve(text.size() + text.size() / 16 + 8);
  // For "a\nb" the first round writes "a" and CR LF, the second "b" with no line end. Carriage
  // returns already present are copied, so callers pass bare line feeds.
  for (std::size_t at = 0; at < text.size();) {
    std::size_t lf = text.find('\n', at);
    if (lf == std::string_view::npos) lf = text.size();
    converted.append(text, at, lf - at);
    if (lf < text.size()) converted += "\r\n";
    at = lf + 1;
  }
  out(converted);
}

std::string get_txt() {
  std::optional<Term> obj = rec_form().first(fact::obj);
  return obj ? object_txt(obj->arg(0).as_str()) : "";
}

std::string object_txt(std::string_view object) {
  std::string text = object_text(object).value_or("");
  if (!chk_mode("search") && !text.empty() && text.back() != '\n') text += '\n';
  return text;
}

std::string conv_exp_val(std::string_view value) {
  if (!db_settings().exists(fact::exp_conv)) return std::string(value);
  return conv_str(value, conv_table());
}

bool get_value(Yield<const std::string&, const std::string&> yield) {
  if (chk_mode("export")) {
    for (const Term& v : rec_form().all(fact::value))
      if (yield(v.arg(0).as_str(), conv_exp_val(v.arg(1).as_str()))) return true;
    return false;
  }
  // Settings order leads here: a field listed without a value on the form gives nothing.
  for (const Term& field : db_settings().all(fact::repfield)) {
    for (const Term& v : rec_form().all(t::f(fact::value, {field.arg(0), t::any()})))
      if (yield(v.arg(0).as_str(), v.arg(1).as_str())) return true;
  }
  return false;
}

void exp_fldname(std::string_view name, std::string_view label) {
  if (db_settings().exists(t::f(fact::repfld1, {t::s(name), t::s("nofldname")}))) return;
  put(std::string(label) + "\n");
}

void exp_fldsep(std::string_view name) {
  if (auto sep = db_settings().first(t::f(fact::repfld2, {t::s(name), t::s("fldsep"), t::any()}))) {
    put(sep->arg(2).as_str());
    return;
  }
  put("\n");
}

void export_val(std::string_view name, std::string_view value) {
  const std::string n(name);
  // The halves rely on source2 following source1: "Dune" is written without a line end, then "|p.
  // 5" and two line feeds complete it. Both tests precede the empty check, because an empty
  // source2 must still end the line.
  if (n == "source1" && bib_source()) {
    put("#source:\n" + std::string(value));
  } else if (n == "source2" && bib_source()) {
    put(value.empty() ? std::string("\n\n") : "|" + std::string(value) + "\n\n");
  } else if (value.empty()) {
    // An empty field gives no entry.
  } else if (chk_mode("report")) {
    exp_fldname(name, "#" + n + ":");
    put(value);
    exp_fldsep(name);
  } else {
    put("#" + n + ":\n" + std::string(value) + "\n");
  }
}

void export_rec(Ref ref) {
  if (app_state().exists(fact::end_flag)) return;
  // Copies are needed because a converted value is a temporary that is gone once the callback
  // returns.
  std::vector<std::pair<std::string, std::string>> held;
  get_value([&](const std::string& name, const std::string& value) {
    held.emplace_back(name, value);
    return kNext;
  });
  // The views point into held, so they are made only after it has stopped growing.
  FieldTexts values(held.begin(), held.end());
  export_block(ref, values, get_txt());
}

void export_block(Ref ref, const FieldTexts& values, std::string_view text) {
  put("#record: " + ref_key(ref) + "\n");
  // Outside an import the field-name thesaurus is empty: each field is
  // written under the name the form gives it.
  for (const auto& [name, value] : values) export_val(name, value);
  put("#text:\n" + std::string(text) + "\n");
}

}  // namespace lumden::records
