#include "reactions/commands.h"

namespace lumden::reactions {

bool command_case(int, const std::string&, const Term&) { return false; }

}  // namespace lumden::reactions
