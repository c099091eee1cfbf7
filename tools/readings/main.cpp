// readings [--words] [FILE...]: each sentence of the files (or of standard
// input), one a line, read as the dialogue reads it over the dictionary
// and the semantics ("sem.kbo") beside the program. Lines that begin with "#" or "= " are passed over, so
// the reading corpus of the tests can be given as it is. For each sentence
// it prints the sentence, "= " and the reading's term text ("none" when there
// is none), and ": " with the class the reading gives each word of the
// sentence (word/class; "-" for a word the term does not keep, as an
// article). --words adds each word's recorded readings in their order.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "analyser/sentences.h"
#include "dictionary/dic_types.h"
#include "dictionary/store.h"
#include "runtime/term_text.h"
#include "runtime/text.h"
#include "terms/shared_state.h"

namespace lumden {
namespace {

// The class of each word the reading keeps, by the word's text: the part of
// its word term, "name" for a word of a proper name, "pre" for the word of a
// prepositional phrase, "conj" for a clause word. The first place wins.
void collect(const Term& t, std::map<std::string, std::string>& classes) {
  auto put = [&](const std::string& word, const std::string& cls) { classes.emplace(text::to_lower(word), cls); };
  if (t.is_list()) {
    for (const Term& e : t.elements()) collect(e, classes);
    return;
  }
  if (!t.is_compound()) return;
  if (t.is("w", 4) && t.arg(0).is_str()) {
    const Term& part = t.arg(2);
    std::string cls = part.is_compound() ? part.functor() : "";
    if (part.is("pro", 1) && part.arg(0).is_str()) cls += ":" + part.arg(0).as_str();
    put(t.arg(0).as_str(), cls);
  } else if (t.is("p", 1) && t.arg(0).is_list()) {
    for (const Term& n : t.arg(0).elements())
      if (n.is_str()) put(n.as_str(), "name");
  } else if ((t.is("p", 2) || t.is("sc", 2) || t.is("sc", 3)) && t.arg(0).is_str()) {
    put(t.arg(0).as_str(), t.is("p", 2) ? "pre" : "conj");
  }
  for (const Term& a : t.args()) collect(a, classes);
}

std::vector<std::string> words_of(const std::string& sentence) {
  std::vector<std::string> words;
  std::string w;
  for (char c : sentence + " ") {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '-' || u >= 0x80) {
      w += c;
    } else {
      if (!w.empty()) words.push_back(w);
      w.clear();
    }
  }
  return words;
}

void show(const std::string& sentence, bool with_words) {
  std::optional<Term> reading = read_sentence(sentence);
  std::cout << sentence << "\n= " << (reading ? term_text(*reading) : "none") << "\n";
  std::map<std::string, std::string> classes;
  if (reading) collect(*reading, classes);
  std::cout << ":";
  for (const std::string& w : words_of(sentence)) {
    auto at = classes.find(text::to_lower(w));
    std::cout << " " << w << "/" << (at == classes.end() ? "-" : at->second);
  }
  std::cout << "\n";
  if (!with_words) return;
  for (const std::string& w : words_of(sentence)) {
    std::cout << "  " << w << ":";
    sentence_state().each(t::f(fact::tw, {t::s(text::to_lower(w)), t::any(), t::any(), t::any()}), [&](const Term& tw) {
      std::cout << " " << term_text(tw.arg(1)) << "/" << term_text(tw.arg(2)) << "/" << tw.arg(3).as_int();
      return kNext;
    });
    std::cout << "\n";
  }
}

void read_all(std::istream& in, bool with_words) {
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line.rfind("= ", 0) == 0) continue;
    show(line, with_words);
  }
}

int run(int argc, char** argv) {
  declare_dictionary_types();
  std::string dir = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
  app_state().replace_all(t::f(fact::exe_dir, {t::s(dir)}));
  if (!begin_dic()) {
    std::cerr << "readings: no dictionary beside the program in " << dir << "\n";
    return 1;
  }
  // The semantics the program starts with, when they are beside it.
  semantics().consult(dir + "sem.kbo");
  bool with_words = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--words") with_words = true;
    else files.push_back(a);
  }
  if (files.empty()) read_all(std::cin, with_words);
  for (const std::string& f : files) {
    std::ifstream in(f);
    if (!in) {
      std::cerr << "readings: cannot read " << f << "\n";
      return 1;
    }
    read_all(in, with_words);
  }
  end_dic();
  return 0;
}

}  // namespace
}  // namespace lumden

int main(int argc, char** argv) { return lumden::run(argc, argv); }
