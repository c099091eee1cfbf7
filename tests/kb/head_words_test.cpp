// The keys of a stored head read straight from it give the same words in
// the same order as the keys of the sentence it converts to, for every head:
// each reading of the analyser's corpus, the odd shapes below, and each of
// those with any one of its parts replaced by a term of another form.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "kb/index.h"
#include "kb_fixture.h"
#include "runtime/term_text.h"
#include "terms/convert.h"

namespace lumden::kbtest {
namespace {

std::string words_text(const std::optional<kb::IndexWords>& w) {
  if (!w) return "no sentence";
  std::string out;
  for (const auto* list : {&w->preds, &w->subjs, &w->objs}) {
    out += "[";
    for (const std::string& k : *list) out += k + ";";
    out += "]";
  }
  return out;
}

// What a head gives as words or as an error, read both ways.
std::string by_sentence(const Term& head) {
  try {
    auto sent = terms::from_generic::sent_list(head);
    return words_text(sent ? std::optional<kb::IndexWords>(kb::index_words(*sent)) : std::nullopt);
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}
std::string by_head(const Term& head) {
  try {
    return words_text(kb::head_words(head));
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

std::vector<Term> corpus_heads() {
  std::vector<Term> heads;
  std::ifstream in(std::string(LUMDEN_SOURCE_DIR) + "/tests/analyser/data/corpus.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("= ", 0) != 0 || line == "= none") continue;
    if (auto head = terms::to_generic::sent_list(read_term_untyped(line.substr(2)))) heads.push_back(*head);
  }
  return heads;
}

Term var(const char* name) { return t::f(alt::f, {t::s(name)}); }
Term proper(std::vector<Term> words) { return t::f(alt::p, {t::l(std::move(words))}); }

// Sentences of the shapes a store meets besides the corpus's.
std::vector<Term> odd_sentences() {
  const Term like = verb("likes", "like");
  const Term det = t::f(alt::d, {nounps({noun("the")})});
  return {
      simple("john", "like", "mary"),
      simple("", "rain"),
      statement(subj({noun("ann"), noun("bob"), noun("cy")}), pred({vp(like, obj({noun("tea"), noun("jam")}))})),
      statement(subj({proper({t::s("smith"), t::s("john")})}), pred({vp(like, obj({proper({})}))})),
      statement(subj({t::f(alt::s, {t::s("a text")}), t::f(alt::i, {t::i(4)})}), pred({vp(like, obj({t::f(alt::e, {t::s("x")})}))})),
      statement(subj({t::f(alt::v, {t::s("X")})}), pred({vp(t::f(alt::v, {t::s("V")}), obj({t::f(alt::v, {t::s("Y")})}))})),
      statement(var("S"), pred({vp(like)})),
      statement(subj({noun("ann")}), var("P")),
      statement(subj({noun("ann")}), pred({var("E"), vp(like, t::f(alt::d, {var("O")})), vp(verb("has", "have"))})),
      statement(subj({noun("ann")}), pred({t::f(alt::no, {t::s("not"), vp(like, obj({noun("tea")}))})})),
      statement(subj({noun("ann")}), pred({t::f(alt::fvp, {t::s("F"), vp(like, obj({noun("tea")}))})})),
      statement(t::f(alt::fs, {t::s("N"), t::f(alt::n, {nounps({nounp1(noun("ann"))})})}),
                t::f(alt::fp, {t::s("Q"), t::f(alt::vp, {nounps({vp(like, t::f(alt::fd, {t::s("D"), t::f(alt::n, {nounps({nounp1(noun("x"))})})}))})})})),
      statement(subj({noun("ann")}), pred({vp(like, t::f(alt::d, {t::f(alt::n, {nounps({t::f(alt::n, {det, noun("cat"), t::f(alt::n)})})})}))})),
      statement(subj({noun("ann")}), pred({t::f(alt::vp, {like, t::f(alt::n), t::f(alt::n), t::f(alt::n), t::f(alt::n)}), vp(verb("runs", "run"))})),
      t::f(alt::s, {subj({noun("who")}), pred({vp(like, obj({noun("tea")}))}), t::f(alt::q, {t::s("s")})}),
      t::f(alt::s, {subj({noun("ann")}), pred({vp(like)}), t::f(alt::o)}),
  };
}

// Every copy of the term with one part (the whole term, an argument or a
// list element at any depth) replaced by `other`.
void each_replaced(const Term& term, const Term& other, const std::function<void(const Term&)>& use) {
  use(other);
  if (term.is_compound() || term.is_list()) {
    const Terms& parts = term.is_list() ? term.elements() : term.args();
    for (std::size_t i = 0; i < parts.size(); ++i)
      each_replaced(parts[i], other, [&](const Term& part) {
        Terms copy = parts;
        copy[i] = part;
        use(term.is_list() ? t::l(std::move(copy)) : t::f(term.name(), std::move(copy)));
      });
  }
}

TEST_F(KbTest, TheKeysOfAStoredHeadAreThoseOfItsSentence) {
  std::vector<Term> heads = corpus_heads();
  ASSERT_GT(heads.size(), 300u) << "the corpus was not read";
  for (const Term& sent : odd_sentences()) {
    auto head = terms::to_generic::sent_list(sent);
    ASSERT_TRUE(head) << term_text(sent);
    heads.push_back(*head);
  }
  const auto a = [](const char* text) { return t::f(alt::a, {t::s(text)}); };
  const Term others[] = {a("n"), a("n1"), t::f(alt::n), t::f(alt::n1), t::f(alt::v, {t::s("X")}),
                         t::f(alt::s, {t::s("w")}), t::i(3), t::l({})};
  int differ = 0;
  const auto same = [&](const Term& head) {
    const std::string fast = by_head(head), slow = by_sentence(head);
    if (fast != slow && ++differ <= 5) ADD_FAILURE() << term_text(head) << "\n read: " << fast << "\n sentence: " << slow;
  };
  for (const Term& head : heads) {
    same(head);
    for (const Term& other : others) each_replaced(head, other, same);
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace lumden::kbtest
