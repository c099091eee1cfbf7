#include "dictionary/dupkeys.h"

#include <algorithm>
#include <string>

namespace lumden {

std::vector<Ref> dupl_refs(DbSelector db, BtSelector bt, std::string_view key) {
  std::vector<Ref> refs;
  // key_search places the cursor on the first entry with the key, so there is
  // no need to step back over earlier duplicates.
  auto first = extdb::key_search(db, bt, key);
  if (!first) return refs;
  refs.push_back(*first);
  const std::size_t keylen = static_cast<std::size_t>(extdb::bt_keylen(db, bt));
  const std::string_view want = key.substr(0, std::min(key.size(), keylen));
  while (extdb::key_next(db, bt)) {
    auto cur = extdb::key_current(db, bt);
    if (!cur || cur->first != want) break;
    refs.push_back(cur->second);
  }
  return refs;
}

bool allkeys_dupl(DbSelector db, BtSelector bt, std::string_view key, Yield<Ref> yield) {
  for (Ref r : dupl_refs(db, bt, key))
    if (yield(r)) return true;
  return false;
}

}  // namespace lumden
