// The link to the peer for a test: what it is given to write goes to the
// test's function; installed while it lives.
//
//   PeerLinkStandIn link([&](const std::string& text) { sent.push_back(text); return true; });
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "inference/answer_output.h"

namespace lumden::testing {

class PeerLinkStandIn final : public inference::PeerLink {
 public:
  using Write = std::function<bool(const std::string& text)>;
  explicit PeerLinkStandIn(Write write) : write_(std::move(write)) { inference::set_peer_link(this); }
  ~PeerLinkStandIn() override { inference::set_peer_link(nullptr); }
  PeerLinkStandIn(const PeerLinkStandIn&) = delete;
  PeerLinkStandIn& operator=(const PeerLinkStandIn&) = delete;
  bool write(const std::string& text) override { return write_(text); }

 private:
  Write write_;
};

}  // namespace lumden::testing
