// The work mode of the records (the w_mode facts of app_state: "search",
// "edit", "mark", "export", "import", ...) and the list separator it
// chooses: the record search, the import, the reports and the proof's
// membership test of a record field's list value read them.
//
//   chk_mode("edit_search")   true in the modes "edit" and "search"
//   get_listsep()             ";", or the import's listsep setting while importing
#pragma once

#include <string>
#include <string_view>

namespace lumden {

// The work mode is the mode; "edit_search" holds in the modes "edit" and "search".
bool chk_mode(std::string_view mode);

// The list separator: the listsep setting while the work mode is "import"
// and one is stored, else ";".
std::string get_listsep();

}  // namespace lumden
