/*
 * Writes argument values as text to the one user file or to the answer file. The file functions
 * share the stream rwfil, whose open state links them: open_file has to come before write_file,
 * and close_file does nothing when the stream is closed already. write_file and write_answer use
 * the same value writer and differ in where its output is directed. write_to writes nothing
 * itself; it stores a fact in the dialogue state. Refused arguments give no value, which fails the
 * call, while a wrong open state raises a run error.
 */
#include "functions/output.h"

#include <optional>
#include <string_view>
#include <vector>

#include "dictionary/store.h"
#include "functions/args.h"
#include "functions/table.h"
#include "inference/answer_output.h"
#include "runtime/errors.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"
#include "terms/shared_state.h"

namespace lumden::functions {

using namespace inference;

namespace {

constexpr const char* kDisabled = "File Input/Output disabled. See menu Settings\\Enable file I/O.";
constexpr const char* kCantOpen = "Can't open file.";

// A name that stays inside the work directory: not empty, not absolute
// (no leading slash or backslash, no drive), and no ".." part.
bool inside_work_dir(std::string_view name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  // Walks the name part by part, with either slash as separator. "logs/../x" gives "logs", then
  // "..", and is refused; "a..b" is a single part and passes.
  std::size_t start = 0;
  for (;;) {
    std::size_t end = name.find_first_of("/\\", start);
    std::string_view part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part == "..") return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// One value as write_file writes it: a string's characters, a number in the
// term text notation, nothing for any other term or a free value.
void write_value(Live e) {
  e = deref(e);
  if (!is_struct(e, Alt::s) && !is_struct(e, Alt::i) && !is_struct(e, Alt::r)) return;
  // The value inside the struct is a slot of its own and may still be free although the struct is
  // there, so it is tested before it is read.
  Live v = deref(slot(e, 0));
  if (is_unbound(v)) return;
  if (is_struct(e, Alt::s))
    out(refstr_str(v));
  else if (is_struct(e, Alt::i))
    out(std::to_string(refint_int(v)));
  else
    out(term_text(Term::real(refre_re(v))));
}

void write_values(const std::vector<Live>& values) {
  for (Live v : values) write_value(v);
}

std::optional<Live> open_file(Live args) {
  // The setting is looked up at each opening; write_file does not ask for it, so a file already
  // open can still be written after the setting is switched off.
  if (!screen_cfg().exists(fact::srv1_flag)) {
    out(std::string("\n") + kDisabled);
    return std::nullopt;
  }
  auto a = match(args, {Arg::str()});
  if (!a) {
    out(std::string("\n") + kCantOpen);
    return std::nullopt;
  }
  const std::string name = str_value((*a)[0]);
  if (!inside_work_dir(name)) {
    out(std::string("\n") + kCantOpen);
    return std::nullopt;
  }
  const std::string full = get_work_dir() + name;
  out("\nOpen file " + full);
  // Tested before the open, so the file in use keeps the stream and its path can go into the
  // error.
  if (io().is_open(Stream::rwfil)) throw RunError(err_code::kFileOpenTwice, io().path(Stream::rwfil));
  io().open(Stream::rwfil, full, OpenMode::append);
  return empty_result();
}

std::optional<Live> close_file(Live) {
  if (io().is_open(Stream::rwfil)) io().close(Stream::rwfil);
  return empty_result();
}

std::optional<Live> write_file(Live args) {
  auto values = elements(args);
  if (!values) return std::nullopt;
  if (!io().is_open(Stream::rwfil)) throw RunError(err_code::kFileNotOpen);
  {
    // The block ends the redirection before the flush, and also when writing a value raises an
    // error.
    WriteTo to(Stream::rwfil);
    write_values(*values);
  }
  io().flush(Stream::rwfil);
  return empty_result();
}

std::optional<Live> write_answer(Live args) {
  if (inference::stream_type() != "ansfile") return std::nullopt;
  auto values = elements(args);
  if (!values) return std::nullopt;
  if (!inference::write_answer_file([&] { write_values(*values); })) return std::nullopt;
  return empty_result();
}

std::optional<Live> write_to(Live args) {
  auto a = match(args, {Arg::str()});
  if (!a) return std::nullopt;
  const std::string to = str_value((*a)[0]);
  dialogue_state().replace_all(t::f(fact::write_to, {t::s(to)}));
  return empty_result();
}

}  // namespace

void install_output() {
  const std::pair<const char*, Clause> functions[] = {{"open_file", open_file},
                                                      {"close_file", close_file},
                                                      {"write_file", write_file},
                                                      {"write_answer", write_answer},
                                                      {"write_to", write_to}};
  for (const auto& f : functions) forget_func(f.first);
  for (const auto& f : functions) register_func(f.first, f.second);
}

}  // namespace lumden::functions
