#include "reactions/execute.h"

namespace lumden::reactions {

std::string execute(const Term&) { return "Now I can't execute this action."; }

}  // namespace lumden::reactions
