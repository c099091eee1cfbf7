// Runs a SWI-Prolog command of a benchmark and reads the one number it
// prints (seconds); nothing when swipl fails or prints none.
#pragma once

#include <cstdio>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

inline std::optional<double> swipl_number(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return std::nullopt;
  char buf[128] = {0};
  bool got = std::fgets(buf, sizeof buf, p) != nullptr;
  int rc = pclose(p);
  if (!got || rc != 0) return std::nullopt;
  return std::stod(buf);
}

// The same for a command that prints several numbers on its one line.
inline std::vector<double> swipl_numbers(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  char buf[512] = {0};
  bool got = std::fgets(buf, sizeof buf, p) != nullptr;
  int rc = pclose(p);
  if (!got || rc != 0) return {};
  std::vector<double> out;
  std::istringstream in(buf);
  for (double x; in >> x;) out.push_back(x);
  return out;
}
