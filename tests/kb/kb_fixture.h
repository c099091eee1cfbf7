// A knowledge base of the test's own, in a fresh directory, with sentence
// terms built the way the analyser builds them.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "kb/kb_file.h"
#include "runtime/extdb.h"
#include "runtime/term.h"
#include "support/fresh_state.h"
#include "support/scripted_ui.h"
#include "terms/shared_state.h"

namespace lumden::kbtest {

// Words and phrases of typed sentences.
Term noun(const std::string& word, const std::string& base = "");  // w(word, base, n([1]), 1)
Term verb(const std::string& word, const std::string& base = "");  // w(word, base, v([5]), 5)
Term nounp1(const Term& noun_word);                               // n(n, noun, n)
Term nounps(const std::vector<Term>& elements);                     // ml(0, ll("", e1, ll("", e2, n)))
Term vp(const Term& verb_word, const Term& dirobj = t::f(alt::n));     // vp(verb, dirobj, n, n, n)
Term obj(const std::vector<Term>& nouns);                           // d(n(nounps of n/3 elements))
Term subj(const std::vector<Term>& nouns);                          // s(n(nounps ...))
Term pred(const std::vector<Term>& verb_elements);                  // p(vp(ml(0, ...)))
Term statement(const Term& subjp, const Term& predp);               // s(subjp, predp, s("n"))
// "Subject verb object." with one word each; "" leaves the part out.
Term simple(const std::string& subject, const std::string& verb_base, const std::string& object = "");
// The stored entry of a statement: c(head, a("true")).
Term clause_of(const Term& sent);

class KbTest : public testing::FreshState {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string file(const std::string& name) const { return cwd() + name; }
  // Every entry of a tree as "key|ref", in key order.
  std::vector<std::string> dump(const char* tree) const;
  // Each candidate of the goal as "ref text: head".
  std::vector<std::string> candidates(const Term& goal) const;
  Ref store(const Term& sent, const std::string& chain = "general");

  void indexing(bool on);

  testing::ScriptedUi ui_;
};

}  // namespace lumden::kbtest
