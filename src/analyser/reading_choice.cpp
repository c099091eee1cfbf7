#include "analyser/reading_choice.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/parse_session.h"
#include "analyser/readings.h"
#include "terms/sentence_types.h"
#include "terms/word_tests.h"

namespace lumden {

namespace {

// ---- The word's readings -------------------------------------------------------

// What the word's readings say of its classes; no class at all outside a
// parse session, or for what is no word term.
const phrase::WordClasses& classes_of(const Term& word) {
  static const phrase::WordClasses kNone;
  if (!word.is(alt::w, 4) || !word.arg(0).is_str()) return kNone;
  const phrase::WordClasses* c = phrase::session_classes(word.arg(0).as_str());
  return c ? *c : kNone;
}

bool first_is(const Term& word, Name part) { return classes_of(word).first == part; }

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
  const phrase::WordClasses& c = classes_of(word);
  if (c.singular_noun && c.plural_noun) return Person::unknown;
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
  if (base.size() < 3 || base.size() > 6) return false;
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
  const Term* subject_ = nullptr;  // of the clause whose predicate is weighed
  bool agreement_only = false;     // the verbs' agreement with their subject, and no more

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

  // A subject that is one script variable ("@G" as a condition).
  static bool variable_alone(const Term& subjp) {
    if (!subjp.is(alt::s, 1) || !subjp.arg(0).is(alt::n, 1) || !subjp.arg(0).arg(0).is(alt::ml, 2)) return false;
    const Term& first = subjp.arg(0).arg(0).arg(1);
    return first.is(alt::ll, 3) && first.arg(2).is(alt::n, 0) && first.arg(1).is(alt::n, 3) &&
           first.arg(1).arg(1).is(alt::v, 1);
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
    if (is_part(word, alt::n) && first_is(word, alt::adj)) misread();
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
        if (w.is(alt::w, 4) && !part_is(w.arg(2), alt::pre) && classes_of(w).preposition) misread();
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
    if (agreement_only) return;
    // "be" says something of a subject with a relative clause: a clause
    // that takes the adjective meant for "be" leaves it nothing after it.
    if (*base == "be" && !passive && element.arg(1).is(alt::n, 0) && element.arg(2).is(alt::n, 0) &&
        element.arg(3).is(alt::n, 0) && element.arg(4).is(alt::n, 0) && subject_ && holds_relative_clause(*subject_))
      misread();
    // A clause's own verb is no infinitive ("John wants tu go").
    if (form == 0 && subject != Person::unknown) misread();
    const Term& dirobj = element.arg(1);
    const bool objects = dirobj.is(alt::d, 1) && dirobj.arg(0).is(alt::n, 1);
    // A word first taken for an adverb is no object alone ("works there").
    if (objects)
      elements(dirobj.arg(0).arg(0), [&](const Term& e) {
        if (const Term* w = bare_noun(e); w && is_part(*w, alt::n) && first_is(*w, alt::adv)) misread();
      });
    // A word after a modal is its verb.
    if (objects && modal_base(*base) && *base != "will" && *base != "shall")
      if (const Term* w = first_word_of(dirobj.arg(0)); w && !is_part(*w, alt::v) && classes_of(*w).verb) misread();
    // A word alone after "be" is an adjective; so is one read as an adverb
    // of no known class there.
    if (*base == "be" && !passive) {
      if (objects)
        elements(dirobj.arg(0).arg(0), [&](const Term& e) {
          if (const Term* w = bare_noun(e); w && !is_part(*w, alt::adj) && classes_of(*w).adjective) misread();
        });
      if (dirobj.is(alt::n, 0) && element.arg(3).is(alt::n, 0)) adverbs_of_be(element.arg(4));
    }
  }

  void adverbs_of_be(const Term& mods) {
    if (!mods.is(alt::a, 1)) return;
    elements(mods.arg(0), [&](const Term& m) {
      if (!m.is(alt::a, 2) || !m.arg(0).is(alt::a, 1) || !m.arg(1).is_str()) return;
      const Term& w = m.arg(0).arg(0);
      if (m.arg(1).as_str() == "unknown" && is_part(w, alt::adv) && classes_of(w).adjective) misread();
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
  // An adjective and its noun read as a noun and the verb: the subject ends
  // in a noun that can be an adjective, and the verb after it can be a noun
  // ("the little dogs run" as "little" that "dogs" a "run"). "be", "have",
  // "do" and the modals are left out: no noun of theirs is meant there.
  static bool adjective_read_as_noun_before_verb(const Term& subjp, const Term& predp) {
    if (!subjp.is(alt::s, 1) || !subjp.arg(0).is(alt::n, 1) || !subjp.arg(0).arg(0).is(alt::ml, 2)) return false;
    const Term* last = nullptr;
    for (const Term* link = &subjp.arg(0).arg(0).arg(1); link->is(alt::ll, 3); link = &link->arg(2)) last = &link->arg(1);
    if (!last || !last->is(alt::n, 3) || !last->arg(2).is(alt::n, 0)) return false;
    const Term& noun = last->arg(1);
    if (!is_part(noun, alt::n) || !classes_of(noun).adjective) return false;
    const Term& verb = first_verb(predp);
    const std::string* base = base_of(verb);
    if (!base || !is_part(verb, alt::v) || one_of(*base, {"be", "have", "do"}) || modal_base(*base)) return false;
    // A question's verb after "does" stands in the form it agrees in
    // ("dogs" of "does ... dog"), which was not typed: the typed word is its base.
    const phrase::WordClasses* written = phrase::session_classes(verb.arg(0).as_str());
    const phrase::WordClasses* typed = phrase::session_classes(*base);
    return (written && written->noun) || (typed && typed->noun);
  }

  // It is a passive's participle (whose agent, when it has none, is the
  // empty subject).
  static bool passive(const Term& predp) { return (form_of(first_verb(predp)) & 0x8000) != 0; }

  // A clause: its subject (or, in a relative clause without one, the noun
  // it belongs to) and its predicate.
  void clause(const Term& subjp, const Term& predp, Person of_antecedent) {
    const bool subject = subjp.is(alt::s, 1);
    if (subject && adjective_read_as_noun_before_verb(subjp, predp)) misread();
    // A statement has a predicate of its own (the argument of a command may
    // be a bare noun phrase); the verb is not one of a relative clause's.
    if (subject && predp.is(alt::n, 0) && !variable_alone(subjp) && (commands_ == 0 || holds_relative_clause(subjp)))
      misread();
    subject_ = subject ? &subjp : nullptr;
    predicate(predp, subjp.is(alt::n, 0) ? of_antecedent : subject_person(subjp));
    subject_ = nullptr;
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
        if (const Term* w = bare_noun(first.arg(1)); w && is_part(*w, alt::n) && classes_of(*w).verb) misread();
    }
    clause(subjp, c.arg(2), antecedent);
  }

  // `antecedent`: the person of the noun whose relative clauses are walked.
  // The phrases of a reading in the shapes the grammar builds, so that only
  // the nodes that hold clauses, noun elements and verb elements are met;
  // a shape of any other kind is walked node by node (walk).
  void sentence(const Term& t) {
    if (t.is(alt::s, 3) && (t.arg(2).is(alt::s, 1) || t.arg(2).is(alt::q, 1))) {
      statement(t);
      subject_phrase(t.arg(0));
      predicate_phrases(t.arg(1));
    } else if (t.is(alt::c, 2) && t.arg(1).is_list()) {
      sentence(t.arg(0));
      for (const Term& e : t.arg(1).elements()) sentence(e);
    } else if (t.is(alt::b, 1) && t.arg(0).is_list()) {
      for (const Term& e : t.arg(0).elements()) sentence(e);
    } else if (t.is(alt::comm, 2)) {
      ++commands_;
      sentence(t.arg(1));
      --commands_;
    } else {
      walk(t);
    }
  }

  // What a statement or question needs beyond its clause's: a subject,
  // unless a passive's agent is left out; and a participle without its
  // agent that is first taken for an adjective is that ("the men are tired").
  void statement(const Term& t) {
    const bool agentless = t.arg(0).is(alt::n, 0) && commands_ == 0;
    if (agentless && t.arg(2).is(alt::s, 1) && !passive(t.arg(1))) misread();
    if (agentless && passive(t.arg(1)) && first_is(first_verb(t.arg(1)), alt::adj)) misread();
    clause(t.arg(0), t.arg(1), Person::unknown);
  }

  void subject_phrase(const Term& subjp) {
    if (subjp.is(alt::s, 1)) noun_phrase(subjp.arg(0));
  }

  void noun_phrase(const Term& np) {
    if (np.is(alt::n, 1) && np.arg(0).is(alt::ml, 2)) elements(np.arg(0), [&](const Term& e) { noun_phrase_element(e); });
  }

  void noun_phrase_element(const Term& e) {
    if (e.is(alt::n, 3)) {
      noun_element(e);
      const Term& rel = e.arg(2);
      if (rel.is(alt::cd, 1) && rel.arg(0).is(alt::sc, 1)) {
        const Person antecedent = element_person(e);
        elements(rel.arg(0).arg(0), [&](const Term& c) { clause_word_clause(c, antecedent); });
      } else if (rel.is(alt::p, 2)) {
        noun_phrase(rel.arg(1));
      } else if (!rel.is(alt::n, 0)) {
        walk(rel, element_person(e));
      }
    } else if (e.is(alt::no, 2)) {
      noun_phrase_element(e.arg(1));
    } else if (e.is(alt::vp, 5)) {
      verb_phrase_objects(e);  // a gerund or an infinitive
    } else if (e.is(alt::cn, 1)) {
      clause_word_clause(e.arg(0), Person::unknown);
    }
  }

  // sc(Word, Subject, Predicate) after a clause word; in a relative clause
  // `antecedent` is the person of the noun it belongs to.
  void clause_word_clause(const Term& c, Person antecedent) {
    if (!c.is(alt::sc, 3)) {
      walk(c, antecedent);
      return;
    }
    subordinate(c, antecedent);
    subject_phrase(c.arg(1));
    predicate_phrases(c.arg(2));
  }

  void predicate_phrases(const Term& predp) {
    if (predp.is(alt::p, 1) && predp.arg(0).is(alt::vp, 1))
      elements(predp.arg(0).arg(0), [&](const Term& e) { verb_phrase_objects(e); });
  }

  // The phrases of one verb element vp(Verb, Dirobj, Mods, Indirobj, Mods).
  void verb_phrase_objects(const Term& e) {
    if (e.is(alt::no, 2)) {
      verb_phrase_objects(e.arg(1));
      return;
    }
    if (!e.is(alt::vp, 5)) return;
    if (e.arg(1).is(alt::d, 1)) noun_phrase(e.arg(1).arg(0));
    modifiers(e.arg(2));
    if (e.arg(3).is(alt::i, 1) && e.arg(3).arg(0).is(alt::ml, 2))
      elements(e.arg(3).arg(0), [&](const Term& p) { prepositional(p); });
    modifiers(e.arg(4));
  }

  void prepositional(const Term& p) {
    if (p.is(alt::no, 2)) prepositional(p.arg(1));
    else if (p.is(alt::p, 2)) noun_phrase(p.arg(1));
  }

  void modifiers(const Term& mods) {
    if (!mods.is(alt::a, 1) || !mods.arg(0).is(alt::ml, 2)) return;
    elements(mods.arg(0), [&](const Term& m) {
      const Term* x = &m;
      if (x->is(alt::no, 2)) x = &x->arg(1);
      if (!x->is(alt::a, 2)) return;
      const Term& content = x->arg(0);
      if (content.is(alt::p, 2)) noun_phrase(content.arg(1));
      else if (content.is(alt::ca, 1)) clause_word_clause(content.arg(0), Person::unknown);
    });
  }

  // The functors the walk tells apart, by their numbers: it meets every
  // node of the reading.
  struct Functors {
    std::uint32_t w = Name(alt::w).id(), p = Name(alt::p).id(), i = Name(alt::i).id(), r = Name(alt::r).id(),
                  s = Name(alt::s).id(), sc = Name(alt::sc).id(), n = Name(alt::n).id(),
                  comm = Name(alt::comm).id(), cd = Name(alt::cd).id(), ml = Name(alt::ml).id(),
                  ll = Name(alt::ll).id();
  };
  static const Functors& functors() {
    static const Functors k;
    return k;
  }

  void walk(const Term& t, Person antecedent = Person::unknown) {
    if (t.is_list()) {
      for (const Term& e : t.elements()) walk(e);
      return;
    }
    if (!t.is_compound()) return;
    const std::size_t arity = t.arity();
    if (arity == 0) return;
    const Functors& k = functors();
    const std::uint32_t f = t.name().id();
    // A word, a name or a number holds nothing more to weigh.
    if (f == k.w || f == k.i || f == k.r || (f == k.p && arity == 1 && t.arg(0).is_list())) return;
    if (f == k.s && arity == 3 && (t.arg(2).is(alt::s, 1) || t.arg(2).is(alt::q, 1))) statement(t);
    if (f == k.sc && arity == 3) subordinate(t, antecedent);
    if (f == k.n && arity == 3) {
      // Its determiners hold words only, which noun_element weighs.
      noun_element(t);
      if (!t.arg(2).is(alt::n, 0)) walk(t.arg(2), element_person(t));
      return;
    }
    if (f == k.comm && arity == 2) {
      ++commands_;
      walk(t.arg(1));
      --commands_;
      return;
    }
    // The clause list of a relative clause keeps the noun it belongs to.
    const bool keeps = f == k.cd || (f == k.sc && arity == 1) || f == k.ml || f == k.ll;
    for (const Term& a : t.args())
      if (a.is_list() || (a.is_compound() && a.arity() > 0)) walk(a, keeps ? antecedent : Person::unknown);
  }
};

}  // namespace

namespace {

bool verbs_agree(const Term& statement) {
  Weigher w;
  w.agreement_only = true;
  w.predicate(statement.arg(1), subject_person(statement.arg(0)));
  return w.weight.misreadings == 0;
}

}  // namespace

bool clause_verbs_agree(const Term& statement) {
  if (!statement.is(alt::s, 3)) return true;
  bool other_verbs = false;
  if (statement.arg(1).is(alt::p, 1) && statement.arg(1).arg(0).is(alt::vp, 1))
    Weigher::elements(statement.arg(1).arg(0).arg(0), [&](const Term& e) {
      const Term* v = &e;
      if (v->is(alt::no, 2)) v = &v->arg(1);
      if (v->is(alt::vp, 5)) other_verbs = other_verbs || classes_of(v->arg(0)).verbs;
    });
  return !other_verbs || verbs_agree(statement);
}

bool subject_agrees(const Term& statement) {
  if (!statement.is(alt::s, 3)) return true;
  // A subject without a verb agrees with none.
  if (statement.arg(0).is(alt::s, 1) && statement.arg(1).is(alt::n, 0)) return false;
  return verbs_agree(statement);
}

namespace {

// A noun-phrase element n(Determiner, Word, _) whose determiner words hold
// a noun or a name and whose word, taken for a noun, can also be a verb.
bool noun_that_can_be_a_verb_after_a_noun(const Term& element) {
  const Term& e = element.is(alt::no, 2) ? element.arg(1) : element;
  if (!e.is(alt::n, 3) || !is_part(e.arg(1), alt::n) || !classes_of(e.arg(1)).verb) return false;
  const Term& determ = e.arg(0);
  if (!determ.is(alt::d, 1) || !determ.arg(0).is(alt::ml, 2)) return false;
  for (const Term* link = &determ.arg(0).arg(1); link->is(alt::ll, 3); link = &link->arg(2)) {
    const Term& w = link->arg(1);
    if (w.is(alt::p, 1) || is_part(w, alt::n)) return true;
  }
  return false;
}

}  // namespace

namespace {

bool degree_word_before_adverb(const Term& t) {
  if (t.is(alt::n, 3) && t.arg(0).is(alt::d, 1) && t.arg(0).arg(0).is(alt::ml, 2) && t.arg(0).arg(0).arg(1).is(alt::ll, 3)) {
    const Term& first = t.arg(0).arg(0).arg(1).arg(1);
    const std::string* base = base_of(first);
    if (base && is_part(first, alt::adj) && is_degree_word(*base) &&
        is_part(t.arg(1), alt::n) && classes_of(t.arg(1)).adverb)
      return true;
  }
  if (t.is_list()) {
    for (const Term& e : t.elements())
      if (degree_word_before_adverb(e)) return true;
  } else if (t.is_compound()) {
    for (const Term& a : t.args())
      if (degree_word_before_adverb(a)) return true;
  }
  return false;
}

}  // namespace

bool is_degree_word(std::string_view word) {
  return one_of(word, {"very", "too", "quite", "really", "so", "rather", "extremely", "fairly"});
}

bool degree_read_as_determiner(const Term& sentence) { return degree_word_before_adverb(sentence); }

bool adjective_read_as_subject(const Term& statement) {
  return statement.is(alt::s, 3) && Weigher::adjective_read_as_noun_before_verb(statement.arg(0), statement.arg(1));
}

bool clause_read_as_subject(const Term& statement) {
  if (!statement.is(alt::s, 3) || !statement.arg(0).is(alt::s, 1)) return false;
  const Term& np = statement.arg(0).arg(0);
  if (!np.is(alt::n, 1) || !np.arg(0).is(alt::ml, 2)) return false;
  const Term* link = &np.arg(0).arg(1);
  if (!link->is(alt::ll, 3) || !link->arg(2).is(alt::ll, 3)) return false;  // no list
  bool clause = false;
  for (; link->is(alt::ll, 3) && link->arg(2).is(alt::ll, 3); link = &link->arg(2))
    clause = clause || noun_that_can_be_a_verb_after_a_noun(link->arg(1));
  return clause && !subject_agrees(statement);
}

ReadingWeight weigh_reading(const Term& sentence) {
  Weigher w;
  w.sentence(sentence);
  return w.weight;
}

}  // namespace lumden
