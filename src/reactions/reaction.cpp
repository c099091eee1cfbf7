// The frame of the dispatcher; the cases come with the reactions.
#include "reactions/reaction.h"

#include "runtime/output.h"
#include "terms/shared_state.h"

namespace lumden::reactions {

void write_reply(const std::string& reply) {
  if (reply.empty()) return;
  out("\n");
  out(reply);
}

void reaction(int, const std::string&, const Term&) {
  out("\n No reaction for this sentence.");
  dialogue_state().add("stop_flag");
  dialogue_state().add("edit_flag");
}

}  // namespace lumden::reactions
