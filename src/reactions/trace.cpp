#include "reactions/trace.h"

namespace lumden::reactions {

std::string trace_comm(const Term&) { return ""; }
void trace_comm1(const std::string&, const std::string&) {}

}  // namespace lumden::reactions
