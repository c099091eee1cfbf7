// The word index: for every indexed entry the verbs, subject nouns and
// direct-object nouns of its sentence (the head of a clause; a rule's
// conditions are never indexed) as word keys pointing at the entry, and the
// chain that holds it.
//
// A word key is the base form of a dictionary word (all its forms share one
// key), for nouns also a quoted string or a proper name, and "@" for an open
// slot (a variable), which matches any word at retrieval. Per key the entry
// gets one pair in its word tree ("preds", "subjs", "objs") and one in "refs",
// whose 25-character key is the word (right-aligned in 15) and the entry's
// reference text (right-aligned in 10): "refs" answers "does this entry hold
// this word in any role" with one exact search.
//
// Index entries are written and removed only while Settings>Indexing holds,
// and the single-entry operations only for index flag 1. The cursors of
// "preds" and "subjs" stand where they stood before a write (or on the first
// key when they stood nowhere), so a scan in progress can go on.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/extdb.h"
#include "runtime/term.h"

namespace lumden::kb {

// The keys of a sentence, in the order stored and retrieved.
std::vector<std::string> get_pred_for_ind(const Term& sent);
std::vector<std::string> get_subjnoun_for_ind(const Term& sent);
std::vector<std::string> get_dirobjnoun_for_ind(const Term& sent);

// All three, as one entry's keys.
struct IndexWords {
  std::vector<std::string> preds, subjs, objs;
  bool operator==(const IndexWords&) const = default;
};
IndexWords index_words(const Term& sent);
// The keys of a stored clause head (a generic sentence): index_words of the
// sentence it converts to, nothing when it converts to none. The head of a
// plain statement is read without making its sentence.
std::optional<IndexWords> head_words(const Term& head);

// The "refs" key: format("%15.15s%10.10s", word, reference text).
std::string refs_key(std::string_view word, std::string_view ref_text);
// What every "refs" key of the word begins with.
std::string refs_prefix(std::string_view word);
// The "refs" keys of one reference, word after word: the reference's field
// is written once and each word's field over the one before, so a store
// makes no string a key.
class RefsKeys {
 public:
  explicit RefsKeys(std::string_view ref_text);
  std::string_view ref_text() const { return ref_text_; }
  // As refs_key(word, ref_text), valid until the next call.
  std::string_view of(std::string_view word);

 private:
  std::string ref_text_;
  std::string key_;
};

void insert_ind(int flag, std::string_view chain, const Term& entry, Ref ref);
void insert_ind1(int flag, std::string_view chain, const Term& sent, Ref ref);
// Removes what insert_ind1 wrote for this sentence and reference (pairs that
// are not there are passed over); false when the chain is not registered.
bool delete_ind1(int flag, std::string_view chain, const Term& sent, Ref ref);
void delete_ind(int flag, std::string_view chain, const Term& entry, Ref ref);
// Index or unindex every clause of a chain (Indexing alone decides);
// adj_ind_del also unregisters the chain and is false, with Indexing on, for
// a chain that is not registered.
void adj_ind_ins(std::string_view chain);
bool adj_ind_del(std::string_view chain);
// Inserts the pair unless the tree holds the key already.
void insert_key(DbSelector db, BtSelector bt, std::string_view key, Ref ref);

}  // namespace lumden::kb
