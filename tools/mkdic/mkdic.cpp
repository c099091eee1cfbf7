// mkdic: generates the program's dictionary files "fdic.prt" and "fdic.dic"
// from WordNet and the curated tables of data/dictionary.
//
//   mkdic --wordnet /usr/share/wordnet --data data/dictionary --alphabet data/alphab.dic
//         --out build/bin [--report mkdic-report.txt]
//
// Every reading gets the English forms of its word (english.h). The program
// stores only what its spelling rules would get wrong: for each form the
// rules do not give, the form-code list marks it irregular (or lacking) and a
// record holds its text. Before writing, every reading is generated again
// with the program's own generation code and compared with the English
// forms, and the forms of other words that would read as a closed-class word
// ("his" as the plural of "hi") are marked lacking.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "dictionary/alphabet.h"
#include "dictionary/builder.h"
#include "dictionary/dic_types.h"
#include "dictionary/morphology.h"
#include "dictionary/store.h"
#include "english.h"
#include "runtime/extdb.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"
#include "sources.h"

using namespace lumden;
using namespace mkdic;

namespace {

struct Options {
  std::string wordnet = "/usr/share/wordnet";
  std::string data;
  std::string alphabet;
  std::string out;
  std::string report;
  std::string show;  // words whose readings to print, comma-separated
};

struct ModelReading {
  Term part;
  std::vector<IrregularForm> records;
  Forms truth;          // the English forms it must give
  bool closed = false;  // from closed_classes.txt
  int pos = -1;         // WordNet's part, or -1
};

using Model = std::map<std::string, std::vector<ModelReading>>;

PartKind kind_of_pos(int pos) {
  switch (pos) {
    case kNoun: return PartKind::n;
    case kVerb: return PartKind::v;
    case kAdj: return PartKind::adj;
    default: return PartKind::adv;
  }
}

std::vector<int> sorted_codes(std::vector<int> codes) {
  // Form by form, the doubling mark last.
  std::stable_sort(codes.begin(), codes.end(), [](int a, int b) {
    const int ka = a / 256 == 2 ? 1000 : a % 256, kb = b / 256 == 2 ? 1000 : b % 256;
    return ka < kb;
  });
  return codes;
}

// The form-code list and records that make the program's rules give the
// English forms; the doubling mark is set where it saves records.
void encode(ModelReading& r, PartKind kind, const std::string& word, const Letters& letters, bool always_record) {
  std::vector<int> best_codes;
  std::vector<IrregularForm> best_records;
  bool have_best = false;
  for (bool doubling : {false, true}) {
    std::vector<int> codes;
    std::vector<IrregularForm> records;
    for (const auto& [k, list] : r.truth) {
      auto rule = regular_form(kind, word, k, doubling, letters);
      if (list.empty()) {
        if (rule) codes.push_back(k);
        continue;
      }
      if (always_record || list.size() > 1 || !rule || *rule != list.front()) {
        codes.push_back(256 + k);
        for (const std::string& f : list) records.push_back({k, f});
      }
    }
    if (doubling) codes.push_back(512);
    if (!have_best || records.size() < best_records.size() ||
        (records.size() == best_records.size() && codes.size() < best_codes.size())) {
      best_codes = codes;
      best_records = records;
      have_best = true;
    }
  }
  r.part = part_term(kind, sorted_codes(best_codes));
  r.records = best_records;
}

std::vector<Anom> anoms(const std::string& word, const ModelReading& r) {
  std::vector<Anom> out;
  for (const IrregularForm& f : r.records) out.push_back(Anom{word, r.part, f.number, f.form});
  return out;
}

struct Stats {
  std::size_t closed = 0, from_wordnet[kPosCount] = {}, added = 0, dropped = 0, blocked = 0;
};

class Report {
 public:
  explicit Report(const std::string& path) {
    if (!path.empty()) out_.open(path);
  }
  void line(const std::string& s) {
    if (out_) out_ << s << "\n";
  }

 private:
  std::ofstream out_;
};

Model build_model(const WordNet& wn, const Curated& cur, const Letters& letters, Stats& st, Report& rep) {
  Model model;
  const English english(wn, cur);

  for (const ClosedReading& c : cur.closed) {
    ModelReading r;
    r.closed = true;
    const PartKind kind = part_kind(c.part);
    if (kind == PartKind::v && c.word == "be") {
      r.part = be_part();
      for (const auto& [k, list] : c.forms)
        for (const std::string& f : list) r.records.push_back({k, f});
      r.truth = c.forms;
    } else if (has_codes(kind)) {
      r.truth = c.forms;
      encode(r, kind, c.word, letters, true);
    } else {
      r.part = c.part;
    }
    model[c.word].push_back(std::move(r));
    ++st.closed;
  }

  // WordNet's readings, the most frequent part of speech first.
  std::set<std::pair<std::string, int>> covered;
  for (const auto& [word, entries] : wn.lemmas) {
    std::vector<int> order;
    for (int p = 0; p < kPosCount; ++p) {
      if (!entries[p].present) continue;
      if (cur.dropped.count({word, p})) {
        ++st.dropped;
        rep.line("dropped: " + word + " " + pos_name(p));
        continue;
      }
      order.push_back(p);
    }
    std::stable_sort(order.begin(), order.end(), [&entries = entries](int a, int b) {
      if (entries[a].tagged != entries[b].tagged) return entries[a].tagged > entries[b].tagged;
      return entries[a].synsets > entries[b].synsets;
    });
    for (int p : order) {
      ModelReading r;
      r.pos = p;
      r.truth = english.forms(p, word);
      encode(r, kind_of_pos(p), word, letters, false);
      model[word].push_back(std::move(r));
      covered.insert({word, p});
      ++st.from_wordnet[p];
    }
  }

  // Curated words WordNet does not have.
  auto add_missing = [&](const std::string& word, int p) {
    if (covered.count({word, p}) || cur.dropped.count({word, p})) return;
    ModelReading r;
    r.pos = p;
    r.truth = english.forms(p, word);
    encode(r, kind_of_pos(p), word, letters, false);
    model[word].push_back(std::move(r));
    covered.insert({word, p});
    ++st.added;
    rep.line("added (not in WordNet): " + word + " " + pos_name(p));
  };
  for (const IrregularVerb& v : cur.verbs) add_missing(v.base, kVerb);
  for (const CorrectedForms& f : cur.forms) add_missing(f.base, f.pos);
  return model;
}

// Generates every reading again with the program's own code and compares the
// forms with the English ones; gives the number of mismatches.
std::size_t verify(const Model& model, const Letters& letters, Report& rep) {
  std::size_t bad = 0;
  for (const auto& [word, readings] : model) {
    for (const ModelReading& r : readings) {
      if (!has_codes(part_kind(r.part))) continue;
      std::map<int, std::string> want;
      want[1] = word;
      for (const auto& [k, list] : r.truth)
        if (!list.empty()) want[k] = list.front();
      std::map<int, std::string> got;
      for (const auto& [k, f] : forms_with_records(word, r.part, anoms(word, r), letters))
        // A closed-class verb's table names only its irregular forms.
        if (!r.closed || k == 1 || r.truth.count(k)) got[k] = f;
      if (got != want) {
        ++bad;
        std::string line = "MISMATCH " + word + " " + term_text(r.part) + ":";
        for (const auto& [k, f] : got) line += " " + std::to_string(k) + "=" + f;
        line += " want";
        for (const auto& [k, f] : want) line += " " + std::to_string(k) + "=" + f;
        std::fprintf(stderr, "mkdic: %s\n", line.c_str());
        rep.line(line);
      }
    }
  }
  return bad;
}

// Forms of other words that would read as a closed-class word are marked
// lacking in those words.
void block_collisions(Model& model, const Letters& letters, Stats& st, Report& rep) {
  std::set<std::string> closed;
  for (const auto& [word, readings] : model)
    for (const ModelReading& r : readings)
      if (r.closed) {
        closed.insert(word);
        for (const IrregularForm& f : r.records) closed.insert(f.form);
      }
  for (auto& [word, readings] : model) {
    for (ModelReading& r : readings) {
      // A verb's participles stay: "including" and "following" are
      // prepositions and participles alike.
      if (r.closed || !has_codes(part_kind(r.part))) continue;
      std::vector<int> codes = part_codes(r.part);
      bool changed = false;
      for (const auto& [k, f] : forms_with_records(word, r.part, anoms(word, r), letters)) {
        if (k == 1 || f == word || !closed.count(f)) continue;
        if (r.pos == kVerb && (k == 3 || k == 4)) continue;
        const bool from_record = std::any_of(r.records.begin(), r.records.end(),
                                             [&k = k, &f = f](const IrregularForm& x) { return x.number == k && x.form == f; });
        if (from_record) {
          rep.line("kept irregular form: " + f + " of " + word + " " + term_text(r.part));
          continue;
        }
        codes.push_back(k);
        changed = true;
        ++st.blocked;
        rep.line("blocked: " + f + " as form " + std::to_string(k) + " of " + word + " " + term_text(r.part));
      }
      if (changed) r.part = part_term(part_kind(r.part), sorted_codes(codes));
    }
  }
}

// Prints the readings of some words with their stored forms.
void show_words(const Model& model, const std::string& list) {
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string word = list.substr(start, end - start);
    start = end + 1;
    auto it = model.find(word);
    if (it == model.end()) {
      std::printf("%s: not in the dictionary\n", word.c_str());
      continue;
    }
    for (const ModelReading& r : it->second) {
      std::string line = word + " " + term_text(r.part);
      for (const IrregularForm& f : r.records) line += " " + std::to_string(f.number) + "=" + f.form;
      std::printf("%s\n", line.c_str());
    }
  }
}

std::uintmax_t file_size(const std::string& path) {
  std::error_code ec;
  auto n = std::filesystem::file_size(path, ec);
  return ec ? 0 : n;
}

int run(const Options& o) {
  const auto started = std::chrono::steady_clock::now();
  declare_dictionary_types();
  Report rep(o.report);

  ConsultResult lr = load_alphabet(o.alphabet);
  if (!lr.ok() || alphabet().count("vowel") == 0) throw std::runtime_error("cannot read the letter table " + o.alphabet);
  const Letters letters = lumden::letters();

  const WordNet wn = read_wordnet(o.wordnet);
  const Curated cur = read_curated(o.data);
  Stats st;
  Model model = build_model(wn, cur, letters, st, rep);
  if (std::size_t bad = verify(model, letters, rep)) {
    std::fprintf(stderr, "mkdic: %zu readings would not give their English forms\n", bad);
    return 1;
  }
  block_collisions(model, letters, st, rep);
  show_words(model, o.show);

  // Built in memory, then copied to the files (each written beside its
  // target and renamed over it).
  const std::string parts_mem = "mkdic.prt", words_mem = "mkdic.dic";
  std::size_t readings = 0, records = 0, parts = 0;
  {
    DicBuilder b(parts_mem, words_mem, Place::in_memory);
    for (const auto& [word, list] : model)
      for (const ModelReading& r : list) b.add(word, r.part, r.records);
    readings = b.readings();
    records = b.records();
    parts = b.parts();
    b.finish();
  }
  std::filesystem::create_directories(o.out);
  const std::string parts_file = join_path(o.out, kPartsFile), words_file = join_path(o.out, kWordsFile);
  for (auto [sel, mem, file] : {std::tuple{DbSelector::cdba, parts_mem, parts_file},
                                std::tuple{DbSelector::tdba, words_mem, words_file}}) {
    extdb::open(sel, mem, Place::in_memory);
    extdb::copy(sel, file, Place::in_file);
    extdb::close(sel);
    extdb::delete_db(mem, Place::in_memory);
  }

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "mkdic: %zu words, %zu readings (%zu closed-class; WordNet %zu nouns, %zu verbs, %zu adjectives, %zu adverbs; "
      "%zu added), %zu irregular records, %zu part values; %zu WordNet readings left out, %zu capitalised-only "
      "lemmas skipped, %zu forms blocked\n"
      "mkdic: %s %ju bytes, %s %ju bytes, %.1f s\n",
      model.size(), readings, st.closed, st.from_wordnet[kNoun], st.from_wordnet[kVerb], st.from_wordnet[kAdj],
      st.from_wordnet[kAdv], st.added, records, parts, st.dropped, wn.capitalised_only, st.blocked,
      parts_file.c_str(), file_size(parts_file), words_file.c_str(), file_size(words_file), seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--wordnet") o.wordnet = v;
    else if (a == "--data") o.data = v;
    else if (a == "--alphabet") o.alphabet = v;
    else if (a == "--out") o.out = v;
    else if (a == "--report") o.report = v;
    else if (a == "--show") o.show = v;
    else {
      std::fprintf(stderr, "mkdic: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (o.data.empty() || o.alphabet.empty() || o.out.empty()) {
    std::fprintf(stderr,
                 "usage: mkdic --wordnet DIR --data DIR --alphabet FILE --out DIR [--report FILE]\n");
    return 2;
  }
  try {
    return run(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkdic: %s\n", e.what());
    return 1;
  }
}
