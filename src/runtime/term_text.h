// The term text syntax, both ways, independent of the process locale.
//
//   integer   decimal, "-" when negative:          -12
//   real      shortest text that reads back exactly, always with "." or "e": 2.5  1.0  1e+20
//             infinities and NaN (any NaN; the sign is not kept): 1.0Inf  -1.0Inf  1.5NaN
//   string    between double quotes; \\ \" \n \r escaped, other bytes as they are: "a\"b"
//   symbol    written as a string
//   char      between single quotes, escaped alike:  'a'  '\''
//   ref       "~" and upper-case hex:                ~1A
//   list      [a,b,c]
//   compound  functor alone, or functor(arg,...) with no blanks: rct(1,2,3,4)  n
//
// Reading accepts what writing writes, plus blanks around arguments, a
// backslash before any other character standing for that character, and a
// bare name where a symbol or string is expected.
//
// Both ways accept kMaxTermDepth nested lists and compounds (a fact line's
// arguments stand inside the fact). Writing a deeper term throws
// RunError(err::kTermDepth); reading a deeper text is a TermSyntaxError
// "term nested too deeply", like any other text that is no term, so that a
// fact file reports the line and loads the rest.
#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/term.h"
#include "runtime/types.h"

namespace lumden {

std::string term_text(const Term& term);
void append_term_text(std::string& out, const Term& term);
// A string as term text, quotes and escapes included.
std::string quoted(std::string_view s);
// "~" and the reference in upper-case hex.
std::string ref_text(Ref r);
// Reads "~1A" (the whole text); fails on anything else.
bool parse_ref_text(std::string_view text, Ref& out);

struct TermSyntaxError : std::runtime_error {
  TermSyntaxError(const std::string& what, std::size_t at)
      : std::runtime_error(what + " at column " + std::to_string(at + 1)), offset(at) {}
  std::size_t offset;
};

// Reads one term of the type from the front of the text. Blanks before it are
// skipped; `consumed` gets the offset just behind the term. Throws
// TermSyntaxError when the text holds no value of the type there.
Term read_term(std::string_view text, const TypeRef& type, std::size_t* consumed = nullptr);
// Reads a whole text as one term of the type (only blanks may follow).
Term term_from_text(std::string_view text, const TypeRef& type);
Term term_from_text(std::string_view text, std::string_view type_name);
// Reads a term without a type: numbers as integers or reals, quoted texts as
// strings, names as compounds.
Term read_term_untyped(std::string_view text, std::size_t* consumed = nullptr);

// Reads a fact line: a name directly followed by "(" and the arguments read by
// the argument types, or the name alone for a fact without arguments. Blanks
// may stand before the name and around arguments; what follows is ignored.
// Gives the fact as a compound. `lookup` gives the argument types of a fact
// name, or nullptr for a name that is not a fact of the table.
using FactArgLookup = std::function<const std::vector<TypeRef>*(std::string_view name)>;
Term read_fact_line(std::string_view line, const FactArgLookup& lookup);

}  // namespace lumden
