#include "kb/store.h"

#include <string>

#include "kb/clause_index.h"
#include "kb/entries.h"
#include "kb/index.h"
#include "kb/kb_file.h"
#include "runtime/extdb.h"
#include "runtime/user_break.h"
#include "terms/shared_types.h"

namespace lumden::kb {

namespace {

// Appends the entry with its key (entries.h) and runs the indexing; when
// the indexing fails half way the entry and what was indexed of it are
// taken out again, so an entry is never left stored with half its index
// entries.
template <class Index, class Unindex>
Ref store(std::string_view chain, const Term& entry, Index index, Unindex unindex) {
  UserBreakOff hold;
  const std::uint64_t before = extdb::chain_version(DbSelector::kb);
  std::string stored;  // the bytes the entry is stored as, which make its key
  const Ref ref = extdb::chain_insertz(DbSelector::kb, chain, kbterm_type(), entry, stored);
  try {
    key_stored(chain, stored, ref);
    index(ref);
    entry_appended(before, chain, entry, ref);
  } catch (...) {
    // Each part is taken out even when another cannot be; the first error
    // is the one to report.
    auto quietly = [](auto&& undo) {
      try {
        undo();
      } catch (...) {
      }
    };
    quietly([&] { unindex(ref); });
    quietly([&] { unkey_stored(chain, stored, ref); });
    quietly([&] { extdb::term_delete(DbSelector::kb, chain, ref); });
    throw;
  }
  return ref;
}

}  // namespace

Ref insert_kb(int flag, std::string_view chain, const Term& entry) {
  return store(
      chain, entry, [&](Ref ref) { insert_ind(flag, chain, entry, ref); },
      [&](Ref ref) { delete_ind(flag, chain, entry, ref); });
}

Ref insert_kb1(int flag, std::string_view chain, const Term& sent) {
  return store(
      chain, t::f(alt::s, {sent}), [&](Ref ref) { insert_ind1(flag, chain, sent, ref); },
      [&](Ref ref) { delete_ind1(flag, chain, sent, ref); });
}

}  // namespace lumden::kb
