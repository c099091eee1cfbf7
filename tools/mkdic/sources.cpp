/*
 * Turns WordNet's database files and the curated tables into the in-memory WordNet and Curated
 * structures that the generator works from. Both readers go line by line and cut lines into
 * whitespace-separated fields. Lines of WordNet that do not fit are skipped, while a curated line
 * that fails a check raises an error naming its file and line. For WordNet the order matters: the
 * synset words decide which index lemmas are kept, and the tag counts are added only to lemmas
 * already stored.
 */
#include "sources.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "dictionary/dic_types.h"
#include "runtime/term_text.h"
#include "runtime/text.h"

namespace mkdic {

using lumden::Term;

namespace {

// Both arrays are indexed by Pos, so their order must follow the enum. The names here are also the
// part names written in the curated tables.
const char* const kPosNames[] = {"n", "v", "adj", "adv"};
const char* const kFileNames[] = {"noun", "verb", "adj", "adv"};

std::ifstream open_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return in;
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream s(line);
  std::string w;
  while (s >> w) out.push_back(w);
  return out;
}

// A data-file word without its adjective marker: "long(a)" -> "long".
std::string bare_word(std::string w) {
  auto p = w.find('(');
  if (p != std::string::npos) w.erase(p);
  return w;
}

// "was/were" -> {"was", "were"}; "-" -> {} (lacking).
std::vector<std::string> variants(const std::string& text) {
  std::vector<std::string> out;
  if (text == "-") return out;
  std::size_t start = 0;
  // Empty pieces are skipped. For "was/were" the first cut ends at 3 and the second at 8, the
  // text's size; start then becomes 9 and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// "2=was" items from position `from` on.
Forms read_forms(const std::vector<std::string>& fields, std::size_t from, const std::string& where) {
  Forms forms;
  for (std::size_t i = from; i < fields.size(); ++i) {
    const std::string& f = fields[i];
    auto eq = f.find('=');
    if (eq == std::string::npos || eq == 0) throw std::runtime_error(where + ": expected number=form, got " + f);
    int k = std::stoi(f.substr(0, eq));
    // A number given twice on one line keeps only its last list.
    forms[k] = variants(f.substr(eq + 1));
  }
  return forms;
}

template <class F>
void each_line(const std::string& path, F f) {
  std::ifstream in = open_file(path);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Counted before blank and comment lines are skipped, so the number in an error is the real
    // line of the file.
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A "#" starts a comment anywhere in the line, so no field can contain one.
    auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    auto fields = split(line);
    if (fields.empty()) continue;
    f(fields, path + ":" + std::to_string(n));
  }
}

Term read_part(const std::string& text, const std::string& where) {
  // A bare part name becomes a term with an empty code list; build_model has encode fill in the
  // codes later. Other text must parse as a whole part term.
  for (int p = 0; p < kPosCount; ++p)
    if (text == kPosNames[p]) return lumden::t::f(text, {lumden::t::l({})});
  try {
    return lumden::term_from_text(text, lumden::part_type());
  } catch (const std::exception& e) {
    throw std::runtime_error(where + ": not a part of speech: " + text);
  }
}

}  // namespace

// No range check: pos must be 0 to 3, so a -1 from pos_of has to be caught first.
const char* pos_name(int pos) { return kPosNames[pos]; }

int pos_of(const std::string& name) {
  for (int p = 0; p < kPosCount; ++p)
    if (name == kPosNames[p]) return p;
  return -1;
}

bool is_plain_word(const std::string& w) {
  if (w.empty()) return false;
  for (char c : w)
    if (c < 'a' || c > 'z') return false;
  return true;
}

WordNet read_wordnet(const std::string& dir) {
  WordNet wn;
  const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  std::array<std::set<std::string>, kPosCount> lower_case;
  for (int p = 0; p < kPosCount; ++p) {
    // The words of the synsets, to tell common words from proper names.
    std::ifstream data = open_file(base + "data." + kFileNames[p]);
    std::string line;
    while (std::getline(data, line)) {
      // WordNet's licence header lines begin with a space.
      if (line.empty() || line[0] == ' ') continue;
      auto f = split(line);
      if (f.size() < 5) continue;
      // The word count is hexadecimal, and each word is followed by its lexical id. A count of
      // "02" therefore reads fields 4 and 6, and "0a" means ten words.
      const int count = std::stoi(f[3], nullptr, 16);
      for (int i = 0; i < count && 4 + 2 * i < static_cast<int>(f.size()); ++i) {
        std::string w = bare_word(f[4 + 2 * i]);
        if (w == lumden::text::to_lower(w)) lower_case[p].insert(w);
      }
    }
    std::ifstream index = open_file(base + "index." + kFileNames[p]);
    while (std::getline(index, line)) {
      if (line.empty() || line[0] == ' ') continue;
      auto f = split(line);
      if (f.size() < 4 || f[0].size() < 2 || !is_plain_word(f[0])) continue;
      // The index writes lemmas in lower case even for proper names, so only the synset spelling
      // can tell them apart. One lower-case use in this part is enough to keep the lemma.
      if (!lower_case[p].count(f[0])) {
        ++wn.capitalised_only;
        continue;
      }
      auto& e = wn.lemmas[f[0]][p];
      e.present = true;
      e.synsets = std::stoi(f[2]);
    }
    std::ifstream exc = open_file(base + kFileNames[p] + ".exc");
    while (std::getline(exc, line)) {
      auto f = split(line);
      if (f.size() < 2 || !is_plain_word(f[0])) continue;
      // The file maps an inflected form to its bases; this inverts it. The verb line "went go"
      // adds "went" to the list of "go".
      for (std::size_t i = 1; i < f.size(); ++i)
        if (is_plain_word(f[i]) && f[i] != f[0]) wn.exceptions[p][f[i]].push_back(f[0]);
    }
  }
  // Sense tag counts: "walk%2:38:00:: 1 78" -> verb walk, 78.
  std::ifstream counts = open_file(base + "cntlist.rev");
  std::string line;
  while (std::getline(counts, line)) {
    auto f = split(line);
    if (f.size() < 3) continue;
    auto pct = f[0].find('%');
    if (pct == std::string::npos || pct + 1 >= f[0].size()) continue;
    const std::string lemma = f[0].substr(0, pct);
    int p = -1;
    switch (f[0][pct + 1]) {
      case '1': p = kNoun; break;
      case '2': p = kVerb; break;
      case '3':
      // WordNet's type 5 is the satellite adjective, counted here with the ordinary ones.
      case '5': p = kAdj; break;
      case '4': p = kAdv; break;
    }
    // Looked up with find, so a lemma left out above is not created again by its counts.
    auto it = wn.lemmas.find(lemma);
    if (p < 0 || it == wn.lemmas.end()) continue;
    // Each line covers one sense, so the counts add up; build_model puts the part with the highest
    // sum first.
    it->second[p].tagged += std::stoi(f[2]);
  }
  return wn;
}

Curated read_curated(const std::string& dir) {
  lumden::declare_dictionary_types();
  Curated c;
  const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  each_line(base + "closed_classes.txt", [&](const std::vector<std::string>& f, const std::string& where) {
    if (f.size() < 2) throw std::runtime_error(where + ": expected a word and its part of speech");
    ClosedReading r{f[0], read_part(f[1], where), read_forms(f, 2, where)};
    // build_model takes such a part as it stands and would silently ignore the forms.
    if (!r.forms.empty() && !lumden::has_codes(lumden::part_kind(r.part)))
      throw std::runtime_error(where + ": only verbs, nouns, adjectives and adverbs have forms");
    c.closed.push_back(std::move(r));
  });
  each_line(base + "forms.txt", [&](const std::vector<std::string>& f, const std::string& where) {
    if (f.size() < 3 || pos_of(f[0]) < 0) throw std::runtime_error(where + ": expected part, base and forms");
    c.forms.push_back(CorrectedForms{pos_of(f[0]), f[1], read_forms(f, 2, where)});
  });
  each_line(base + "irregular_verbs.txt", [&](const std::vector<std::string>& f, const std::string& where) {
    if (f.size() != 3) throw std::runtime_error(where + ": expected base, past and past participle");
    c.verbs.push_back(IrregularVerb{f[0], variants(f[1]), variants(f[2])});
  });
  each_line(base + "drop.txt", [&](const std::vector<std::string>& f, const std::string& where) {
    if (f.size() != 2 || pos_of(f[1]) < 0) throw std::runtime_error(where + ": expected a word and n, v, adj or adv");
    // Holds back the WordNet reading and also keeps add_missing from bringing the same pair in
    // from the curated tables.
    c.dropped.insert({f[0], pos_of(f[1])});
  });
  each_line(base + "stressed_l.txt", [&](const std::vector<std::string>& f, const std::string& where) {
    for (const std::string& w : f)
      if (!is_plain_word(w)) throw std::runtime_error(where + ": not a word: " + w);
    c.stressed_l.insert(f.begin(), f.end());
  });
  return c;
}

}  // namespace mkdic
