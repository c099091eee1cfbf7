// The readers of the question placeholders: the grammar makes the asked
// phrase of a question a named phrase variable (analyser/phrases.h,
// set_det, set_predp, set_am), and these give its name back to the writer
// and to the amount answers.
//
//   take_det_var(fd("Much", ...))     "much": the name, its first letter small
//   take_det_var2(fd("Much", ...))    "Much": the name as it stands
//   take_det_var1("sa", sentence)     the determiner placeholder of the asked subject
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/term.h"

namespace lumden {

// The name with its first letter in lower case; nothing for "".
std::optional<std::string> varname_str(std::string_view name);
// The name of a predicate fp(name, ...), a direct object fd(name, ...) or a
// determiner fd(name, ...), or of a phrase variable f(name) of each, by
// varname_str; take_det_var2 as it stands.
std::optional<std::string> take_pp_var(const Term& predp);
std::optional<std::string> take_do_var(const Term& dirobj);
std::optional<std::string> take_det_var(const Term& determ);
std::optional<std::string> take_det_var2(const Term& determ);
// The determiner placeholder of the first noun of the part a question of
// this kind asks ("sa" the subject, "doa" the direct object, "ioa" the
// indirect object; a passive sentence swaps subject and object); nothing
// for another kind.
std::optional<std::string> take_det_var1(std::string_view kind, const Term& sent);

// The first verb word of the sentence's predicate carries the passive mark.
bool chk_p_v(const Term& sent);

}  // namespace lumden
