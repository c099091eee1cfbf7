/*
 * Turns a parsed command sentence into calls on the scripts, the knowledge base and the answer
 * output. command_case sorts by term kind: comm1 carries a token list, comm an argument term, and
 * comm2 the assignment. The case function then picks by name, and the trace lines go around the
 * work. A false from a step goes back to the caller as "not taken", without a reply. Storing and
 * deleting clauses both end with inference::kb_changed.
 */
#include "reactions/commands.h"

#include <optional>

#include "inference/convert.h"
#include "inference/env.h"
#include "inference/forget.h"
#include "inference/answer_output.h"
#include "inference/answers.h"
#include "inference/live.h"
#include "inference/prove.h"
#include "kb/store.h"
#include "reactions/contents.h"
#include "reactions/forecast.h"
#include "reactions/questions.h"
#include "reactions/reaction.h"
#include "reactions/trace.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/text.h"
#include "scripts/behaviours.h"
#include "scripts/blocks.h"
#include "scripts/compile.h"
#include "scripts/headers.h"
#include "scripts/problems.h"
#include "scripts/runner.h"
#include "scripts/subroutines.h"
#include "scripts/variables.h"
#include "terms/convert.h"
#include "terms/helpers.h"
#include "terms/shared_state.h"
#include "writer/writer.h"

namespace lumden::reactions {
namespace {

const Term& true_body() {
  // remember_sent stores its statements with this body and "forget" matches on it, so the two must
  // keep sharing it; otherwise remembered sentences would no longer match.
  static const Term body = t::f(alt::a, {t::s("true")});
  return body;
}

// The first token of a token list when it is a quoted text s(Text).
std::optional<std::string> first_string_token(const Term& tokens) {
  if (!tokens.is_list() || tokens.elements().empty()) return std::nullopt;
  const Term& tok = tokens.elements().front();
  if (!tok.is(alt::s, 1) || !tok.arg(0).is_str()) return std::nullopt;
  return tok.arg(0).as_str();
}

// Deletes the stored clauses that match head and body (their stored forms,
// made live in one environment, so a phrase variable named twice is one
// variable); the number deleted.
int delete_matching(const Term& head, const Term& body) {
  const int n = inference::del_kb(head, body);
  inference::kb_changed();
  return n;
}

std::string block_flag() {
  auto f = dialogue_state().first(fact::block_flag);
  return f ? f->arg(0).as_str() : std::string();
}

// The frame of a case: the trace before, the steps, the trace after. The
// steps give false when the case is not taken.
template <class Steps>
bool framed(const Term& sent, Steps steps) {
  // The returned text is kept for the second line, so "Success: " names the same sentence as "Try:
  // " even if the steps run other commands in between.
  const std::string traced = trace_comm(sent);
  if (!steps()) return false;
  trace_comm1("Success: ", traced);
  return true;
}

bool comm1_case(DialogueRun& run, int leading_blanks, const std::string& text, const std::string& name,
                const Term& sent) {
  const Term& tokens = sent.arg(1);
  if (name == "call") {
    auto sub = first_string_token(tokens);
    if (!sub) return false;
    return framed(sent, [&] {
      // The length counts the blanks before the text: 12 characters after 3 blanks give 15. The
      // subroutine name goes over in lower case, while "run" passes its chain name as typed.
      return scripts::exe_call(run, static_cast<int>(text.size()) + leading_blanks, text::to_lower(*sub));
    });
  }
  if (name == "variables") {
    auto type = first_string_token(tokens);
    if (!type) return false;
    // first_string_token has shown that the list is not empty, so begin() + 1 is valid; a list of
    // the type alone gives an empty rest.
    Terms rest(tokens.elements().begin() + 1, tokens.elements().end());
    return framed(sent, [&] { return scripts::put_proc_vars(block_flag(), *type, t::l(std::move(rest))); });
  }
  if (name == "behavior") {
    return framed(sent, [&] {
      if (!scripts::exe_behav(run, tokens)) return false;
      // Set only after exe_behav succeeds; a refused behavior leaves the flag as it was.
      run.halted = true;
      return true;
    });
  }
  if (name == "block") return framed(sent, [&] { return scripts::exe_block1(run, tokens); });
  if (name == "end block") return framed(sent, [&] { return scripts::exe_end_block1(run, tokens); });
  if (name == "run") {
    auto chain = first_string_token(tokens);
    if (!chain) return false;
    return framed(sent, [&] {
      scripts::run_chain(run, *chain);
      return true;
    });
  }
  if (name == "forecast") {
    std::string reply;
    if (!framed(sent, [&] {
          auto r = sel_forec_args(run, tokens);
          if (!r) return false;
          // Kept outside the frame so that the reply is written after the "Success: " line.
          reply = *r;
          return true;
        }))
      return false;
    out("\n" + reply);
    return true;
  }
  if (name == "contents") {
    const std::string traced = trace_comm(sent);
    // Unlike in "call", "variables" and "run", the "Try: " line is already out when this test
    // fails, and it stays.
    auto chain = first_string_token(tokens);
    if (!chain) return false;
    contents_command(*chain);
    trace_comm1("Success: ", traced);
    write_reply("OK.");
    return true;
  }
  return false;
}

bool comm_case(DialogueRun& run, const std::string& name, const Term& sent) {
  const Term& arg = sent.arg(1);
  if (name == "solve problem") {
    return framed(sent, [&] { return scripts::exe_solve(arg, scripts::get_bkgr_id()); });
  }
  if (name == "end problem") return framed(sent, [&] { return scripts::exe_end_probl(run, arg); });
  if (name == "start block") return framed(sent, [&] { return scripts::exe_block(run, arg); });
  // Shares its name with a comm1 case; the term kind decides which handler runs, and this one does
  // not get a token list.
  if (name == "end block") return framed(sent, [&] { return scripts::exe_end_block(run, arg); });
  if (name == "write") return framed(sent, [&] { return write_command(arg); });
  if (name == "use chapter") return framed(sent, [&] { return scripts::run_chapt(run, arg); });
  if (name == "remember") {
    if (!framed(sent, [&] { return remember_sent(arg); })) return false;
    write_reply("Accepted.");
    return true;
  }
  if (name == "forget sentence") {
    const std::string traced = trace_comm(sent);
    // The argument is c(Head, Body), so the sentence's own body is matched here, where plain
    // "forget" uses the true body.
    if (!arg.is(alt::c, 2)) return false;
    auto head = terms::to_generic::sent_list(terms::cla_sent(arg.arg(0)));
    auto body = terms::to_generic::body_list(arg.arg(1));
    if (!head || !body) return false;
    const int n = delete_matching(*head, *body);
    trace_comm1("Success: ", traced);
    write_reply("Deleted " + std::to_string(n) + ".");
    return true;
  }
  if (name == "forget") {
    // Filled before the steps can return true, so the dereference after the frame has a value.
    std::optional<int> n;
    if (!framed(sent, [&] {
          auto head = terms::to_generic::sent_list(arg);
          if (!head) return false;
          n = delete_matching(*head, true_body());
          return true;
        }))
      return false;
    write_reply("Deleted " + std::to_string(*n) + ".");
    return true;
  }
  if (name == "forecast") {
    std::string reply;
    // The result can be ignored because these steps do not return false.
    framed(sent, [&] {
      reply = forecast(run);
      return true;
    });
    out("\n" + reply);
    return true;
  }
  return false;
}

}  // namespace


bool remember_sent(const Term& sent) {
  auto term = terms::to_generic::sent_list(sent);
  if (!term) return false;
  kb::insert_kb(1, "general", t::f(alt::c, {*term, true_body()}));
  // insert_kb does not commit, so the flush has to come before the true that lets the caller write
  // "Accepted.".
  extdb::flush(DbSelector::kb);
  inference::kb_changed();
  return true;
}

bool write_command(const Term& sent) {
  auto text = write_sent(sent);
  if (!text) return false;
  inference::cond_write(*text);
  return true;
}

void contents_command(const std::string& chain) {
  inference::open_ansstream();
  // Declared after the stream is opened, so a failed opening closes nothing; from here on the
  // stream is closed even when gen_contents throws.
  struct Close {
    ~Close() {
      try {
        inference::close_ansstream();
      } catch (...) {
        // A destructor must not throw; the next answer closes the file.
      }
    }
  } close;
  gen_contents(4, chain);
}

bool command_case(DialogueRun& run, int leading_blanks, const std::string& text, const Term& sent) {
  // Once the kind is comm1, a false from its cases is final; the kinds below are not tried.
  if (sent.is(alt::comm1, 2) && sent.arg(0).is_str())
    return comm1_case(run, leading_blanks, text, sent.arg(0).as_str(), sent);
  if (sent.is(alt::comm2, 2) && sent.arg(0).is_str() && sent.arg(0).as_str() == ":=") {
    const Term& args = sent.arg(1);
    // Fewer than two elements, or a first one that is not s(Name), means the assignment is not
    // taken, and no trace line has been written yet.
    if (!args.is_list() || args.elements().size() < 2) return false;
    const Term& var = args.elements()[0];
    if (!var.is(alt::s, 1) || !var.arg(0).is_str()) return false;
    return framed(sent, [&] { return scripts::sel_assign(run, var.arg(0).as_str(), args.elements()[1]); });
  }
  if (sent.is(alt::comm, 2) && sent.arg(0).is_str()) return comm_case(run, sent.arg(0).as_str(), sent);
  return false;
}

}  // namespace lumden::reactions
