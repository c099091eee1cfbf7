// The import's working table, its settings lookups, text helpers, the
// source file, the log, the value conversion and the small files it reads
// (the thesaurus, "import.cfg", "conv.dic").
#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "import/file_import.h"
#include "import/import.h"
#include "records/record_state.h"
#include "runtime/errors.h"
#include "runtime/format.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/text.h"
#include "terms/shared_state.h"

namespace lumden::import {

FactDb& import_state() {
  static FactDb* db = [] {
    using namespace import_state_fact;
    auto* d = new FactDb("import_state", {f_names, pnthr_name, first_flag, cut_flag, recend_flag, footer1,
                                          leave_flag, chk_bgcolor_flag, html_bgcolor});
    on_reset_state([] { import_state().clear_all(); });
    return d;
  }();
  return *db;
}

// ---- Settings ------------------------------------------------------------------------

bool setting(const FactKind& flag) { return db_settings().exists(flag); }
bool setting(const Term& pattern) { return db_settings().exists(pattern); }

std::optional<std::string> setting_str(const FactKind& kind) {
  if (auto f = db_settings().first(kind)) return f->arg(0).as_str();
  return std::nullopt;
}

namespace {

// Looked up by the text itself, without a key string built for it.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using Answers = std::unordered_map<std::string, bool, TextHash, std::equal_to<>>;

// The answers of one kind of setting, by the text asked about (a), or by a
// and b with the length of a in front, which keeps any two pairs apart.
struct KindAnswers {
  std::uint32_t kind;
  Answers answers;
};

// Hashed: the line analysis asks them several times for every line.
struct KnownSettings {
  std::vector<KindAnswers> settings;  // a handful of kinds: found by a walk
  std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> syns;
  std::string key;  // the key of a pair being looked up, its buffer kept
  // Whether a line starting with the byte names a field, asked for every
  // line: 0 not asked yet, 1 yes, 2 no.
  std::array<std::uint8_t, 256> field_start{};
};

KnownSettings& known() {
  static KnownSettings* k = [] {
    on_reset_state([] { forget_known_settings(); });
    return new KnownSettings;
  }();
  return *k;
}

Answers& answers_of(const FactKind& kind) {
  KnownSettings& k = known();
  const std::uint32_t id = kind.name().id();
  for (KindAnswers& a : k.settings)
    if (a.kind == id) return a.answers;
  k.settings.push_back({id, {}});
  return k.settings.back().answers;
}

template <class Ask>
bool known_answer(Answers& answers, std::string_view key, Ask ask) {
  auto it = answers.find(key);
  if (it == answers.end()) it = answers.emplace(std::string(key), ask()).first;
  return it->second;
}

}  // namespace

// A kind with no setting at all answers no without a look-up: most of the
// questions a line asks are about kinds a file's settings never use.
bool known_setting(const FactKind& kind, std::string_view a) {
  if (!setting(kind)) return false;
  return known_answer(answers_of(kind), a, [&] { return setting(t::f(kind, {t::s(a)})); });
}

bool known_setting(const FactKind& kind, std::string_view a, std::string_view b) {
  if (!setting(kind)) return false;
  std::string& key = known().key;
  const auto size = static_cast<std::uint32_t>(a.size());
  key.assign(reinterpret_cast<const char*>(&size), sizeof size);
  key += a;
  key += b;
  return known_answer(answers_of(kind), key, [&] { return setting(t::f(kind, {t::s(a), t::s(b)})); });
}

const std::string& known_field_syn(std::string_view name) {
  KnownSettings& k = known();
  auto it = k.syns.find(name);
  if (it == k.syns.end()) it = k.syns.emplace(std::string(name), get_field_syn(name)).first;
  return it->second;
}

bool known_field_start(char c) {
  std::uint8_t& answer = known().field_start[static_cast<unsigned char>(c)];
  if (answer == 0) {
    const std::string one(1, c);
    const bool starts =
        !setting(t::f(fact::imp_fldnstn_val, {t::s(one)})) && setting(t::f(fact::imp_fldnst_val, {t::s(one)}));
    answer = starts ? 1 : 2;
  }
  return answer == 1;
}

void forget_known_settings() {
  known().settings.clear();
  known().syns.clear();
  known().field_start.fill(0);
}

bool html_input() { return setting(t::f(fact::inp_format, {t::s("html")})); }

std::string make_imp_mask() { return html_input() ? "*.htm" : "*.txt"; }

// ---- Text helpers ----------------------------------------------------------------------

std::string lower(std::string_view text) { return strings::upper_lower_r_lower(text); }

std::string_view trimmed(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

std::string trim(std::string_view text) { return std::string(trimmed(text)); }

std::string sub(std::string_view line, int a, int b) {
  if (a < 1) a = 1;
  if (b > len(line)) b = len(line);
  if (b < a) return {};
  return std::string(line.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1)));
}

std::optional<int> find_from(std::string_view line, std::string_view what, int from) {
  return strings::vsearchstr("front", line, what, from);
}

int spa_len(std::string_view s, int l, int p) {
  while (p + 1 <= l && p + 1 <= len(s) && s[static_cast<std::size_t>(p)] == ' ') ++p;
  return p;
}

// ---- The log and the source ------------------------------------------------------------

void log_line(std::string_view line) {
  if (!io().is_open(Stream::logfil)) return;
  io().write(Stream::logfil, std::string(line) + "\r\n");
  io().flush(Stream::logfil);
}

Source::Source(std::string bytes) : data_(std::move(bytes)) {
  if (data_.starts_with(text::kUtf8Bom)) {
    data_.erase(0, text::kUtf8Bom.size());
    utf8_ = true;
  } else {
    utf8_ = text::is_utf8_text(data_);
  }
}

std::optional<std::string> Source::raw_line() {
  replaced_ = 0;
  if (eof()) return std::nullopt;
  std::size_t end = data_.find('\n', pos_);
  if (end == std::string::npos) end = data_.size();
  std::size_t stop = end;
  if (stop > pos_ && data_[stop - 1] == '\r') --stop;
  ++line_;
  const std::size_t start = pos_;
  pos_ = end < data_.size() ? end + 1 : end;
  if (stop - start > kMaxLine)
    throw FileProblem(format("the line is longer than % bytes; the rest of the file is not imported", {kMaxLine}));
  std::string line = data_.substr(start, stop - start);
  if (line.find('\0') != std::string::npos)
    throw FileProblem("the line holds binary bytes (the file is no text file); the rest of the file is not imported");
  if (!utf8_) return line;
  std::size_t replaced = 0;
  line = text::utf8_to_cp1251_counted(line, replaced);
  if (line_ > counted_through_) {
    counted_through_ = line_;
    replaced_ = replaced;
  }
  return line;
}

// ---- Values ---------------------------------------------------------------------------

std::string conv_value(std::string_view field, std::string_view value) {
  if (known_setting(fact::conversion, field, "date")) return conv_date(value);
  return std::string(value);
}

std::string conv_date(std::string_view value) {
  auto par = db_settings().first(fact::conv_date_par);
  if (!par) return std::string(value);
  const std::string padded = strings::endspaces(par->arg(0).as_int(), value);
  auto piece = [&](int at) {
    const int pos = par->arg(at).as_int();
    const int n = par->arg(at + 1).as_int();
    if (pos < 1 || n < 0 || pos + n - 1 > len(padded))
      throw RunError(kStringRange, format("date piece at % of length % in \"%\"", {pos, n, padded}));
    return padded.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(n));
  };
  return format(par->arg(7).as_str(), {piece(1), piece(3), piece(5)});
}

// ---- The thesaurus and the start-up files ----------------------------------------------

std::string get_pnthr_name() {
  if (auto f = import_state().first(import_state_fact::pnthr_name)) return f->arg(0).as_str();
  return records::add_exe_path("f_syn.thr");
}

std::string get_field_syn(std::string_view name) {
  if (auto f = field_syns().first(t::f(fact::field_syn, {t::s(name), t::any()}))) return f->arg(1).as_str();
  return std::string(name);
}

std::string get_field_syn_export(std::string_view field) {
  if (auto f = field_syns().first(t::f(fact::field_syn, {t::any(), t::s(field)}))) return f->arg(0).as_str();
  return std::string(field);
}

namespace {

// Loads a fact file when it is there; the lines it cannot read go to `report`.
template <class Report>
void consult_if_present(FactDb& db, const std::string& file, Report report) {
  if (!file_exists(file)) return;
  ConsultResult r = db.consult(file);
  for (const ConsultProblem& p : r.problems) report(p.text());
}

void to_screen(const std::string& problem) { out("\n" + problem); }

}  // namespace

void read_field_syn() { consult_if_present(field_syns(), get_pnthr_name(), log_line); }

void read_imp_cfg() { consult_if_present(imp_cfg(), records::add_exe_path("import.cfg"), to_screen); }

void load_conv_dic() { consult_if_present(conv_table(), "conv.dic", to_screen); }

}  // namespace lumden::import
