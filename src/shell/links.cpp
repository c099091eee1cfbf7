#include "shell/links.h"

#include "records/convert.h"
#include "records/form.h"
#include "records/record_file.h"
#include "runtime/bt_registry.h"
#include "runtime/error_messages.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/strings.h"
#include "runtime/ui_port.h"
#include "shell/record_dialogs.h"
#include "terms/shared_state.h"

namespace lumden {

namespace {

constexpr DbSelector kBib1 = DbSelector::bib1;

// The record the key leads to, shown; false when there is none.
bool show_link1(BtSelector tree, const std::string& key) {
  auto data = extdb::key_search(kBib1, tree, key);
  // A file in another format than the indexed one keeps no index entry
  // behind its keys, only the placeholder reference.
  if (!data || *data == records::kNoTerm) return false;
  Term head = extdb::ref_term(kBib1, *data, records::refnum_type());
  if (!head.is(alt::rf2, 2)) return false;
  Term rec = extdb::ref_term(kBib1, head.arg(0).as_ref(), records::rec_type());
  rec_form().clear(fact::value);
  if (!rec.is(alt::r, 3) || !records::put_objs5(rec.arg(1).elements())) return false;
  ui().note("Note", records::get_descr());
  return true;
}

// One link; false when it leads to nothing.
bool try_link(const std::string& field, const std::string& file, const std::string& tree, const std::string& kase) {
  records::close_db1();  // an earlier link's attempt may have left it open
  if (!records::open_db1(file, tree)) return false;
  auto handle = get_bt_sel(kBib1, tree);
  if (!handle) return false;
  rec_form().clear(fact::value);
  read_descr();
  auto value = records::get_value1(field);
  if (!value) return false;
  return show_link1(*handle, strings::conv_str_case(kase, *value));
}

}  // namespace

void show_link(const std::string& field) {
  for (const Term& link : db_settings().all(t::f(fact::link, {t::s(field), t::any(), t::any(), t::any()}))) {
    bool shown = false;
    try {
      shown = try_link(field, link.arg(1).as_str(), link.arg(2).as_str(), link.arg(3).as_str());
    } catch (const RunError& e) {
      // A file that is no record database, or a damaged one: this link
      // leads nowhere, and the user learns why.
      records::close_db1();
      ui().error("Error", error_text(e));
      return;
    }
    if (shown) break;
  }
  records::close_db1();
}

}  // namespace lumden
