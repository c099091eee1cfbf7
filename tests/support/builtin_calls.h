// The proof's built-in calls for a test: each is the test's function, set
// when the test wants it (one left unset throws std::bad_function_call when
// the proof reaches it); installed while it lives.
//
//   BuiltinStandIn calls;
//   calls.on_func = [](const std::string& name, Live args) -> std::optional<Live> { ... };
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "inference/builtin_calls.h"
#include "inference/live.h"

namespace lumden::testing {

class BuiltinStandIn final : public inference::BuiltinCalls {
 public:
  using Live = inference::Live;
  BuiltinStandIn() { inference::set_builtin_calls(this); }
  ~BuiltinStandIn() override { inference::set_builtin_calls(nullptr); }
  BuiltinStandIn(const BuiltinStandIn&) = delete;
  BuiltinStandIn& operator=(const BuiltinStandIn&) = delete;

  std::optional<Live> func(const std::string& name, Live args) override { return on_func(name, args); }
  bool func1(const std::string& name, Live args, int k) override { return on_func1(name, args, k); }
  bool comm(inference::CommandForm form, const std::string& name, Live args) override {
    return on_comm(form, name, args);
  }

  std::function<std::optional<Live>(const std::string& name, Live args)> on_func;
  std::function<bool(const std::string& name, Live args, int k)> on_func1;
  std::function<bool(inference::CommandForm form, const std::string& name, Live args)> on_comm;
};

}  // namespace lumden::testing
