// Command sentences at both levels, the clause entry, and the parse entry
// with its rules, compound and purpose sentences.
#include <array>
#include <string>

#include "analyser/expressions.h"
#include "analyser/parse_session.h"
#include "analyser/reading_choice.h"
#include "analyser/sentence_util.h"
#include "analyser/sentences.h"
#include "analyser/tokens.h"
#include "analyser/word_class.h"
#include "runtime/errors.h"
#include "runtime/output.h"
#include "dictionary/lookup.h"
#include "runtime/text.h"
#include "terms/dialogue_run.h"
#include "terms/helpers.h"
#include "terms/shared_state.h"

namespace lumden {

using namespace phrase;
using sentence::word_at;

namespace {

Term comm(const std::string& name, Term arg) { return t::f(alt::comm, {t::s(name), std::move(arg)}); }
Term comm1(const std::string& name, Term args) { return t::f(alt::comm1, {t::s(name), std::move(args)}); }

// The three raw forms of a command's argument part, shared by both levels;
// nothing when the argument must be read as a sentence.
Parsed raw_comm_arg(const std::string& name, Tokens in) {
  if (tom(in)) return std::make_pair(comm(name, nil()), in);
  if ((!in.empty() && simple_comm_arg(name, in[0])) || simple_comm_arg1(name)) {
    auto [args, rest] = s_comm_arg(in);
    return std::make_pair(comm1(name, args), rest);
  }
  return std::nullopt;
}

// The assignment v(name) := expression.
std::optional<Tokens> assignment_head(Tokens in) {
  if (in.size() < 3 || !in[0].is(alt::v, 1) || !in[1].is(alt::colon, 0) || !in[2].is(alt::equal, 0))
    return std::nullopt;
  return in.subspan(3);
}
Term assignment(const Term& var, const Term& expression) {
  return t::f(alt::comm2, {t::s(":="), t::l({t::f(alt::s, {var.arg(0)}), expression})});
}

}  // namespace

bool is_command(std::string_view word) {
  static constexpr std::array<std::string_view, 10> kWords = {"write",    "variables", "call",   "block",    "run",
                                                               "behavior", "remember",  "forget", "forecast", "contents"};
  for (auto w : kWords)
    if (w == word) return true;
  return false;
}

bool is_command1(std::string_view name) {
  static constexpr std::array<std::string_view, 7> kNames = {"start block", "use chapter",       "solve problem",  "end problem",
                                                              "end block",   "remember sentence", "forget sentence"};
  for (auto n : kNames)
    if (n == name) return true;
  return false;
}

bool simple_comm_arg(std::string_view name, const Term& token) {
  struct Pair {
    std::string_view name, arg;
  };
  static constexpr Pair kPairs[] = {{"block", "subroutine"}, {"end block", "subroutine"}, {"block", "statements"},
                                    {"end block", "statements"}, {"block", "rules"},      {"end block", "rules"},
                                    {"block", "compile to"},   {"end block", "compile"}};
  if (!token.is(alt::s, 1)) return false;
  for (const Pair& p : kPairs)
    if (p.name == name && p.arg == token.arg(0).as_str()) return true;
  return false;
}

bool simple_comm_arg1(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kNames = {"call", "variables", "run", "behavior", "forecast", "contents"};
  for (auto n : kNames)
    if (n == name) return true;
  return false;
}

std::pair<Term, Tokens> s_comm_arg(Tokens in) {
  std::size_t n = 0;
  while (!tom(in.subspan(n))) ++n;
  return {t::l(Terms(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n))), in.subspan(n)};
}

namespace clause {

std::optional<std::pair<std::string, Tokens>> s_command(Tokens in) {
  auto w = word_at(in, 0);
  if (!w || in.size() < 2 || !in[1].is(alt::colon, 0) || !is_command(*w)) return std::nullopt;
  return std::make_pair(*w, in.subspan(2));
}

bool sel_comm_arg(const std::string& name, Tokens in, PhraseYield yield) {
  if (auto raw = raw_comm_arg(name, in)) return give(raw, yield);
  return s_sentence(in, [&](const Term& arg, Tokens rest) { return yield(comm(name, arg), rest); });
}

Parsed sel_comm_arg(const std::string& name, Tokens in) {
  return first_of([&](PhraseYield y) { return sel_comm_arg(name, in, y); });
}

bool s_sentence1(Tokens in, PhraseYield yield) {
  if (auto after = assignment_head(in))
    if (auto e = formula::s_exp(*after)) return yield(assignment(in[0], e->first), e->second);
  if (auto head = s_command(in)) return sel_comm_arg(head->first, head->second, yield);
  return s_sentence(ignore_if(in), yield);
}

Parsed s_sentence1(Tokens in) {
  return first_of([&](PhraseYield y) { return s_sentence1(in, y); });
}

}  // namespace clause

namespace compound {

namespace {

// The clause elements of the readings of s_sentence1, with their rests.
bool clause_element(Tokens in, PhraseYield yield) {
  return clause::s_sentence1(in, [&](const Term& s, Tokens rest) {
    auto element = terms::sent_cla(s);
    return element ? yield(*element, rest) : kNext;
  });
}

Term list_with(const Term& head, const Term& tail) {
  count_steps(static_cast<long>(tail.elements().size()) + 1);
  Terms all{head};
  all.insert(all.end(), tail.elements().begin(), tail.elements().end());
  return t::l(std::move(all));
}

std::optional<Tokens> after_purpose(Tokens in) {
  if (in.size() < 3 || !is_word(in[2], "to")) return std::nullopt;
  if ((is_word(in[0], "so") && is_word(in[1], "as")) || (is_word(in[0], "in") && is_word(in[1], "order")))
    return in.subspan(3);
  return std::nullopt;
}

}  // namespace

bool s_clalist1(Tokens in, PhraseYield yield) {
  // Each clause after a ";" is a level of its own, counted with the steps:
  // a run of ";" is read within the parse's bounds.
  Depth level;
  if (first_is(in, alt::semicolon)) {
    bool read = false;
    const bool stopped = clause_element(in.subspan(1), [&](const Term& element, Tokens r) {
      read = true;
      return s_clalist1(r, [&](const Term& tail, Tokens rest) { return yield(list_with(element, tail), rest); });
    });
    // The clauses after each ";" that reads; the list ends before the
    // first ";" whose clause does not.
    if (stopped || (read && !commits_relaxed())) return stopped;
  }
  return yield(t::l({}), in);
}

std::pair<Term, Tokens> s_clalist1(Tokens in) {
  auto got = first_of([&](PhraseYield y) { return s_clalist1(in, y); });
  return {got->first, got->second};
}

bool s_clalist(Tokens in, PhraseYield yield) {
  return clause_element(in, [&](const Term& first, Tokens r) {
    return s_clalist1(r, [&](const Term& tail, Tokens rest) { return yield(list_with(first, tail), rest); });
  });
}

bool s_cla(const Term& first, Tokens rest, PhraseYield yield) {
  auto head = terms::sent_cla(first);
  if (head && first_word(rest, "if"))
    return s_clalist(rest.subspan(1), [&](const Term& conditions, Tokens r) {
      return tom(r) ? yield(t::f(alt::c, {*head, conditions}), r) : kNext;
    });
  if (head && first_is(rest, alt::semicolon))
    return s_clalist1(rest, [&](const Term& tail, Tokens r) {
      if (r.size() != 1 || !r[0].is(alt::fullstop, 0)) return kNext;
      return yield(t::f(alt::b, {list_with(*head, tail)}), r);
    });
  return tom1(rest) ? yield(first, rest) : false;
}

std::optional<std::pair<Tokens, Tokens>> srch_so_as(Tokens in) {
  for (std::size_t i = 0; i < in.size(); ++i)
    if (auto after = after_purpose(in.subspan(i))) return std::make_pair(in.first(i), *after);
  return std::nullopt;
}

bool s_sentence(Tokens in, PhraseYield yield) {
  Depth level;
  if (auto given = alternative(
          [&](PhraseYield y) {
            return clause::s_sentence1(in, [&](const Term& s1, Tokens r1) {
              return s_cla(s1, r1, [&](const Term& s, Tokens r) { return tom(r) ? y(s, r) : kNext; });
            });
          },
          yield))
    return *given;
  // Purpose: the sentence after the conjunction is the head, those before
  // it the conditions, and every token before it must belong to them.
  auto split = srch_so_as(in);
  if (!split) return false;
  return commit([&](PhraseYield y) { return clause_element(split->second, y); },
                [&](const Term& head, Tokens after) {
                  return s_clalist(split->first, [&](const Term& conditions, Tokens r2) {
                    if (!r2.empty()) return kNext;
                    return yield(t::f(alt::c, {head, conditions}), after);
                  });
                });
}

std::optional<std::pair<std::string, Tokens>> s_command(Tokens in) {
  auto w1 = word_at(in, 0);
  auto w2 = word_at(in, 1);
  if (!w1 || !w2 || in.size() < 3 || !in[2].is(alt::colon, 0)) return std::nullopt;
  std::string name = *w1 + " " + *w2;
  if (!is_command1(name)) return std::nullopt;
  return std::make_pair(std::move(name), in.subspan(3));
}

bool sel_comm_arg(const std::string& name, Tokens in, PhraseYield yield) {
  if (auto raw = raw_comm_arg(name, in)) return give(raw, yield);
  return s_sentence(in, [&](const Term& s, Tokens rest) { return yield(t::f(alt::comm, {t::s(name), s}), rest); });
}

bool s_sentence2(Tokens in, PhraseYield yield) {
  if (auto after = assignment_head(in))
    if (auto e = formula::s_exp(*after); e && tom1(e->second)) return yield(assignment(in[0], e->first), e->second);
  if (auto head = s_command(in)) return sel_comm_arg(head->first, head->second, yield);
  return s_sentence(in, yield);
}

}  // namespace compound

namespace {

bool ends_with_question_mark(Tokens in) { return !in.empty() && in.back().is(alt::questionmark, 0); }

// A reading of a sentence that ends in "?" is a question, or a command or
// call that takes the "?" for its end mark. A statement, an imperative, a
// rule, a compound sentence or a formula so ended is no reading of it:
// what the user asked is neither stored as a fact nor run.
bool fits_end_mark(const Term& reading, Tokens in) {
  if (!ends_with_question_mark(in)) return true;
  if (reading.is(alt::s, 3)) return reading.arg(2).is(alt::q, 1);
  return !reading.is(alt::c, 2) && !reading.is(alt::b, 1) && !reading.is(alt::l, 1);
}

// Each reading of the whole token list, in the grammar's order.
bool whole_readings(Tokens in, PhraseYield yield) {
  // Every token the user typed must belong to the sentence: a reading that
  // leaves a ";", an "if" or a "so as to" and more behind is none.
  return compound::s_sentence2(in, [&](const Term& s, Tokens rest) {
    return tom1(rest) && fits_end_mark(s, in) ? yield(s, rest) : kNext;
  });
}

// Two readings of one kind of sentence: another kind (a formula for a
// statement, a question of another kind, a command over another kind) is no
// other reading of the sentence the user wrote.
bool same_kind(const Term& a, const Term& b) {
  if (!a.is_compound() || !b.is_compound() || a.name() != b.name() || a.arity() != b.arity()) return false;
  // A question may be read as a question of another kind ("what man reads
  // books?" asks for the man, not for what "man reads books").
  if (a.is(alt::s, 3)) return a.arg(2) == b.arg(2) || (a.arg(2).is(alt::q, 1) && b.arg(2).is(alt::q, 1));
  if (a.is(alt::comm, 2)) return a.arg(0) == b.arg(0) && same_kind(a.arg(1), b.arg(1));
  // A rule's head and each condition keep their kinds.
  if (a.is(alt::c, 2) && a.arg(1).is_list() && b.arg(1).is_list()) {
    const Terms& x = a.arg(1).elements();
    const Terms& y = b.arg(1).elements();
    if (x.size() != y.size() || !same_kind(a.arg(0), b.arg(0))) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (!same_kind(x[i], y[i])) return false;
  }
  return true;
}

// A statement: its reading is the grammar's statement reading whose subject
// and verb agree (s_stat_agreeing), and the grammar tries the classes a
// reader means first, so it is not weighed again.
bool is_statement(const Term& s) { return s.is(alt::s, 3) && s.arg(2).is(alt::s, 1); }

// A statement, a question or a rule: the sentences whose words are weighed.
// Imperatives and commands keep the grammar's reading, which their
// reactions look for word by word ("turn off object").
bool states_or_asks(const Term& s) {
  if (s.is(alt::s, 3)) return s.arg(2).is(alt::s, 1) || s.arg(2).is(alt::q, 1);
  return s.is(alt::c, 2);
}

// An imperative whose verb is no base form ("birds can fly" as the verb
// "bird"), or is first taken for a noun ("fish swim", "people read books"):
// a statement that reads cleanly is what was meant.
bool doubtful_imperative(const Term& s) {
  if (!s.is(alt::s, 3) || !s.arg(2).is(alt::o, 0)) return false;
  auto one = sentence::one_verb(s.arg(1));
  if (!one) return false;
  auto slots = sentence::slots(one->element);
  if (!slots || !slots->verb.is(alt::w, 4)) return false;
  return slots->verb.arg(3).as_int() != 1 || first_class(slots->verb) == Name(alt::n);
}

// How many readings, and how many grammar steps, the choice of the reading a
// reader means may weigh beyond the first.
constexpr int kReadingsWeighed = 12;
constexpr long kStepsWeighing = 30'000;

// The reading a reader means, of the first few the grammar gives (the
// commits relaxed, so that a later reading of every committing step is among
// them): the one of least weight, the earliest of equal ones. `first` is the
// grammar's first reading, of weight `weight`; with `statements_too` only a
// statement that holds no misreading stands for it.
[[gnu::cold, gnu::noinline]] Parsed meant_reading(Tokens in, Parsed first, ReadingWeight weight, bool statements_too) {
  RelaxedCommits relaxed;
  StepBudget budget(kStepsWeighing);
  int weighed = 0;
  try {
    whole_readings(in, [&](const Term& s, Tokens rest) {
      if (statements_too ? !is_statement(s) : !same_kind(s, first->first)) return kNext;
      const ReadingWeight w = weigh_reading(s);
      if (statements_too && !w.clean()) return kNext;
      if (w < weight) {
        first.emplace(s, rest);
        weight = w;
      }
      return weight.clean() || ++weighed >= kReadingsWeighed ? kStop : kNext;
    });
  } catch (const RunError& e) {
    if (e.code() != err::kPhraseTooDeep && e.code() != err::kPhraseTooLong) throw;
  }
  return first;
}

// A word of degree among the tokens ("very", "too", ...), which only then
// may have been taken for an adjective.
bool says_a_degree(Tokens in) {
  for (const Term& token : in)
    if (token.is(alt::t, 1) && token.arg(0).is_str() && is_degree_word(token.arg(0).as_str())) return true;
  return false;
}

// The reading of the whole token list, or nothing.
Parsed read_whole(Tokens in) {
  auto first = [&] { return first_of([&](PhraseYield y) { return whole_readings(in, y); }); };
  // A sentence that nests deeper, or has more readings, than the grammar
  // tries has no reading the grammar can give: it is reported as any other
  // sentence without one, not as a run error of its own.
  ParseSession session;
  try {
    Parsed got = first();
    if (!got) {
      RelaxedCommits relaxed;
      got = first();
    }
    if (!got) return got;
    if (doubtful_imperative(got->first)) return meant_reading(in, got, ReadingWeight{1}, true);
    if (says_a_degree(in) && degree_read_as_determiner(got->first)) {
      if (is_statement(got->first)) got = meant_reading(in, got, ReadingWeight{1}, true);
      if (degree_read_as_determiner(got->first)) return std::nullopt;
      return got;
    }
    if (is_statement(got->first) && adjective_read_as_subject(got->first))
      return meant_reading(in, got, ReadingWeight{1}, true);
    if (is_statement(got->first) && clause_read_as_subject(got->first)) {
      got = meant_reading(in, got, ReadingWeight{1}, true);
      if (clause_read_as_subject(got->first)) return std::nullopt;
      return got;
    }
    if (!states_or_asks(got->first) || is_statement(got->first)) return got;
    const ReadingWeight weight = weigh_reading(got->first);
    return weight.clean() ? got : meant_reading(in, got, weight, false);
  } catch (const RunError& e) {
    if (e.code() != err::kPhraseTooDeep && e.code() != err::kPhraseTooLong) throw;
  }
  return std::nullopt;
}

std::optional<Term> not_understood() {
  out("\nI don't understand this sentence.");
  return std::nullopt;
}

// A statement that is nothing but the proper-name token `name`, its subject
// ("Stop." as a statement about STOP). A name with a predicate states
// something, whatever its first word might begin in small letters: "Shop
// sells bread." is no imperative, "Will is a teacher." no question. (With
// "?" such a statement is no reading at all.)
bool statement_of_name_alone(const Term& reading, const Term& name) {
  if (!reading.is(alt::s, 3) || !reading.arg(2).is(alt::s, 1) || !reading.arg(1).is(alt::n, 0)) return false;
  const Term element = t::f(alt::n, {nil(), name, nil()});
  const Term subject = t::f(alt::s, {t::f(alt::n, {t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), element, nil()})})})});
  return reading.arg(0) == subject;
}

// A question, an imperative or a command: what a sentence asks or tells the
// program to do rather than states.
bool asks_or_tells(const Term& reading) {
  if (reading.is(alt::s, 3)) return !reading.arg(2).is(alt::s, 1);
  return reading.is(alt::comm, 2) || reading.is(alt::comm1, 2);
}

// The readings of a word in the dictionary as tw facts; nothing when the
// dictionary lacks it. The lookup leaves the end rule's flag as the
// sentence left it.
std::optional<Terms> dictionary_readings(const std::string& word) {
  Terms readings;
  const bool found_before = formflag();
  ddic(word, [&](const lumden::Reading& r) {
    readings.push_back(t::f(fact::tw, {t::s(word), t::s(r.base), r.part, t::i(r.form)}));
    return kNext;
  });
  const bool known = formflag();
  clear_formflag();
  if (found_before) set_formflag();
  if (!known) return std::nullopt;
  return readings;
}

// The first word of the sentence in small letters, when it is the leading
// word of a run of names.
std::optional<std::string> first_name_word(Tokens in) {
  if (in.empty() || !in[0].is(alt::p, 1) || in[0].arg(0).elements().empty()) return std::nullopt;
  return text::to_lower(in[0].arg(0).elements().back().as_str());
}

// A word of the closed classes that no one is named: an article, a pronoun
// (but "I", always written so), a preposition, a conjunction, "there" and
// the question words.
bool closed_class_word(const std::string& word) {
  if (word == "i") return false;
  if (word == "there" || word == "how" || word == "why") return true;
  const auto readings = dictionary_readings(word);
  if (!readings) return false;
  for (const Term& tw : *readings) {
    const Term& part = tw.arg(2);
    if (tw.arg(1).as_str() == word &&
        (part.is(alt::art, 1) || part.is(alt::pro, 1) || part.is(alt::pre, 0) || part.is(alt::c, 0)))
      return true;
  }
  return false;
}

// The sentence as typed with its first letter small.
std::string with_small_first_letter(std::string_view typed) {
  std::string sentence(text::trim_blanks(typed));
  if (!sentence.empty()) sentence[0] = text::to_lower(sentence[0]);
  return sentence;
}

// The tokens with the first word of the leading run of names as a word of
// the dictionary, its readings recorded; nothing when the dictionary lacks
// it (nothing is recorded or asked then).
std::optional<Terms> with_small_first_word(Tokens in) {
  const Terms& names = in[0].arg(0).elements();
  const std::string word = text::to_lower(names.back().as_str());
  auto readings = dictionary_readings(word);
  if (!readings) return std::nullopt;
  for (const Term& tw : *readings) sentence_state().assertz(tw);
  Terms tokens{t::f(alt::t, {t::s(word)})};
  if (names.size() > 1) tokens.push_back(t::f(alt::p, {t::l(Terms(names.begin(), names.end() - 1))}));
  tokens.insert(tokens.end(), in.begin() + 1, in.end());
  return tokens;
}

// A capitalised first word is a name, so "Who is a teacher?" has no reading
// and "Stop." is a statement about STOP. When that leaves the sentence no
// reading, or only the statement of that name, while the sentence with the
// word in small letters asks or tells something, the user most likely meant
// that: the sentence as they would type it again.
std::optional<std::string> small_letter_sentence(Tokens in, const Parsed& got, std::string_view typed) {
  if (!first_name_word(in)) return std::nullopt;
  if (got && !statement_of_name_alone(got->first, in[0])) return std::nullopt;
  auto tokens = with_small_first_word(in);
  if (!tokens) return std::nullopt;
  Parsed lower = read_whole(Tokens(*tokens));
  if (!lower || !asks_or_tells(lower->first)) return std::nullopt;
  return with_small_first_letter(typed);
}

// "The cat sleeps." would state something of a cat called THE: a sentence
// whose capitalised first word is a closed-class word is taken as nothing,
// whatever it might read as; the user is shown the sentence in small
// letters when that reads. A word that is also a common name, as the modals
// "Will" and "May", keeps the rule above.
std::optional<Parsed> closed_word_sentence(Tokens in) {
  auto word = first_name_word(in);
  if (!word || !closed_class_word(*word)) return std::nullopt;
  auto tokens = with_small_first_word(in);
  return tokens ? read_whole(Tokens(*tokens)) : Parsed();
}

}  // namespace

std::optional<Term> read_sentence(const std::string& text) {
  forget_readings();
  DialogueRun run;  // a sentence of its own: nothing stopped before it
  auto tokens = tokl(run, 0, text);
  if (!tokens) return std::nullopt;
  return parse_typed(run, *tokens, text);
}

std::optional<Term> parse(const Term& tokens) {
  if (Parsed got = read_whole(Tokens(tokens.elements()))) return got->first;
  return not_understood();
}

std::optional<Term> parse_typed(DialogueRun& run, const Term& tokens, std::string_view typed) {
  const Tokens in(tokens.elements());
  if (auto lower = closed_word_sentence(in)) {
    run.halted = true;
    if (!*lower) return not_understood();
    out("\nBegin with a small letter: \"" + with_small_first_letter(typed) + "\"");
    return std::nullopt;
  }
  Parsed got = read_whole(in);
  if (auto sentence = small_letter_sentence(in, got, typed)) {
    run.halted = true;
    out("\nBegin with a small letter: \"" + *sentence + "\"");
    return std::nullopt;
  }
  if (got) return got->first;
  run.halted = true;
  return not_understood();
}

}  // namespace lumden
