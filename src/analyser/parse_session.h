// What the grammar may remember while it reads one sentence. The word
// readings and the word semantics do not change while a sentence is
// parsed, so a phrase parser given the same tokens and arguments gives the
// same readings in the same order every time it is asked. A session keeps
// - the memo: what each phrase parser gave at each token position, so that
//   a phrase is read once however many callers ask for it (which keeps
//   coordinated clauses and long lists polynomial instead of exponential);
// - the readings of each word of the sentence, taken once from the tw
//   facts, so that the word-class tests run over them in place;
// - the token lists the grammar builds, so that no list's tokens are taken
//   for another's while the memo remembers them.
//
// The parse entry opens a session for the sentence; a parser called
// without one reads as it always does, only slower. Sessions nest: an
// inner one is the outermost one's.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/phrases.h"
#include "runtime/function_ref.h"

namespace lumden::phrase {

class ParseSession {
 public:
  ParseSession();
  ~ParseSession();
  ParseSession(const ParseSession&) = delete;
  ParseSession& operator=(const ParseSession&) = delete;

 private:
  bool outermost_;
};

// The phrase parsers that remember their readings.
enum class Memo : std::uint8_t { subjp, predp, dirobj, indirobj, adv_mm, adv_m, nounp, onenounp, relcl, stat3, oneverbp };

// The readings of `parse` at `in`: in a session, those it gave before
// (asked again only for the ones past them), else parse itself. `args`
// tells the parser's other arguments apart (each below 2^15).
bool memo(Memo parser, unsigned args, Tokens in, PhraseYield yield, FunctionRef<bool(PhraseYield)> parse);

// One reading of a word as the tokenizer recorded it: its tw fact, read in
// place, and its word term w(word, base, part, form), built when first asked.
class WordReading {
 public:
  explicit WordReading(const Term& tw);
  const std::string& base() const { return *base_; }
  const Term& part() const { return *part_; }
  int form() const { return form_; }
  const Term& word() const;

 private:
  Term tw_;
  const std::string* base_;
  const Term* part_;
  int form_;
  mutable Term word_;
  mutable bool built_ = false;
};
// The readings of the word in recorded order, from the session; nothing
// when no session is open (the tw facts are then the only record).
const std::vector<WordReading>* session_readings(std::string_view word);

// What the word's readings say of its classes, taken once a session: which
// parts it has a reading of, which its first reading is, and the numbers
// of its noun readings.
struct WordClasses {
  bool noun = false, verb = false, adjective = false, adverb = false, preposition = false;
  bool singular_noun = false, plural_noun = false;
  bool verbs = false;  // more than one verb reading ("found" of "found" and of "find")
  std::optional<std::int32_t> number;  // the number a number word stands for ("two")
  Name first;  // the part of the first reading (n, v, adj, adv, pre, ...); empty when it has none
};
// Nothing when no session is open.
const WordClasses* session_classes(std::string_view word);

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
