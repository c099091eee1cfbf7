// Calls, variables and proper names in a sentence: the tokens that the
// tokenizer recognises by their first character and hands over here.
//
//   #Beep()            fun("beep", [])
//   _Likes(@X, 3)      pred("likes", [v("@X"), i(3)])
//   #f(-2, -0.5, "a")  fun("f", [i(-2), r(-0.5), s("a")])
//   #num(5)            fun("num", []), then the ordinary tokens of "5)"
//   @spWho  @Who       f("@WHO", "sp")  v("@WHO")
//   John Smith Jones   p(["JONES", "SMITH", "JOHN"]): last name first
//
// Call arguments are numbers, quoted strings and variables only; commas are
// optional separators ("#f(1 2)" is "#f(1, 2)"). Anything else is a syntax
// error: "Syntax error in function: #fun(...)" or "Syntax error in
// predicate: _pred(...)", reported at the call's running position.
//
// Every operation that reads past the token it was given also gives a count,
// which the tokenizer adds to its running position (see tokens.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analyser/tokens.h"
#include "runtime/term.h"

namespace lumden {

// A token read here, the text after everything it consumed, and the count.
struct ScannedToken {
  Term token;
  std::string_view rest;
  int count = 0;
};

// "#" at the running position, given the text after it: the name token (any
// token, lower-cased), "(" and the arguments.
std::optional<ScannedToken> scan_fun(int position, std::string_view text, ErrorReport& report);
// "_name" at the running position, given the name without "_" and the text after it.
std::optional<ScannedToken> scan_pred(int position, std::string_view name, std::string_view text,
                                      ErrorReport& report);

// The arguments after "(" up to the closing ")", for a call of the
// lower-cased name; "num" takes none and reads nothing. Fails, reporting
// only an unclosed quote, when they are malformed.
struct ScannedArgs {
  Terms args;
  std::string_view rest;
  int count = 0;
};
std::optional<ScannedArgs> scan_fun1(int position, std::string_view name, std::string_view text,
                                     ErrorReport& report);

// The variable token of the name after "@": a name that begins with "a".."z"
// is a phrase variable f("@" + REST, tag) whose tag is its leading run of
// "a".."z" and "0".."9"; any other name is v("@" + NAME).
Term sel_f(std::string_view name);

// The capitalised names that follow the first one: each is put in front of
// the list, upper-cased. The count covers everything up to the end of the
// last name taken, white space before each name included.
struct ProperNames {
  Terms names;  // strings, last name first
  int count = 0;
};
ProperNames scan_pr(std::string_view text, Terms names, int count);

}  // namespace lumden
