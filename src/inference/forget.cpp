#include "inference/forget.h"

namespace lumden::inference {

int del_kb(Live, Live) { return 0; }
void del_chain(const std::string&) {}
void del_bt(const std::string&) {}
void close_bt(const std::string&) {}
std::string del_rules(const Term&) { return ""; }
std::string del_rules1(const std::string&) { return ""; }

}  // namespace lumden::inference
