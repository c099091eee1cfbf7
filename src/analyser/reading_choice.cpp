#include "analyser/reading_choice.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/parse_session.h"
#include "analyser/readings.h"
#include "analyser/word_class.h"
#include "terms/sentence_types.h"

namespace lumden {

namespace {

bool one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (word == w) return true;
  return false;
}

// ---- The word's readings -------------------------------------------------------

const std::vector<phrase::WordReading>* readings_of(const Term& word) {
  if (!word.is(alt::w, 4) || !word.arg(0).is_str()) return nullptr;
  return phrase::session_readings(word.arg(0).as_str());
}

// The word has a reading of the part (v, n, adj, adv, pre, ...).
bool has_class(const Term& word, Name part) {
  if (const auto* readings = readings_of(word))
    for (const phrase::WordReading& r : *readings)
      if (part_is(r.part(), part)) return true;
  return false;
}

// The word's first reading is an adverb's ("there", "here").
bool adverb_first(const Term& word) {
  const auto* readings = readings_of(word);
  return readings && !readings->empty() && part_is(readings->front().part(), alt::adv);
}

const std::string* base_of(const Term& word) {
  return word.is(alt::w, 4) && word.arg(1).is_str() ? &word.arg(1).as_str() : nullptr;
}
int form_of(const Term& word) { return word.is(alt::w, 4) && word.arg(3).is_int() ? word.arg(3).as_int() : -1; }
bool is_part(const Term& word, Name part) { return word.is(alt::w, 4) && part_is(word.arg(2), part); }

// ---- Number and person -----------------------------------------------------------

// `asked`: "who" or "what" asking for the subject, which takes a verb in
// the third person singular ("who sleeps?"), "be" in any ("who are they?").
enum class Person { unknown, first, second, third, plural, asked };

Person pronoun_person(std::string_view base) {
  if (base == "i" || base == "me") return Person::first;
  if (base == "you") return Person::second;
  if (one_of(base, {"we", "us", "they", "them", "these", "those", "many", "few", "several", "both", "others"}))
    return Person::plural;
  if (one_of(base, {"he", "him", "she", "her", "it", "this", "that", "one", "somebody", "someone", "something",
                    "anybody", "anyone", "anything", "everybody", "everyone", "everything", "nobody", "nothing",
                    "each", "either", "neither", "another", "much", "little"}))
    return Person::third;
  return Person::unknown;
}

// The number of a noun word: plural, singular (third), or unknown where the
// word is read both ways ("people", "sheep", "men" of "men" and of "man").
Person noun_number(const Term& word) {
  bool singular = false, plural = false;
  if (const auto* readings = readings_of(word))
    for (const phrase::WordReading& r : *readings)
      if (part_is(r.part(), alt::n)) (r.form() == 2 ? plural : singular) = true;
  if (singular && plural) return Person::unknown;
  return form_of(word) == 2 ? Person::plural : Person::third;
}

// What the determiner words ask of their noun's number.
Person determiner_number(const Term& determ) {
  if (!determ.is(alt::d, 1) || !determ.arg(0).is(alt::ml, 2)) return Person::unknown;
  Person asked = Person::unknown;
  for (const Term* link = &determ.arg(0).arg(1); link->is(alt::ll, 3); link = &link->arg(2)) {
    const Term& w = link->arg(1);
    if (const std::string* base = base_of(w)) {
      if (one_of(*base, {"every", "each", "this", "that", "another", "either", "neither", "a", "an"}))
        asked = Person::third;
      else if (one_of(*base, {"these", "those", "many", "several", "few", "both"}))
        asked = Person::plural;
    } else if (w.is(alt::i, 1) && w.arg(0).is_int()) {
      asked = w.arg(0).as_int() == 1 ? Person::third : Person::plural;
    }
  }
  return asked;
}

// The number and person of one noun-phrase element.
Person element_person(const Term& e) {
  if (e.is(alt::no, 2)) return element_person(e.arg(1));
  if (!e.is(alt::n, 3)) return Person::unknown;
  const Term& word = e.arg(1);
  if (word.is(alt::p, 1)) {
    const Terms& names = word.arg(0).elements();
    return names.size() == 1 && names[0].is_str() && names[0].as_str() == "I" ? Person::first : Person::third;
  }
  if (word.is(alt::s, 1)) return Person::third;
  if (is_part(word, alt::n)) return noun_number(word);
  if (is_part(word, alt::pro)) return pronoun_person(*base_of(word));
  return Person::unknown;
}

// The number and person of a noun phrase n(ml(Or, ll(...))).
Person nounp_person(const Term& np) {
  if (!np.is(alt::n, 1) || !np.arg(0).is(alt::ml, 2)) return Person::unknown;
  const Term& list = np.arg(0);
  const Term& first = list.arg(1);
  if (!first.is(alt::ll, 3)) return Person::unknown;
  if (first.arg(2).is(alt::ll, 3)) return list.arg(0).as_int() == 1 ? Person::unknown : Person::plural;
  return element_person(first.arg(1));
}

Person subject_person(const Term& subjp) {
  // "who" and "what" asking for the subject take the verb of one: "who sleeps?"
  if (subjp.is(alt::f, 1) && subjp.arg(0).is_str() && one_of(subjp.arg(0).as_str(), {"Who", "What"}))
    return Person::asked;
  return subjp.is(alt::s, 1) ? nounp_person(subjp.arg(0)) : Person::unknown;
}

bool modal_base(std::string_view base) {
  return one_of(base, {"can", "may", "must", "will", "shall", "ought", "cannot"});
}

// The verb's form agrees with a subject of this person.
bool agrees(Person subject, const std::string& base, int form) {
  if (subject == Person::asked) subject = base == "be" ? Person::unknown : Person::third;
  if (subject == Person::unknown || modal_base(base)) return true;
  const bool third = subject == Person::third;
  if (base == "be") {
    switch (form) {
      case 1: return false;
      case 5: return third;
      case 6: return subject == Person::first;
      case 7: case 9: return subject == Person::second || subject == Person::plural;
      case 8: return subject == Person::first || third;
      default: return true;
    }
  }
  if (form == 5) return third;
  if (form == 1) return !third;
  return true;
}

// ---- The walk ----------------------------------------------------------------------

struct Weigher {
  ReadingWeight weight;
  int commands_ = 0;  // the command sentences the walk is inside

  void misread() { ++weight.misreadings; }

  // Each element of a list ml(F, ll(S, E, ...)).
  template <class Each>
  static void elements(const Term& list, Each each) {
    if (!list.is(alt::ml, 2)) return;
    for (const Term* link = &list.arg(1); link->is(alt::ll, 3); link = &link->arg(2)) each(link->arg(1));
  }

  static bool holds_relative_clause(const Term& t) {
    if (t.is(alt::cd, 1)) return true;
    if (t.is_list()) {
      for (const Term& e : t.elements())
        if (holds_relative_clause(e)) return true;
    } else if (t.is_compound()) {
      for (const Term& a : t.args())
        if (holds_relative_clause(a)) return true;
    }
    return false;
  }

  // The first word of a noun phrase n(ml(F, ll(S, n(D, N, R), ...))), its
  // determiner's or its noun: the word term, when it is one.
  static const Term* first_word_of(const Term& np) {
    if (!np.is(alt::n, 1) || !np.arg(0).is(alt::ml, 2) || !np.arg(0).arg(1).is(alt::ll, 3)) return nullptr;
    const Term& e = np.arg(0).arg(1).arg(1);
    if (!e.is(alt::n, 3)) return nullptr;
    const Term& det = e.arg(0);
    if (det.is(alt::d, 1) && det.arg(0).is(alt::ml, 2) && det.arg(0).arg(1).is(alt::ll, 3)) {
      const Term& w = det.arg(0).arg(1).arg(1);
      return w.is(alt::w, 4) ? &w : nullptr;
    }
    return e.arg(1).is(alt::w, 4) ? &e.arg(1) : nullptr;
  }

  // A bare noun: no determiner, no clause after it.
  static const Term* bare_noun(const Term& e) {
    if (!e.is(alt::n, 3) || !e.arg(0).is(alt::n, 0) || !e.arg(2).is(alt::n, 0)) return nullptr;
    return &e.arg(1);
  }

  void noun_element(const Term& e) {
    if (!e.is(alt::n, 3)) return;
    const Term& det = e.arg(0);
    const Term& word = e.arg(1);
    // An adjective before a noun is the noun's: "the old man" is no man
    // called "old".
    if (is_part(word, alt::n) && adjective_first(word)) misread();
    const Person asked = determiner_number(det);
    if (asked != Person::unknown && is_part(word, alt::n)) {
      const Person has = noun_number(word);
      if (has != Person::unknown && has != asked) misread();
    }
    // A preposition before a noun is the preposition, not an adjective;
    // and a noun in the plural is no other noun's determiner ("drinks
    // milk" is a verb and its object).
    if (det.is(alt::d, 1))
      elements(det.arg(0), [&](const Term& w) {
        if (w.is(alt::w, 4) && !part_is(w.arg(2), alt::pre) && has_class(w, alt::pre)) misread();
        if (is_part(w, alt::n) && noun_number(w) == Person::plural) misread();
      });
  }

  // The verb and objects of one verb-phrase element, for a subject of this person.
  void verb_element(const Term& element, Person subject) {
    if (element.is(alt::no, 2)) {
      const Term& inner = element.arg(1);
      const std::string aux = element.arg(0).is_str() ? element.arg(0).as_str() : "";
      if (aux == "does" && subject != Person::unknown && subject != Person::third) misread();
      if (aux == "do" && subject == Person::third) misread();
      if (aux.empty()) verb_element(inner, subject);
      else verb_element(inner, Person::unknown);
      return;
    }
    if (!element.is(alt::vp, 5)) return;
    const Term& verb = element.arg(0);
    const std::string* base = base_of(verb);
    if (!base || !is_part(verb, alt::v)) return;
    int form = form_of(verb);
    const bool passive = (form & 0x8000) != 0;
    if (passive) form &= 0x7fff;
    if (!agrees(subject, passive ? "be" : *base, form)) misread();
    // "be" says something: it has an object, a modifier or a phrase after it.
    if (*base == "be" && !passive && element.arg(1).is(alt::n, 0) && element.arg(2).is(alt::n, 0) &&
        element.arg(3).is(alt::n, 0) && element.arg(4).is(alt::n, 0))
      misread();
    // A clause's own verb is no infinitive ("John wants tu go").
    if (form == 0 && subject != Person::unknown) misread();
    const Term& dirobj = element.arg(1);
    const bool objects = dirobj.is(alt::d, 1) && dirobj.arg(0).is(alt::n, 1);
    // A word first taken for an adverb is no object alone ("works there").
    if (objects)
      elements(dirobj.arg(0).arg(0), [&](const Term& e) {
        if (const Term* w = bare_noun(e); w && is_part(*w, alt::n) && adverb_first(*w)) misread();
      });
    // A word after a modal is its verb.
    if (objects && modal_base(*base) && *base != "will" && *base != "shall")
      if (const Term* w = first_word_of(dirobj.arg(0)); w && !is_part(*w, alt::v) && has_class(*w, alt::v)) misread();
    // A word alone after "be" is an adjective; so is one read as an adverb
    // of no known class there.
    if (*base == "be" && !passive) {
      if (objects)
        elements(dirobj.arg(0).arg(0), [&](const Term& e) {
          if (const Term* w = bare_noun(e); w && !is_part(*w, alt::adj) && has_class(*w, alt::adj)) misread();
        });
      if (dirobj.is(alt::n, 0) && element.arg(3).is(alt::n, 0)) adverbs_of_be(element.arg(4));
    }
  }

  void adverbs_of_be(const Term& mods) {
    if (!mods.is(alt::a, 1)) return;
    elements(mods.arg(0), [&](const Term& m) {
      if (!m.is(alt::a, 2) || !m.arg(0).is(alt::a, 1) || !m.arg(1).is_str()) return;
      const Term& w = m.arg(0).arg(0);
      if (m.arg(1).as_str() == "unknown" && is_part(w, alt::adv) && has_class(w, alt::adj)) misread();
    });
  }

  void predicate(const Term& predp, Person subject) {
    if (!predp.is(alt::p, 1) || !predp.arg(0).is(alt::vp, 1)) return;
    elements(predp.arg(0).arg(0), [&](const Term& e) { verb_element(e, subject); });
  }

  // The verb of the first verb element of a predicate; n when it has none.
  static const Term& first_verb(const Term& predp) {
    static const Term kNone = t::f(alt::n);
    if (!predp.is(alt::p, 1) || !predp.arg(0).is(alt::vp, 1) || !predp.arg(0).arg(0).is(alt::ml, 2)) return kNone;
    const Term& first = predp.arg(0).arg(0).arg(1);
    if (!first.is(alt::ll, 3)) return kNone;
    const Term* e = &first.arg(1);
    if (e->is(alt::no, 2)) e = &e->arg(1);
    return e->is(alt::vp, 5) ? e->arg(0) : kNone;
  }
  // It is a passive's participle (whose agent, when it has none, is the
  // empty subject).
  static bool passive(const Term& predp) { return (form_of(first_verb(predp)) & 0x8000) != 0; }

  // A clause: its subject (or, in a relative clause without one, the noun
  // it belongs to) and its predicate.
  void clause(const Term& subjp, const Term& predp, Person of_antecedent) {
    const bool subject = subjp.is(alt::s, 1);
    // A statement has a predicate of its own (the argument of a command may
    // be a bare noun phrase); the verb is not one of a relative clause's.
    if (subject && predp.is(alt::n, 0) && (commands_ == 0 || holds_relative_clause(subjp))) misread();
    predicate(predp, subjp.is(alt::n, 0) ? of_antecedent : subject_person(subjp));
  }

  // A clause after a clause word: sc(Word, Subject, Predicate). In a
  // relative clause a clause without a subject has the noun's.
  void subordinate(const Term& c, Person antecedent) {
    const Term& subjp = c.arg(1);
    // "that/which/who" and a word that can be the verb: the verb opens the
    // relative clause's predicate.
    if (antecedent != Person::unknown && c.arg(0).is_str() && one_of(c.arg(0).as_str(), {"that", "which", "who"}) &&
        subjp.is(alt::s, 1) && subjp.arg(0).is(alt::n, 1) && subjp.arg(0).arg(0).is(alt::ml, 2)) {
      const Term& first = subjp.arg(0).arg(0).arg(1);
      if (first.is(alt::ll, 3))
        if (const Term* w = bare_noun(first.arg(1)); w && is_part(*w, alt::n) && has_class(*w, alt::v)) misread();
    }
    clause(subjp, c.arg(2), antecedent);
  }

  // `antecedent`: the person of the noun whose relative clauses are walked.
  void walk(const Term& t, Person antecedent = Person::unknown) {
    if (t.is_list()) {
      for (const Term& e : t.elements()) walk(e);
      return;
    }
    if (!t.is_compound()) return;
    if (t.is(alt::s, 3) && (t.arg(2).is(alt::s, 1) || t.arg(2).is(alt::q, 1))) {
      // A statement has a subject, unless a passive's agent is left out; and
      // a participle without its agent that is first taken for an adjective
      // is that ("the men are tired").
      const bool agentless = t.arg(0).is(alt::n, 0) && commands_ == 0;
      if (agentless && t.arg(2).is(alt::s, 1) && !passive(t.arg(1))) misread();
      if (agentless && passive(t.arg(1)) && adjective_first(first_verb(t.arg(1)))) misread();
      clause(t.arg(0), t.arg(1), Person::unknown);
    }
    if (t.is(alt::sc, 3)) subordinate(t, antecedent);
    if (t.is(alt::n, 3)) {
      noun_element(t);
      walk(t.arg(0));
      walk(t.arg(1));
      walk(t.arg(2), element_person(t));
      return;
    }
    if (t.is(alt::comm, 2)) {
      ++commands_;
      walk(t.arg(1));
      --commands_;
      return;
    }
    // The clause list of a relative clause keeps the noun it belongs to.
    const bool keeps = t.is(alt::cd, 1) || t.is(alt::sc, 1) || t.is(alt::ml, 2) || t.is(alt::ll, 3);
    for (const Term& a : t.args()) walk(a, keeps ? antecedent : Person::unknown);
  }
};

}  // namespace

ReadingWeight weigh_reading(const Term& sentence) {
  Weigher w;
  w.walk(sentence);
  return w.weight;
}

}  // namespace lumden
