/*
 * Keeps one program-wide handler table, built on first use and replaced whole by the setter.
 */
#include "reactions/script_services.h"

#include <utility>

namespace lumden::reactions {

ScriptServices& script_services() {
  static ScriptServices services;
  return services;
}

void set_script_services(ScriptServices services) { script_services() = std::move(services); }

}  // namespace lumden::reactions
