#include "english.h"

#include <algorithm>
#include <set>
#include <utility>

namespace mkdic {

namespace {

bool vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
bool consonant(char c) { return c >= 'a' && c <= 'z' && !vowel(c); }

bool ends(const std::string& w, const std::string& e) {
  return w.size() >= e.size() && w.compare(w.size() - e.size(), e.size(), e) == 0;
}

char last(const std::string& w, std::size_t back = 0) { return w.size() > back ? w[w.size() - 1 - back] : '\0'; }

void add_unique(std::vector<std::string>& list, const std::string& f) {
  if (std::find(list.begin(), list.end(), f) == list.end()) list.push_back(f);
}

// Nouns ending in "man" whose plural is "mans".
const std::set<std::string> kManNouns = {"brahman", "caiman", "cayman", "ceriman", "dolman", "dragoman", "hanuman",
                                         "human",   "liman",  "ottoman", "roman",  "saman",  "shaman",   "soman",
                                         "talisman", "zaman", "german",  "desman", "hetman", "ataman"};

}  // namespace

English::English(const WordNet& wn, const Curated& curated) : wn_(wn) {
  for (const IrregularVerb& v : curated.verbs) irregular_[v.base] = &v;
  for (const CorrectedForms& c : curated.forms) corrected_[{c.pos, c.base}] = c.forms;
  for (const ClosedReading& c : curated.closed) not_compared_.insert(c.word);
  for (const IrregularVerb& v : curated.verbs) {
    not_compared_.insert(v.past.begin(), v.past.end());
    not_compared_.insert(v.participle.begin(), v.participle.end());
  }
  stressed_l_ = curated.stressed_l;
}

void English::note(const std::string& line, std::size_t Counts::*counter) const {
  screening_.push_back(line);
  ++(counts_.*counter);
}

std::string English::plural(const std::string& w) {
  if (ends(w, "s") || ends(w, "x") || ends(w, "z") || ends(w, "ch") || ends(w, "sh")) return w + "es";
  if (last(w) == 'y' && consonant(last(w, 1))) return w.substr(0, w.size() - 1) + "ies";
  return w + "s";
}

std::string English::past(const std::string& w, bool doubled) {
  if (last(w) == 'e') return w + "d";
  if (last(w) == 'y' && consonant(last(w, 1))) return w.substr(0, w.size() - 1) + "ied";
  if (doubled) return w + last(w) + "ed";
  return w + "ed";
}

std::string English::participle1(const std::string& w, bool doubled) {
  if (ends(w, "ie")) return w.substr(0, w.size() - 2) + "ying";
  if (last(w) == 'e' && w.size() > 2 && !ends(w, "ee") && !ends(w, "ye") && !ends(w, "oe"))
    return w.substr(0, w.size() - 1) + "ing";
  if (doubled) return w + last(w) + "ing";
  return w + "ing";
}

std::string English::person3(const std::string& w) {
  if (ends(w, "s") || ends(w, "x") || ends(w, "z") || ends(w, "ch") || ends(w, "sh")) return w + "es";
  if (last(w) == 'y' && consonant(last(w, 1))) return w.substr(0, w.size() - 1) + "ies";
  if (last(w) == 'o' && consonant(last(w, 1))) return w + "es";
  return w + "s";
}

std::string English::compared(const std::string& w, int number, bool doubled) {
  const std::string end = number == 2 ? "er" : "est";
  if (last(w) == 'e') return w + end.substr(1);
  if (last(w) == 'y' && consonant(last(w, 1))) return w.substr(0, w.size() - 1) + "i" + end;
  if (doubled) return w + last(w) + end;
  return w + end;
}

int English::syllables(const std::string& w) {
  int n = 0;
  bool in_vowel = false;
  for (std::size_t i = 0; i < w.size(); ++i) {
    const bool v = vowel(w[i]) || (w[i] == 'y' && i > 0);
    if (v && !in_vowel) ++n;
    in_vowel = v;
  }
  if (n > 1 && last(w) == 'e' && !ends(w, "ee") && !(ends(w, "le") && consonant(last(w, 2)))) --n;
  return std::max(n, 1);
}

bool English::doubles(const std::string& w) {
  if (w.size() < 3 || syllables(w) != 1) return false;
  const char l = last(w), p = last(w, 1), q = last(w, 2);
  return consonant(l) && l != 'w' && l != 'x' && l != 'y' && vowel(p) && consonant(q);
}

const std::vector<std::string>* English::exceptions(int pos, const std::string& w) const {
  auto it = wn_.exceptions[pos].find(w);
  return it == wn_.exceptions[pos].end() ? nullptr : &it->second;
}

Forms English::forms(int pos, const std::string& word) const {
  const std::vector<std::string>* exc = exceptions(pos, word);
  Forms f;
  switch (pos) {
    case kNoun: f = noun(word, exc); break;
    case kVerb: f = verb(word, exc); break;
    case kAdj: f = adjective(word, exc); break;
    case kAdv: f = adverb(word); break;
  }
  auto c = corrected_.find({pos, word});
  if (c != corrected_.end())
    for (const auto& [k, list] : c->second) f[k] = list;
  return f;
}

namespace {

bool strip(const std::string& w, const std::string& end, const std::string& from, const std::string& f) {
  return ends(w, end) && f == w.substr(0, w.size() - end.size()) + from;
}

// What a plural of WordNet's noun exceptions is, as far as the English
// plural beside it goes.
enum class Plural {
  not_a_plural,  // a verb form ("crying" of "cry") or the word itself guarding a word in "s"
  replaces,      // the only English plural: "men", "feet", "knives", "analyses", "children"
  learned,       // a learned plural that English mostly uses, the English one beside it: "data", "fungi"
  beside,        // a rarer or foreign plural after the English one: "stadia", "soli", "bani", "pease"
};

Plural judge_plural(const std::string& w, const std::string& f) {
  if ((ends(f, "ing") || ends(f, "ings")) && !ends(w, "ing")) return Plural::not_a_plural;
  if (f == w) return ends(w, "s") ? Plural::not_a_plural : Plural::replaces;
  if (f == w + last(w) + "es") return ends(w, "z") ? Plural::replaces : Plural::beside;  // "quizzes"; "busses"
  if (strip(w, "man", "men", f) || strip(w, "is", "es", f) || strip(w, "f", "ves", f) || strip(w, "fe", "ves", f) ||
      f == w + "en" || f == w + "ren" || f == w + "es" || (ends(w, "y") && ends(f, "ies")))
    return Plural::replaces;
  static const std::pair<const char*, const char*> kVowelChanges[] = {
      {"foot", "feet"}, {"tooth", "teeth"}, {"goose", "geese"}, {"mouse", "mice"}, {"louse", "lice"}};
  for (const auto& change : kVowelChanges)
    if (strip(w, change.first, change.second, f)) return Plural::replaces;
  if (strip(w, "um", "a", f) || strip(w, "on", "a", f) || strip(w, "us", "i", f) || strip(w, "a", "ae", f) ||
      strip(w, "ex", "ices", f) || strip(w, "ix", "ices", f) || strip(w, "ma", "mata", f) ||
      strip(w, "us", "era", f) || strip(w, "us", "ora", f))
    return Plural::learned;
  return Plural::beside;
}

}  // namespace

Forms English::noun(const std::string& w, const std::vector<std::string>* exc) const {
  const std::string regular = ends(w, "man") && !kManNouns.count(w) ? w.substr(0, w.size() - 3) + "men" : plural(w);
  if (!exc) return {{2, {regular}}};
  // WordNet lists what its own rules cannot find, which is not always an
  // English irregular plural: a learned plural beside the English one
  // ("stadia" beside "stadiums"), a rarer spelling ("busses"), a verb form
  // ("crying" of "cry") or the word itself, to keep "gas" from being read as
  // a plural of "ga". Each is judged, and the English plural kept beside it
  // unless the exception is the only English plural.
  std::vector<std::string> first, after;
  bool regular_english = true;
  for (const std::string& f : *exc) {
    if (f == regular) continue;
    const Plural p = judge_plural(w, f);
    const std::string what = "n " + w + " " + f;
    switch (p) {
      case Plural::not_a_plural:
        note("exception dropped: " + what + " (" + (f == w ? "the word itself" : "a verb form") +
                 ", not a plural)",
             &Counts::dropped);
        continue;
      case Plural::replaces:
        regular_english = false;
        add_unique(first, f);
        break;
      case Plural::learned: add_unique(first, f); break;
      case Plural::beside: add_unique(after, f); break;
    }
    note("exception kept: " + what, &Counts::kept);
  }
  std::vector<std::string> list = first;
  if (regular_english || list.empty()) {
    if (!list.empty() || !after.empty()) note("regular form beside the exceptions: n " + w + " " + regular, &Counts::regular_beside);
    add_unique(list, regular);
  }
  for (const std::string& f : after) add_unique(list, f);
  return {{2, list}};
}

namespace {

// The prefixes that make a verb of a verb ("undergo", "mistake", "input");
// besides them only a word of its own splits a verb ("browbeat", "waylay"):
// "benefit" is no "bene" + "fit".
const std::set<std::string> kVerbPrefixes = {
    "back", "be",  "by",  "co",  "counter", "de",  "dis",   "down",  "fore",  "for", "in",
    "inter", "mis", "off", "out", "over",   "pre", "re",    "sub",   "super", "trans", "un",
    "under", "up",  "with"};

}  // namespace

bool English::real_prefix(const std::string& p) const {
  return kVerbPrefixes.count(p) || (p.size() >= 3 && wn_.lemmas.count(p));
}

bool English::compound_doubles(const std::string& w) const {
  if (doubles(w)) return true;
  for (std::size_t cut = 2; cut + 2 <= w.size(); ++cut)
    if (real_prefix(w.substr(0, cut)) && irregular_.count(w.substr(cut)) && doubles(w.substr(cut))) return true;
  return false;
}

const IrregularVerb* English::derived_verb(const std::string& w, const std::vector<std::string>* exc,
                                           std::string& prefix) const {
  if (!exc) return nullptr;
  for (std::size_t cut = 2; cut + 2 <= w.size(); ++cut) {
    const std::string p = w.substr(0, cut);
    auto it = irregular_.find(w.substr(cut));
    if (it == irregular_.end() || !real_prefix(p)) continue;
    const IrregularVerb& v = *it->second;
    // A verb whose usual forms are the regular ones ("fit", "fitted") lends
    // nothing: "refit" is "refitted", not "refit".
    const std::string regular = past(v.base, doubles(v.base));
    if (v.past.front() == regular && v.participle.front() == regular) continue;
    // Only when WordNet confirms it with one of the derived forms.
    for (const std::string& f : *exc)
      if (f == p + v.past.front() || f == p + v.participle.front()) {
        prefix = p;
        return &v;  // the longest base
      }
  }
  return nullptr;
}

Forms English::verb(const std::string& w, const std::vector<std::string>* exc) const {
  // What WordNet lists, by kind.
  std::vector<std::string> ing, third, other;
  if (exc)
    for (const std::string& f : *exc) {
      if (ends(f, "ing"))
        ing.push_back(f);
      else if (ends(f, "s"))
        third.push_back(f);
      else
        other.push_back(f);
    }
  const std::vector<std::string> listed_ing = ing;

  Forms out;
  std::string prefix;
  const IrregularVerb* irr = nullptr;
  if (auto it = irregular_.find(w); it != irregular_.end()) irr = it->second;
  else irr = derived_verb(w, exc, prefix);

  bool doubled = false;
  for (const std::string& f : other)
    if (f == w + last(w) + "ed") doubled = true;
  for (const std::string& f : ing)
    if (f == w + last(w) + "ing") doubled = true;

  if (irr) {
    for (const std::string& f : irr->past) out[2].push_back(prefix + f);
    for (const std::string& f : irr->participle) out[4].push_back(prefix + f);
    if (ing.empty() && !prefix.empty()) ing.push_back(prefix + participle1(irr->base, doubles(irr->base)));
    if (ing.empty()) ing.push_back(participle1(w, compound_doubles(w)));
  } else {
    // The regular past first (doubled where WordNet doubles it), then what
    // else WordNet lists: a form in "n" is a participle only.
    std::string regular;
    for (const std::string& f : other)
      if (ends(f, "ed") && regular.empty()) regular = f;
    if (regular.empty()) regular = past(w, doubled);
    out[2] = {regular};
    out[4] = {regular};
    for (const std::string& f : other) {
      if (f == regular) continue;
      if (!(ends(f, "n") && !ends(f, "ed"))) add_unique(out[2], f);
      add_unique(out[4], f);
    }
    if (ing.empty()) ing.push_back(participle1(w, doubled));
    // WordNet lists only the British doubling of a final "l" after an
    // unstressed vowel ("dialled", "levelled"): the American forms with one
    // "l" are English too.
    if (doubled && !doubles(w) && ends(w, "l") && !stressed_l_.count(w)) {
      for (int k : {2, 4}) add_unique(out[k], past(w, false));
      add_unique(ing, participle1(w, false));
      note("American forms beside the exceptions: v " + w + " " + past(w, false) + " " + participle1(w, false),
           &Counts::american);
    }
  }
  out[3] = ing;
  for (const std::string& f : other) {
    const bool kept = std::find(out[2].begin(), out[2].end(), f) != out[2].end() ||
                      std::find(out[4].begin(), out[4].end(), f) != out[4].end();
    if (kept)
      note("exception kept: v " + w + " " + f, &Counts::kept);
    else
      note("exception dropped: v " + w + " " + f + " (the irregular verb table gives the forms)", &Counts::dropped);
  }
  for (const std::string& f : listed_ing) note("exception kept: v " + w + " " + f, &Counts::kept);
  // The regular third person stays first: WordNet's variants are other
  // spellings ("programmes", "swops", "gasses"), except the doubled "z" of
  // "quizzes", which is the only English one.
  std::vector<std::string> person = {person3(w)};
  for (const std::string& f : third) {
    if (f == person.front()) continue;
    if (f == w + last(w) + "es" && ends(w, "z")) {
      person = {f};
      note("exception kept: v " + w + " " + f, &Counts::kept);
      break;
    }
    add_unique(person, f);
    note("exception kept after the regular form " + person.front() + ": v " + w + " " + f, &Counts::kept);
  }
  out[5] = person;
  return out;
}

Forms English::adjective(const std::string& w, const std::vector<std::string>* exc) const {
  Forms out;
  if (exc) {
    for (const std::string& f : *exc) {
      out[ends(f, "st") ? 3 : 2].push_back(f);
      note("exception kept: adj " + w + " " + f, &Counts::kept);
    }
    // The comparison by the rules first where WordNet lists both spellings.
    for (int k : {2, 3}) {
      auto& list = out[k];
      const std::string rule = compared(w, k, doubles(w));
      auto it = std::find(list.begin(), list.end(), rule);
      if (it != list.end()) std::rotate(list.begin(), it, it + 1);
      if (list.empty()) list.push_back(rule);
    }
    return out;
  }
  const int n = syllables(w);
  const bool compares =
      !not_compared_.count(w) &&
      ((n == 1 && !ends(w, "ed")) ||
       (n == 2 && (ends(w, "y") || ends(w, "ow") || (ends(w, "le") && consonant(last(w, 2))))));
  if (!compares) return {{2, {}}, {3, {}}};
  const bool d = doubles(w);
  return {{2, {compared(w, 2, d)}}, {3, {compared(w, 3, d)}}};
}

Forms English::adverb(const std::string&) const {
  // An adverb compares only when the curated table says how.
  return {{2, {}}, {3, {}}};
}

}  // namespace mkdic
