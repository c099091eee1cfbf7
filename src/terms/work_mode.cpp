#include "terms/work_mode.h"

#include "runtime/factdb.h"
#include "terms/shared_state.h"

namespace lumden {

bool chk_mode(std::string_view mode) {
  if (mode == "edit_search") return chk_mode("edit") || chk_mode("search");
  // Asked for every record a report or an export writes: the kind looked up once.
  static const FactDb::KindRef modes = app_state().kind_ref(fact::w_mode);
  return modes.each([&](const Term& f) { return f.arg(0).as_str() == mode; });
}

std::string get_listsep() {
  // Asked for every list value an import stores.
  if (chk_mode("import"))
    if (auto f = db_settings().first(fact::listsep)) return f->arg(0).as_str();
  return ";";
}

}  // namespace lumden
