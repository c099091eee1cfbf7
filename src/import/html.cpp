// Reading the lines of an import file, and the HTML-to-text conversion of
// each line when the input format is "html": tags removed, text in a
// rejected font colour turned into blanks, one chosen tag kept, HEAD sections
// skipped, tags split over lines joined, tag-only lines skipped, entities
// replaced and leading blanks dropped. One converted line may take several
// source lines.
#include <algorithm>

#include "import/file_import.h"
#include "import/import.h"
#include "runtime/format.h"
#include "runtime/strings.h"
#include "terms/shared_state.h"

namespace lumden::import {

namespace {

FactDb& st() { return import_state(); }

bool starts_at(std::string_view line, int pos, std::string_view what) {
  return pos >= 1 && pos + len(what) - 1 <= len(line) && line.substr(static_cast<std::size_t>(pos - 1), what.size()) == what;
}

bool rejected(const std::string& colour) {
  if (st().exists(import_state_fact::chk_bgcolor_flag) && st().exists(t::f(import_state_fact::html_bgcolor, {t::s(colour)}))) return true;
  auto reject = setting_str(fact::reject_color);
  return reject && *reject == colour;
}

// The entity pass: each entry replaces its entity from left to right in the
// text that the earlier entries left; a replacement is not searched again.
std::string replace_entities(std::string text) {
  for (const Term& f : imp_cfg().all(fact::html_symb)) {
    const std::string& entity = f.arg(0).as_str();
    if (entity.empty()) continue;  // would match everywhere and never advance
    const std::string& by = f.arg(1).as_str();
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(entity, from)) != std::string::npos; from = at + entity.size()) {
      out.append(text, from, at - from);
      out += by;
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
  }
  return text;
}

}  // namespace

void FileImport::warn(std::string_view what) { log_line(format("%s(%d): %s", {file_, std::max(src_.line(), 1), what})); }

std::optional<std::string> FileImport::readln1() {
  auto line = raw_line();
  if (!line || !known_setting(fact::inp_format, "html")) return line;
  return conv_html(*line);
}

std::string FileImport::conv_html(const std::string& first) {
  std::string acc;         // the converted text so far (cnv_str)
  bool open = false;       // the last tag is still open at the end of the source line
  bool cmnd = false;       // a "<" has been met in this converted line
  const bool skip_empty = setting(fact::html_skip_empty_lines);
  // The scan of one source line; the text after the last tag is not taken
  // into acc, as a line is complete only when it ends outside a tag.
  auto scan = [&](const std::string& line) {
    int pos = 1;
    for (;;) {
      if (pos <= len(line) && open) {
        open = false;
        pos = html_comm(line, 1, acc, open) + 1;
      } else if (auto p = find_from(line, "<", pos)) {
        cmnd = true;
        acc += sub(line, pos, *p - 1);
        pos = html_comm(line, *p + 1, acc, open) + 1;
      } else {
        return acc + sub(line, pos, len(line));
      }
    }
  };
  auto complete = [&](const std::string& text) {
    if (text.empty() && skip_empty && cmnd) {
      cmnd = false;
      return false;
    }
    return !open;
  };
  std::string text = scan(first);
  while (!complete(text)) {
    auto next = raw_line();
    if (!next) {
      if (open) warn("the file ends inside an HTML tag");
      text = acc;
      break;
    }
    text = scan(*next);
  }
  text = replace_entities(std::move(text));
  if (setting(fact::html_skip_spaces)) text = strings::skipspa(text);
  return text;
}

int FileImport::html_comm(const std::string& line, int pos, std::string& acc, bool& open) {
  const int n = len(line);
  if (pos > n) {
    open = true;
    return pos - 1;
  }
  if (st().exists(import_state_fact::chk_bgcolor_flag))
    if (auto b = find_from(line, "BGCOLOR", pos))
      if (auto q1 = find_from(line, "\"", *b))
        if (auto q2 = find_from(line, "\"", *q1 + 1))
          st().replace_all(t::f(import_state_fact::html_bgcolor, {t::s(sub(line, *q1 + 1, *q2 - 1))}));
  if (starts_at(line, pos, "FONT"))
    if (auto c = find_from(line, "COLOR", pos))
      if (auto q1 = find_from(line, "\"", *c))
        if (auto q2 = find_from(line, "\"", *q1 + 1))
          if (rejected(sub(line, *q1 + 1, *q2 - 1)))
            if (auto g = find_from(line, ">", *q2))
              if (auto f = find_from(line, "</FONT>", *q2)) {
                // A tag that runs straight into "</FONT>" hides no text.
                acc.append(static_cast<std::size_t>(std::max(0, *f - *g - 1)), ' ');
                return *f + 6;
              }
  if (pos >= 2)
    if (auto kept = st().first(import_state_fact::leave_flag))
      if (auto g = find_from(line, ">", pos)) {
        const std::string& tag = kept->arg(0).as_str();
        if (sub(line, pos - 1, *g) == tag) {
          acc += tag;
          return *g;
        }
      }
  if (starts_at(line, pos, "HEAD")) {
    if (auto h = find_from(line, "</HEAD>", pos + 3)) return *h + 6;
    skip_html_head();
    return n;
  }
  if (auto g = find_from(line, ">", pos)) return *g;
  open = true;
  return n;
}

void FileImport::skip_html_head() {
  while (auto line = raw_line())
    if (line->find("</HEAD>") != std::string::npos) return;
  warn("the file ends inside the HEAD section");
}

}  // namespace lumden::import
