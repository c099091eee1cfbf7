// The key list's dialog for a test: showing it is the test's function
// (true: closed with OK); installed while it lives.
//
//   KeyListStandIn view([&](records::KeyList& l) { l.set_edit_text("Dune"); return true; });
#pragma once

#include <functional>
#include <utility>

#include "records/key_list.h"

namespace lumden::testing {

class KeyListStandIn final : public records::KeyListView {
 public:
  using Show = std::function<bool(records::KeyList& list)>;
  explicit KeyListStandIn(Show show) : show_(std::move(show)) { records::set_key_list_view(this); }
  ~KeyListStandIn() override { records::set_key_list_view(nullptr); }
  KeyListStandIn(const KeyListStandIn&) = delete;
  KeyListStandIn& operator=(const KeyListStandIn&) = delete;
  bool show(records::KeyList& list) override { return show_(list); }

 private:
  Show show_;
};

}  // namespace lumden::testing
