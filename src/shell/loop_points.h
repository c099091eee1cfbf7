// Loop points, the report counter and the small boxes of the shared helper
// library.
//
// Loop points. Each takes the loop's step as a callback in the enumeration
// idiom: the step runs once for every result the loop point delivers and
// answers kStop when the caller is satisfied (the loop returns true) or kNext
// to ask for another result. A loop point that ends by itself returns false.
//
//   repeat: delivers without end; the step stops it.
//     repeat([&] { return valid(ask()) ? kStop : kNext; });   // ask until a valid answer
//   In plain code this is `for (;;) { ...; if (ok) break; }`.
//
//   cond_repeat: delivers one result, then another on each request until the
//   fact condrep_flag is present, which it then removes. A walk over B+tree
//   keys clears the flag, and its step adds the flag when no key is left:
//     condrep_facts().clear(fact::condrep_flag);
//     cond_repeat([&] {
//       auto key = next_key();
//       if (!key) { condrep_facts().add(fact::condrep_flag); return kNext; }
//       return handle(*key);   // kStop ends the walk early
//     });
//
//   repeat1(n): delivers one result, and more only while a fact repflag_b(n)
//   exists; nothing adds such a fact, so the step runs once.
//
// The report counter is the fact counter(real): init_counter sets it to 0.0,
// upd_counter adds to it, get_counter reads it.
#pragma once

#include <string>
#include <string_view>

#include "runtime/factdb.h"
#include "runtime/function_ref.h"

namespace lumden::shell {

// condrep_flag is a fact of dialogue_state, counter(real) and
// repflag_b(integer) are facts of app_state (terms/shared_state.h).

bool repeat(Yield<> step);
bool cond_repeat(Yield<> step);
bool repeat1(int n, Yield<> step);

// Removes every counter fact and adds counter(0.0).
void init_counter();
// Replaces the first counter fact, value v, by counter(v + x) at the end;
// false when there is no counter fact.
bool upd_counter(double x);
// The value of the first counter fact; 0.0 when there is none.
double get_counter();

// A note box with the default title; with flag 1 a beep comes first.
void out_mess(const std::string& text);
void out_mess(int flag, const std::string& text);
// A question box titled with the text, with the buttons "Yes" and "No"; true
// for "Yes", false for "No" and when the box is closed.
bool yes_no_bib(const std::string& text);

// The list "Text conversion" ("No conversion", "Win-DOS", "DOS-Win", the first
// preselected); the chosen entry, or "" when cancelled.
std::string str_conv_dlg();
// The editor's text conversion: the text unchanged, whatever the choice.
std::string str_conv(std::string_view choice, std::string_view text);

// The whole file as one text when it is shorter than 64 KiB; for a longer file
// the text that says it is too long (the file is not read). A file that cannot
// be opened raises RunError (err::kFileNotFound, err::kFileOpen).
std::string file_contents(const std::string& name);

// A note box with the title and eleven memory figures of the running
// program (KiB), as "Name=%12.3" pairs.
void show_storage(const std::string& title);

}  // namespace lumden::shell
