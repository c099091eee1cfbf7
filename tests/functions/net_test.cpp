// The network functions as the proof calls them: a live argument list in, a
// live value out, the talk and the link to the peer recorded here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "functions/net.h"
#include "functions/table.h"
#include "inference/answer_output.h"
#include "runtime/errors.h"
#include "support/fresh_state.h"
#include "support/routed_run.h"
#include "support/scripted_ui.h"
#include "terms/shared_state.h"

namespace lumden::functions {
namespace {

using namespace inference;

Live s(const std::string& text) { return make(Alt::s, {c_str(own_string(text))}); }
Live i(int v) { return make(Alt::i, {c_int(v)}); }
Live args(std::vector<Live> items) { return live_list(items); }

// The talk and the link to the peer, each call recorded; they take what
// they are given while `connected` holds.
class RecordedTalk final : public Talk, public inference::PeerLink {
 public:
  // The call is recorded before the answer is given, so an attempt made while `connected` is false
  // still shows in `calls`. The expected list of the open, close and write test counts on that.
  bool inetmsg_open(const std::string& mode, const std::string& host, int port) override {
    calls.push_back("open " + mode + " " + host + " " + std::to_string(port));
    return connected;
  }
  void inetmsg_close() override { calls.push_back("close"); }
  bool write(const std::string& text) override {
    calls.push_back("write " + text);
    return connected;
  }
  std::vector<std::string> calls;
  bool connected = true;
};

// One RecordedTalk stands behind both the talk and the peer link, so whatever goes out by either
// way lands in one list, in order. Each test starts from a cleared function table holding just the
// network functions.
class NetFunctions : public testing::FreshState {
 protected:
  void SetUp() override {
    FreshState::SetUp();
    clear_functions();
    install_net_functions();
    install_net_functions();  // twice: still one clause each
    set_talk(&talk_);
    inference::set_peer_link(&talk_);
  }
  void TearDown() override {
    // Both hooks hold the address of `talk_`, a member of this fixture. They are reset here
    // because the object dies with the test and a later call would reach a dangling pointer.
    set_talk(nullptr);
    inference::set_peer_link(nullptr);
    clear_functions();
    FreshState::TearDown();
  }
  // The function's value as text ("" for the empty string), or "fails".
  std::string call(const std::string& name, Live a) {
    // An empty optional is the function's failure. A free argument is not a failure but a thrown
    // RunError, which passes through this helper to the test.
    auto v = call_func(name, a);
    if (!v) return "fails";
    Live r = deref(*v);
    // A real goes through std::to_string, which writes six decimals: 12.5 becomes "12.500000".
    // Expected reals must be formatted the same way.
    if (is_struct(r, Alt::r)) return std::to_string(refre_re(slot(r, 0)));
    // The quotes keep a successful empty string, shown as two quote marks, apart from the word for
    // a failure.
    if (is_struct(r, Alt::s)) return "\"" + refstr_str(slot(r, 0)) + "\"";
    return live_text(r);
  }

  testing::ScriptedUi ui_;
  RecordedTalk talk_;
  // These are aliases of the members of `talk_`, so `connected = false` in a test changes what the
  // talk answers. They must stay declared after `talk_`, since members are initialised in the
  // order of declaration.
  std::vector<std::string>& calls = talk_.calls;
  bool& connected = talk_.connected;
};

TEST_F(NetFunctions, ConvRatesReadsTheNumberInFrontOfAText) {
  struct Case {
    std::string text;
    double value;
  };
  // Leading blanks are skipped and an exponent is read, but a sign is not: "-3" gives 0. A text
  // with no number in front also gives 0 and does not fail.
  for (const Case& c : {Case{"12.5 USD", 12.5}, Case{"7", 7.0}, Case{"  12 apples", 12.0}, Case{"1e3", 1000.0},
                        Case{"USD 12", 0.0}, Case{"-3", 0.0}, Case{"", 0.0}, Case{"   ", 0.0}}) {
    EXPECT_EQ(conv_rates(c.text), c.value) << c.text;
    EXPECT_EQ(call("conv_rates", args({s(c.text)})), std::to_string(c.value)) << c.text;
  }
  // A wrong kind or number of arguments fails, while the free variable below must raise a run
  // error.
  EXPECT_EQ(call("conv_rates", args({i(7)})), "fails");
  EXPECT_EQ(call("conv_rates", args({s("1"), s("2")})), "fails");
  EXPECT_EQ(call("conv_rates", args({})), "fails");
  try {
    call("conv_rates", args({fresh()}));
    // Reached only if the call returns; without it a call that throws nothing would pass
    // unnoticed.
    ADD_FAILURE() << "a free argument";
  } catch (const RunError& e) {
    EXPECT_EQ(e.code(), err::kFreeValue);
  }
}

TEST_F(NetFunctions, OpenCloseAndWriteGoToTheTalkWithExactArguments) {
  EXPECT_EQ(call("open_inet", args({s("client"), s("10.0.0.2"), i(50100)})), "\"\"");
  EXPECT_EQ(call("open_inet", args({s("server"), s(""), s("50100")})), "fails");  // the port is a number
  EXPECT_EQ(call("open_inet", args({s("server"), s("")})), "fails");
  EXPECT_EQ(call("write_inet", args({s("Hello.")})), "\"\"");
  EXPECT_EQ(call("close_inet", args({})), "\"\"");
  EXPECT_EQ(call("close_inet", args({s("now")})), "fails");
  // From here the arguments are right and the failure comes from the talk's own answer, so both
  // attempts are in the list below. The three calls refused for their arguments left no entry
  // there.
  connected = false;
  EXPECT_EQ(call("open_inet", args({s("client"), s("nowhere"), i(1)})), "fails");
  EXPECT_EQ(call("write_inet", args({s("Anyone?")})), "fails");
  EXPECT_EQ(calls, (std::vector<std::string>{"open client 10.0.0.2 50100", "write Hello.", "close",
                                             "open client nowhere 1", "write Anyone?"}));
}

TEST_F(NetFunctions, InetProtocolTellsThePeerThenSetsItsOwn) {
  // With the link down the message cannot be delivered, so the function fails and the old protocol
  // must stay. Setting it first would leave this side on a protocol the peer was never told of.
  connected = false;
  dialogue_state().replace_all(t::f(fact::inet_protocol, {t::s("plain")}));
  EXPECT_EQ(call("inet_protocol", args({s("natural")})), "fails");
  EXPECT_TRUE(dialogue_state().exists(t::f(fact::inet_protocol, {t::s("plain")})));
  connected = true;
  EXPECT_EQ(call("inet_protocol", args({s("natural talk")})), "\"\"");
  EXPECT_EQ(calls.back(), "write #inet_protocol(\"natural talk\")");
  // Comparing the whole list shows that "plain" was replaced: a second fact beside it would fail
  // here.
  EXPECT_EQ(dialogue_state().all(fact::inet_protocol),
            (std::vector<Term>{t::f(fact::inet_protocol, {t::s("natural talk")})}));
}

TEST_F(NetFunctions, ASentenceOfThePeersOpensNoSocketAndSetsNoProtocol) {
  // Marks the run as the peer's for the rest of the test; the same calls succeed in the tests that
  // have no such run.
  testing::RoutedRun peers("inet");
  EXPECT_EQ(call("open_inet", args({s("server"), s(""), i(50100)})), "fails");
  EXPECT_EQ(call("inet_protocol", args({s("natural")})), "fails");
  EXPECT_EQ(call("write_inet", args({s("An answer.")})), "\"\"");  // answering stays possible
  // Both refused calls stopped before the talk: neither an open nor a protocol message was
  // recorded. Each left one line in the message window, and the write left none.
  EXPECT_EQ(calls, (std::vector<std::string>{"write An answer."}));
  EXPECT_EQ(ui_.messages(),
            "\nNot for the peer: Settings\\Allow remote control is off."
            "\nNot for the peer: Settings\\Allow remote control is off.");
  // The flag alone lifts the refusal: the run is still the peer's when the same open succeeds.
  screen_cfg().add(fact::remote_ctl_flag);
  EXPECT_EQ(call("open_inet", args({s("server"), s(""), i(50100)})), "\"\"");
}

}  // namespace
}  // namespace lumden::functions
