// What the grammar may remember while it reads one sentence. The word
// readings and the word semantics do not change while a sentence is
// parsed, so a phrase parser given the same tokens and arguments gives the
// same readings in the same order every time it is asked: a session keeps
// what each parser gave at each token position (the memo), the readings
// of each word of the sentence, and the token lists the grammar builds.
//
// The parse entry opens a session for the sentence; a parser called
// without one reads as it always does, only slower. Sessions nest: the
// innermost open one is the outermost's.
#pragma once

#include <memory>
#include <vector>

#include "analyser/phrases.h"

namespace lumden::phrase {

class ParseSession {
 public:
  ParseSession();
  ~ParseSession();
  ParseSession(const ParseSession&) = delete;
  ParseSession& operator=(const ParseSession&) = delete;

  struct State;

 private:
  std::unique_ptr<State> owned_;  // empty for a nested session
};

// A token list the grammar builds (the first token put in front of others):
// the span stays valid while the holder lives, and its tokens are never
// taken for another list's during the session.
class JoinedTokens {
 public:
  Tokens span() const { return {tokens_->data(), tokens_->size()}; }

 private:
  friend JoinedTokens join_tokens(const Term& first, Tokens rest);
  std::shared_ptr<const std::vector<Term>> tokens_;
};
JoinedTokens join_tokens(const Term& first, Tokens rest);

}  // namespace lumden::phrase
