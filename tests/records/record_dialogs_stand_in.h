// The record dialogs the walk opens, for a test: each is the test's
// function; installed while it lives.
#pragma once

#include <functional>

#include "records/walk.h"

namespace lumden::testing {

class RecordDialogsStandIn final : public records::RecordDialogs {
 public:
  RecordDialogsStandIn() { records::set_record_dialogs(this); }
  ~RecordDialogsStandIn() override { records::set_record_dialogs(nullptr); }
  RecordDialogsStandIn(const RecordDialogsStandIn&) = delete;
  RecordDialogsStandIn& operator=(const RecordDialogsStandIn&) = delete;
  bool template_create() override { return on_template(); }
  bool browse_create() override { return on_browse(); }

  std::function<bool()> on_template;
  std::function<bool()> on_browse;
};

}  // namespace lumden::testing
