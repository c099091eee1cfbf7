#include "analyser/phrase_util.h"

#include <algorithm>
#include <cstdint>

#include "analyser/expressions.h"
#include "analyser/parse_session.h"
#include "analyser/word_class.h"
#include "runtime/errors.h"
#include "runtime/ui_port.h"
#include "terms/sentence_types.h"
#include "terms/shared_state.h"

namespace lumden {

namespace phrase {

namespace {

int g_depth = 0;
long g_steps = 0;
long g_step_limit = kMaxPhraseSteps;
std::uintptr_t g_stack_top = 0;

// However small the frames of one level are, a build with large frames (the
// sanitizers) must not run out of stack before the level count stops it.
constexpr std::uintptr_t kMaxStackBytes = 4u << 20;

std::uintptr_t frame() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

// A sentence that takes long to read keeps the window alive: every so many
// steps (a few milliseconds of parsing) the pending events run, and a Break
// asked for among them stops the parse as it stops any run.
constexpr unsigned kStepsBetweenEvents = 4096;
unsigned g_since_events = 0;

[[gnu::noinline]] void let_events_in() {
  g_since_events = 0;
  ui().process_events();
  if (dialogue_state().exists(fact::break_flag)) throw RunError(err::kBreak);
}

}  // namespace

void count_steps(long n) {
  g_since_events += static_cast<unsigned>(n);
  if (g_since_events >= kStepsBetweenEvents) let_events_in();
  g_steps += n;
  if (g_steps > g_step_limit) throw RunError(err::kPhraseTooLong);
}

StepBudget::StepBudget(long steps) : was_(g_step_limit) { g_step_limit = std::min(steps, g_step_limit); }
StepBudget::~StepBudget() { g_step_limit = was_; }

Depth::Depth() {
  if (g_depth == 0) {
    g_steps = 0;
    g_stack_top = frame();
  }
  count_steps(1);
  if (g_depth >= kMaxPhraseDepth || g_stack_top - frame() > kMaxStackBytes) throw RunError(err::kPhraseTooDeep);
  ++g_depth;
}

Depth::~Depth() { --g_depth; }

namespace {
bool g_relaxed = false;
}  // namespace

bool commits_relaxed() { return g_relaxed; }
RelaxedCommits::RelaxedCommits() : was_(g_relaxed) { g_relaxed = true; }
RelaxedCommits::~RelaxedCommits() { g_relaxed = was_; }

namespace {

using TailYield = Yield<Tokens, int, const std::string&, const Term&>;

// The first reading whose rest begins with ")", with the tokens after it.
template <class Parse>
std::optional<std::pair<Term, Tokens>> first_closed(Parse&& parse) {
  std::optional<std::pair<Term, Tokens>> got;
  parse([&](const Term& t, Tokens rest) {
    if (!first_is(rest, alt::rpar)) return kNext;
    got.emplace(t, rest.subspan(1));
    return kStop;
  });
  return got;
}

// What follows one element: "|" (open lists), a separator and the rest of
// the list, or the end of the list.
bool list_tail(ListStyle style, ElementParser element, Tokens in, TailYield yield) {
  if (style.end == ChainEnd::open && first_is(in, alt::eol)) return yield(in.subspan(1), 0, "", t::f(alt::n1));
  if (!in.empty())
    if (auto sep = is_separator(in[0])) {
      const bool stopped = parse_list(style, element, in.subspan(1), [&](const Term& inner, Tokens rest) {
        return yield(rest, set_sep_yesno(sep->kind, inner.arg(0).as_int()), sep->word, inner.arg(1));
      });
      if (stopped || style.separator_commits) return stopped;
    }
  if (yield(in, 0, "", nil())) return true;
  if (!style.juxtaposed || in.empty()) return false;
  return parse_list(style, element, in, [&](const Term& inner, Tokens rest) {
    return yield(rest, inner.arg(0).as_int(), "", inner.arg(1));
  });
}

}  // namespace

bool parse_list(ListStyle style, ElementParser element, Tokens in, PhraseYield yield) {
  Depth level;
  return element(in, [&](const Term& e, Tokens after) {
    return list_tail(style, element, after, [&](Tokens rest, int flag, const std::string& sep, const Term& chain) {
      return yield(ml(flag, ll(sep, e, chain)), rest);
    });
  });
}

Reading phrase_var(Tokens after, UnclosedParen unclosed, ElementParser content,
                   FunctionRef<Term(const Term&)> bracketed, const Term& plain) {
  if (first_is(after, alt::lpar)) {
    Depth level;
    if (auto got = first_closed([&](PhraseYield y) { return content(after.subspan(1), y); }))
      return std::make_pair(bracketed(got->first), got->second);
    if (unclosed == UnclosedParen::nothing) return std::nullopt;
  }
  return std::make_pair(plain, after);
}

bool phrase_or_empty(const PhraseVar& var, ElementParser readings, Tokens in, PhraseYield yield) {
  if (auto name = first_var(in, var.tag)) {
    auto got = phrase_var(
        in.subspan(1), var.unclosed, var.content,
        [&](const Term& content) { return var.bracketed(*name, content); }, var.plain(*name));
    if (got) return give(got, yield);
  }
  if (readings(in, yield)) return true;
  return yield(nil(), in);
}

}  // namespace phrase

using namespace phrase;

namespace {

bool statement_reading(Tokens in, PhraseYield yield) {
  return s_subjp(in, [&](const Term& subjp, Tokens r1) {
    return s_predp(r1, [&](const Term& predp, Tokens rest) {
      const bool excl = rest.size() == 1 && rest[0].is(alt::exclmmark, 0);
      return yield(t::f(alt::s, {subjp, predp, t::f(alt::s, {t::s(excl ? "e" : "n")})}), rest);
    });
  });
}

}  // namespace

bool s_stat3(Tokens in, PhraseYield yield) {
  return memo(Memo::stat3, 0, in, yield, [&](PhraseYield y) {
    Depth level;
    return statement_reading(in, y);
  });
}

std::optional<std::pair<Term, Tokens>> s_exp(Tokens in) { return formula::s_exp(in); }

bool tom(Tokens in) {
  if (in.empty()) return true;
  if (in.size() == 1 && (in[0].is(alt::fullstop, 0) || in[0].is(alt::questionmark, 0) || in[0].is(alt::exclmmark, 0)))
    return true;
  if (in[0].is(alt::semicolon, 0) || is_word(in[0], "if")) return true;
  return in.size() >= 3 && is_word(in[0], "so") && is_word(in[1], "as") && is_word(in[2], "to");
}

int set_sep_yesno(std::string_view kind, int inner_flag) { return inner_flag == 1 || kind == "or" ? 1 : 0; }

}  // namespace lumden
