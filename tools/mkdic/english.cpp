#include "english.h"

#include <algorithm>
#include <set>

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

Forms English::noun(const std::string& w, const std::vector<std::string>* exc) const {
  if (exc) {
    // WordNet lists what its own rules cannot find, which may be only a rarer
    // spelling beside the regular plural ("busses" for "buses") or a learned
    // plural beside the English one ("formulae", "schemata", "plateaux").
    std::vector<std::string> list = *exc;
    const std::string regular = plural(w);
    if (std::find(list.begin(), list.end(), regular) != list.end()) return {{2, list}};
    auto has = [&](auto pred) { return std::any_of(list.begin(), list.end(), pred); };
    const bool spelling = ends(w, "s") && has([&](const std::string& f) { return f == w || f == w + "ses"; });
    const bool learned = has([&](const std::string& f) {
      return f.compare(0, w.size(), w) == 0 && (ends(f, "ae") || ends(f, "ta") || ends(f, "x") || ends(f, "im"));
    });
    if (spelling) {
      list.erase(std::remove(list.begin(), list.end(), w), list.end());
      list.insert(list.begin(), regular);
    } else if (learned) {
      list.push_back(regular);
    }
    return {{2, list}};
  }
  if (ends(w, "man") && !kManNouns.count(w)) return {{2, {w.substr(0, w.size() - 3) + "men"}}};
  return {{2, {plural(w)}}};
}

const IrregularVerb* English::derived_verb(const std::string& w, const std::vector<std::string>* exc,
                                           std::string& prefix) const {
  if (!exc) return nullptr;
  const IrregularVerb* best = nullptr;
  for (std::size_t cut = 2; cut + 2 <= w.size(); ++cut) {
    auto it = irregular_.find(w.substr(cut));
    if (it == irregular_.end()) continue;
    const std::string p = w.substr(0, cut);
    const IrregularVerb& v = *it->second;
    // Only when WordNet confirms it with one of the derived forms.
    bool confirmed = false;
    for (const std::string& f : *exc)
      if (f == p + v.past.front() || f == p + v.participle.front()) confirmed = true;
    if (confirmed) {
      best = &v;
      prefix = p;
      break;  // the longest base
    }
  }
  return best;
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
    if (ing.empty()) ing.push_back(participle1(w, doubles(w)));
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
  }
  out[3] = ing;
  out[5] = third.empty() ? std::vector<std::string>{person3(w)} : third;
  return out;
}

Forms English::adjective(const std::string& w, const std::vector<std::string>* exc) const {
  Forms out;
  if (exc) {
    for (const std::string& f : *exc) out[ends(f, "st") ? 3 : 2].push_back(f);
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
