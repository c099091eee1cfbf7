#include "reactions/rules.h"

#include <optional>
#include <string>

#include "inference/forget.h"
#include "kb/kb_file.h"
#include "kb/retrieval.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/term_codec.h"

namespace lumden::reactions {

namespace {

constexpr DbSelector kKb = DbSelector::kb;

// The word index's candidates for the head, each the same rule and in the
// chain.
bool held_by_index(std::string_view chain, const Term& head, const Term& entry) {
  bool held = false;
  kb::ind_clause(head, [&](const Term& h, const Term& b, Ref ref) {
    held = h == entry.arg(0) && b == entry.arg(1) && inference::ref_chain(kKb, ref) == chain;
    return held ? kStop : kNext;
  });
  return held;
}

// The entry's stored bytes, or none for an entry of another type.
std::optional<std::string_view> stored_bytes(Ref ref) {
  try {
    return extdb::ref_bytes(kKb, ref, kb::kbterm_type());
  } catch (const RunError& e) {
    if (e.code() == err::kTermType) return std::nullopt;
    throw;
  }
}

// The chain's entries from its first, compared as stored. The pass reads
// on from an entry; where its links cannot be followed in one pass it stops,
// and the next step by the links goes on from the last entry it read.
bool held_in_chain(std::string_view chain, const Term& entry) {
  const std::string bytes = encode_term(entry, kb::kbterm_type());
  for (std::optional<Ref> at = extdb::chain_first(kKb, chain); at;) {
    if (stored_bytes(*at) == bytes) return true;
    Ref last = *at;
    bool held = false;
    extdb::chain_scan(kKb, *at, true, kb::kbterm_type(), [&](Ref ref, std::optional<std::string_view> stored) {
      last = ref;
      held = stored == bytes;
      return held ? kStop : kNext;
    });
    if (held) return true;
    at = extdb::chain_next(kKb, last);
  }
  return false;
}

}  // namespace

bool rule_held(std::string_view chain, const Term& head, const Term& entry) {
  if (kb::indexing_flag()) return held_by_index(chain, head, entry);
  return held_in_chain(chain, entry);
}

}  // namespace lumden::reactions
