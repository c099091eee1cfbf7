/*
 * Moves field values between the form's value facts, the description text and the old values, and
 * works out what a key chosen in the key list makes of a field.
 */
#include "records/form.h"

#include "records/convert.h"
#include "records/record_state.h"
#include "runtime/strings.h"
#include "terms/shared_state.h"

namespace lumden::records {

std::string get_descr() { return values_txt(""); }

void restore_value() {
  rec_form().clear(fact::value);
  for (const auto& [name, value] : all_oldvals()) rec_form().assertz(t::f(fact::value, {t::s(name), t::s(value)}));
}

std::optional<std::string> get_value1(std::string_view lower_name) {
  // Only the stored name is lower-cased; the argument must already be.
  for (const Term& v : rec_form().all(fact::value))
    if (strings::upper_lower_r_lower(v.arg(0).as_str()) == lower_name) return v.arg(1).as_str();
  return std::nullopt;
}

std::string mkval_mode(std::string_view name) {
  return name == "text" || name == "authors" || name == "keywords" ? "append" : "replace";
}

std::string make_value(std::string_view mode, std::string_view name, std::string_view key) {
  if (mode != "append") return std::string(key);
  // Appending "Jones" to "Smith" gives "Smith, Jones"; an empty field takes the key without a
  // comma.
  std::string present = get_str_value(name);
  if (present.empty()) return std::string(key);
  return present + ", " + std::string(key);
}

}  // namespace lumden::records
