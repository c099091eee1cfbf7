// The record-start steps of the import: footer fields, skipped lines, the
// header block with its tables, cut groups and record ends, fixed fields and
// the multi-value lines; and the end-of-file test for HTML records.
#include "import/file_import.h"
#include "import/import.h"
#include "runtime/strings.h"
#include "terms/shared_state.h"

namespace lumden::import {

namespace {

FactDb& st() { return import_state(); }

Term pair(const FactKind& kind, std::string_view a, std::string_view b) { return t::f(kind, {t::s(a), t::s(b)}); }

}  // namespace

void FileImport::put_footer() {
  // What an earlier record left unfilled is dropped first, so each record starts with the full set
  // of footer fields.
  st().clear(import_state_fact::footer1);
  for (const Term& f : db_settings().all(fact::footer)) st().assertz(t::f(import_state_fact::footer1, {f.arg(0)}));
}

void FileImport::skip_lines() {
  auto f = db_settings().first(fact::skiplines);
  if (!f) return;
  // The count is of converted lines: with HTML input one of them may use up several source lines.
  for (int n = f->arg(0).as_int(); n > 0; --n)
    if (!readln1()) return;
}

// The order matters: empty lines go first, so that the first header that reads gets a line with
// text, and the multi-value lines are read from where the headers stopped.
void FileImport::imp_header() {
  skip_emplines(src_.tell());
  for (const Term& f : db_settings().all(fact::addfield)) {
    const std::string& name = f.arg(0).as_str();
    set_value(name, trim(f.arg(1).as_str()));
  }
  for (const Term& h : db_settings().all(fact::header)) {
    const std::string& header = h.arg(0).as_str();
    // Must come before the header's own reading, because the HTML conversion looks at the flag set
    // here.
    chk_bgcolor(header);
    // The result is not used: at the end of the file the remaining headers still run, so one of
    // type "recend" still sets its flag.
    imp_header1(header);
  }
  multi_value_lines();
}

// The first type that matches decides what the header does with the source; a header with none of
// them takes one converted line as the value of the field it names. False only when the file ended
// before that line.
bool FileImport::imp_header1(const std::string& header) {
  auto typed = [&](std::string_view type) { return setting(pair(fact::header_type, header, type)); };
  if (typed("table")) {
    skip_table("</TABLE");
  } else if (typed("table_col")) {
    skip_table("</TD");
  } else if (typed("cut")) {
    cut_lines(header);
  } else if (typed("recend")) {
    st().replace_all(t::f(import_state_fact::recend_flag));
  } else {
    auto line = readln1();
    if (!line) return false;
    set_value(header, conv_value(header, trim(*line)));
  }
  return true;
}

void FileImport::chk_bgcolor(const std::string& header) {
  // Cleared for every header, so that tracking asked for by one header does not go on into the
  // next.
  st().clear(import_state_fact::chk_bgcolor_flag);
  if (!setting(pair(fact::header_action, header, "get_bgcolor"))) return;
  st().add(import_state_fact::chk_bgcolor_flag);
  // The rejected colour stands in as the page colour until the conversion meets a BGCOLOR and
  // replaces it.
  if (auto colour = setting_str(fact::reject_color)) st().replace_all(t::f(import_state_fact::html_bgcolor, {t::s(*colour)}));
}

void FileImport::cut_lines(const std::string& header) {
  for (const Term& f : db_settings().all(t::f(fact::header_cut, {t::s(header), t::any()}))) {
    for (int n = f.arg(1).as_int(); n > 0; --n) {
      auto line = raw_line();
      // Leaves only the inner loop; a further cut group finds the end of the file at once.
      if (!line) break;
      if (setting(t::f(fact::imp_addtotxt, {t::s("cut")}))) add_text(*line);
    }
  }
}

// `pos` is where the last line read began. The first line that is not empty has to be read to be
// recognised, so the source goes back to its start and the next reader gets it again. A line of
// blanks counts as empty only if the conversion strips it.
void FileImport::skip_emplines(Source::Mark pos) {
  for (;;) {
    auto line = readln1();
    if (!line || !line->empty()) break;
    pos = src_.tell();
  }
  src_.seek(pos);
}

void FileImport::skip_table(std::string_view end_tag) {
  // Read raw, since the conversion would remove the very tag looked for. The match is
  // case-sensitive, and whatever follows the tag on its line is dropped too.
  while (auto line = raw_line())
    if (line->find(end_tag) != std::string::npos) return;
  warn("the file ends inside a table (no \"" + std::string(end_tag) + "\")");
}

// Input that is not HTML always passes; an HTML record needs a value or collected text with more
// than blanks.
bool FileImport::chk_html_endrec() const {
  if (!html_input()) return true;
  for (const Term& v : rec_form().all(fact::value))
    if (!strings::skipspa(v.arg(1).as_str()).empty()) return true;
  return !strings::skipspa(text_).empty();
}

// ---- Multi-value lines ----------------------------------------------------------------

void FileImport::multi_value_lines() {
  for (const Term& mf : db_settings().all(fact::multifield)) {
    const int n = mf.arg(0).as_int();
    // The tag is kept only while this one line is converted. The flag goes again before the line
    // is tested, so that it does not outlive a read that met the end of the file.
    st().clear(import_state_fact::leave_flag);
    if (auto check = db_settings().first(t::f(fact::mf_action, {t::i(n), t::any(), t::s("check"), t::any()})))
      st().add(import_state_fact::leave_flag, {check->arg(3)});
    auto line = readln1();
    st().clear(import_state_fact::leave_flag);
    if (line) parse_mf(n, mf.arg(1).as_str(), *line);
  }
}

namespace {

struct Entry {
  std::string prefix, field;
};

// One multi-value line being distributed over its entries.
class MultiValueLine {
 public:
  // The separator and the line are held by reference and must outlive the object; the entries are
  // copied, since parsing uses them up.
  MultiValueLine(FileImport& host, int n, const std::string& sep, const std::string& line,
                 void (*store_value)(FileImport&, const std::string&, const std::string&))
      : host_(host), n_(n), sep_(sep), line_(line), store_(store_value) {
    for (const Term& f : db_settings().all(t::f(fact::mf, {t::i(n), t::any(), t::any()})))
      entries_.push_back({f.arg(1).as_str(), f.arg(2).as_str()});
  }

  // `v` is where the current value starts, `p` where the search for its separator starts. With ";"
  // and "a;b", the first entry gets "a", both move to 3, no separator is left and the next entry
  // gets "b".
  void parse() {
    const int sl = len(sep_), ll = len(line_);
    int v = 1, p = 1;
    // Every step with a separator either hands a value to an entry, which
    // leaves the list, or ends the parse: the loop ends with the list.
    for (;;) {
      auto q = p <= ll + 1 ? strings::vsearchstr("front", line_, sep_, p) : std::nullopt;
      // A hit past the last character counts only for an empty separator.
      if (q && *q > ll && sl > 0) q.reset();
      if (!q) {
        put(sub(line_, v, ll));
        return;
      }
      auto field = put(sub(line_, v, *q - 1));
      if (!field) return;  // a value no entry takes: the rest of the line is dropped
      check_step(*field, v, *q + sl, v, p);
      if (entries_.empty() && p > ll) return;
    }
  }

 private:
  // Gives the value to the first entry whose prefix it starts with, less the prefix: "T:abc" with
  // prefix "T:" stores "abc". Entries passed over on the way are gone for later values too. The
  // prefix is compared before trimming, so a leading blank prevents a match.
  std::optional<std::string> put(const std::string& value) {
    while (!entries_.empty()) {
      Entry e = entries_.front();
      entries_.erase(entries_.begin());
      if (value.compare(0, e.prefix.size(), e.prefix) != 0 || value.size() < e.prefix.size()) continue;
      store(e.field, value.substr(e.prefix.size()));
      return e.field;
    }
    return std::nullopt;
  }

  void store(const std::string& field, const std::string& text) { store_(host_, field, conv_value(field, trim(text))); }

  std::vector<std::string> tags_of(const std::string& field) const {
    std::vector<std::string> out;
    for (const Term& a : db_settings().all(t::f(fact::mf_action, {t::i(n_), t::s(field), t::s("check"), t::any()})))
      out.push_back(a.arg(3).as_str());
    return out;
  }

  // After `field` took the value from `start`: where the next value starts.
  void check_step(const std::string& field, int start, int new_pos, int& v, int& p) {
    const int ll = len(line_);
    bool any_check = false;
    // `field` has left the list, so these are the entries still waiting. The first tag short
    // enough to fit in the rest of the line decides alone.
    for (const Entry& e : entries_) {
      for (const std::string& tag : tags_of(e.field)) {
        any_check = true;
        if (new_pos + len(tag) - 1 <= ll) {
          tag_test(field, start, new_pos, tag, v, p);
          return;
        }
      }
    }
    // Tags are expected but none fits any more, so the separator just met belongs to the value.
    if (any_check) {
      take_rest(field, start, v, p);
      return;
    }
    v = p = new_pos;
  }

  // The field already got the text up to the first separator and is now given the longer one. Both
  // positions end past the line, so an entry still waiting is offered an empty value.
  void take_rest(const std::string& field, int start, int& v, int& p) {
    store(field, sub(line_, start, len(line_)));
    v = p = len(line_) + 1;
  }

  // A separator ends the value only if the tag follows it. With ",", tag "<B>" and "x,y,<B>z", the
  // comma at 2 is followed by "y", the one at 4 by the tag at 5: the field is stored again as
  // "x,y" and the next value starts at 8, with "z".
  void tag_test(const std::string& field, int start, int new_pos, const std::string& tag, int& v, int& p) {
    const int ll = len(line_), sl = len(sep_), tl = len(tag);
    if (sub(line_, new_pos, new_pos + tl - 1) == tag) {
      v = p = new_pos + tl;
      return;
    }
    for (int x = new_pos;;) {
      auto q2 = strings::vsearchstr("front", line_, sep_, x);
      // The tag never comes: the field takes the rest of the line.
      if (!q2 || (sl == 0 && *q2 > ll)) {
        take_rest(field, start, v, p);
        return;
      }
      // An empty separator stands between any two characters: step on.
      x = std::max(*q2 + sl, x + (sl == 0 ? 1 : 0));
      if (x + tl - 1 > ll) {
        take_rest(field, start, v, p);
        return;
      }
      if (sub(line_, x, x + tl - 1) == tag) {
        // `x` is where the tag starts, so the value ends just before the separator in front of it.
        store(field, sub(line_, start, x - sl - 1));
        v = p = x + tl;
        return;
      }
    }
  }

  FileImport& host_;
  int n_;
  const std::string& sep_;
  const std::string& line_;
  void (*store_)(FileImport&, const std::string&, const std::string&);
  std::vector<Entry> entries_;
};

}  // namespace

void FileImport::parse_mf(int n, const std::string& sep, const std::string& line) {
  MultiValueLine parse(*this, n, sep, line, [](FileImport& self, const std::string& field, const std::string& value) {
    self.set_value(field, value);
  });
  parse.parse();
}

}  // namespace lumden::import
