// What the phrase parsers share: term builders, token tests, the depth and
// step bound, the first-reading helper of a commit, and the one list scheme.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analyser/phrases.h"
#include "terms/list_builders.h"
#include "terms/sentence_types.h"

namespace lumden::phrase {

// The list builders of the sentence terms (terms/list_builders.h).
using terms::ll;
using terms::ml;
using terms::nil;
using terms::single;

inline bool is_word(const Term& tok, std::string_view word) {
  return tok.is(alt::t, 1) && tok.arg(0).as_str() == word;
}
inline bool first_is(Tokens in, Name functor) { return !in.empty() && in[0].is(functor, 0); }
inline bool first_word(Tokens in, std::string_view word) { return !in.empty() && is_word(in[0], word); }
// The name of a phrase-variable token f(name, tag) at the front.
inline std::optional<std::string> first_var(Tokens in, std::string_view tag) {
  if (in.empty() || !in[0].is(alt::f, 2) || in[0].arg(1).as_str() != tag) return std::nullopt;
  return in[0].arg(0).as_str();
}

// Steps of the outermost call: a parser run is one, a reading handed on
// again one, a list built of n elements n. Past the bound, the run error of
// phrases.h.
void count_steps(long n);

// A lower bound on the steps of the outermost calls while it lives (never
// above the sentence's own); past it, the same run error.
class StepBudget {
 public:
  explicit StepBudget(long steps);
  ~StepBudget();
  StepBudget(const StepBudget&) = delete;
  StepBudget& operator=(const StepBudget&) = delete;

 private:
  long was_;
};

// One level of phrase nesting, counted while a parser runs; the outermost
// level also counts the steps of the whole call. Throws the run errors of
// phrases.h at the bounds.
class Depth {
 public:
  Depth();
  ~Depth();
  Depth(const Depth&) = delete;
  Depth& operator=(const Depth&) = delete;
};

// The first reading of a parser, for a commit: the reading is taken, the
// parser's frames are left, and only then is it handed on.
template <class Parse>
std::optional<std::pair<Term, Tokens>> first_of(Parse&& parse) {
  std::optional<std::pair<Term, Tokens>> got;
  parse([&](const Term& t, Tokens rest) {
    got.emplace(t, rest);
    return kStop;
  });
  return got;
}
// Hands a committed reading on (false when there is none).
inline bool give(const std::optional<std::pair<Term, Tokens>>& r, PhraseYield yield) {
  return r ? yield(r->first, r->second) : false;
}

// The grammar's commits keep only their first reading. When that search
// finds no reading of the whole sentence, the parse entry searches once
// more with the commits relaxed: every committing step then hands on its
// later readings too, in the grammar's order, and every alternative of a
// choice is tried in turn, so that a reading found only past a committed
// first reading is not lost. The two searches give the same reading to
// every sentence that the first one reads.
bool commits_relaxed();
class RelaxedCommits {
 public:
  RelaxedCommits();
  ~RelaxedCommits();
  RelaxedCommits(const RelaxedCommits&) = delete;
  RelaxedCommits& operator=(const RelaxedCommits&) = delete;

 private:
  bool was_;
};

// A step that commits: its first reading only, or (relaxed) every reading.
template <class Parse>
bool commit(Parse&& parse, PhraseYield yield) {
  if (commits_relaxed()) return parse(yield);
  return give(first_of(parse), yield);
}

// One alternative of a choice that commits once it has a reading: nothing
// when it has none, and the choice goes on with its next alternative;
// otherwise the caller's answer to its first reading, and the choice ends
// there. Relaxed, the choice ends only when the caller has what it wants.
template <class Parse>
std::optional<bool> alternative(Parse&& parse, PhraseYield yield) {
  if (commits_relaxed()) {
    if (parse(yield)) return true;
    return std::nullopt;
  }
  auto got = first_of(parse);
  if (!got) return std::nullopt;
  return yield(got->first, got->second);
}

// The readings of `parse`, those that `fits` first: a reading that does not
// fit is held back while up to `window` readings more are read, then given
// (in its order) before the readings after them; no reading is lost, and
// none moves more than the window.
template <class Parse, class Fits>
bool fitting_first(int window, Parse&& parse, Fits&& fits, PhraseYield yield) {
  std::vector<std::pair<Term, Tokens>> held;
  int past = 0;
  bool passing = false;
  auto give_held = [&] {
    for (const auto& r : held)
      if (yield(r.first, r.second)) return true;
    held.clear();
    return false;
  };
  bool stopped_by_caller = false;
  const bool stopped = parse([&](const Term& t, Tokens rest) {
    if (passing) return yield(t, rest);
    if (!fits(t)) held.emplace_back(t, rest);
    else if (yield(t, rest)) return kStop;
    if (!held.empty() && ++past > window) {
      passing = true;
      if (give_held()) {
        stopped_by_caller = true;
        return kStop;
      }
    }
    return kNext;
  });
  if (stopped || stopped_by_caller) return true;
  return !passing && give_held();
}

// A conjunction list ml(or-flag, ll(separator, element, ...)): an open end
// lets "|" after an element end it as n1 (and commit); separator_commits
// makes a separator bind (no shorter list before it, a separator must be
// followed by an element); juxtaposed lets an element follow the one before
// it with no separator (kept as the empty one), tried only after the list
// ending there.
struct ListStyle {
  ChainEnd end = ChainEnd::closed;
  bool separator_commits = false;
  bool juxtaposed = false;
};
using ElementParser = FunctionRef<bool(Tokens, PhraseYield)>;
bool parse_list(ListStyle style, ElementParser element, Tokens in, PhraseYield yield);

// What a phrase variable gives when a "(" after it opens a content that no
// ")" closes: nothing (the bracket commits), or the plain variable with the
// "(" left to what follows.
enum class UnclosedParen { nothing, plain };

// A phrase variable given the tokens after its token: after "(" the
// content's readings until one is closed by ")", built into the bracketed
// form; else the plain form, consuming nothing. At most one reading.
using Reading = std::optional<std::pair<Term, Tokens>>;
Reading phrase_var(Tokens after, UnclosedParen unclosed, ElementParser content,
                   FunctionRef<Term(const Term&)> bracketed, const Term& plain);

// A phrase with the empty reading last: the variable of the tag (when its
// parser succeeds, its one reading and nothing else), else the readings of
// `readings`, then n consuming nothing.
struct PhraseVar {
  const char* tag;
  UnclosedParen unclosed;
  ElementParser content;
  FunctionRef<Term(const std::string& name, const Term& content)> bracketed;
  FunctionRef<Term(const std::string& name)> plain;
};
bool phrase_or_empty(const PhraseVar& var, ElementParser readings, Tokens in, PhraseYield yield);

}  // namespace lumden::phrase
