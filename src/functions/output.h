// The functions that write text: the user file (open_file, write_file,
// close_file), the answer file and window (write_answer), and the routing
// switch write_to, which decides where the answer output's cond_write
// (inference/answer_output.h) puts the lines of the "write" commands.
//
//   #open_file("log.txt")          with Settings>Enable file I/O: the work
//                                  directory's log.txt, opened for appending
//   #write_file("n = ", 3, "\n")   the values, nothing between them
//   #close_file()
//
// The user file is one, the stream rwfil; it stays open across sentences
// and runs until close_file. Its name stays inside the work directory: a
// name that is absolute or climbs out with ".." is refused ("Can't open
// file.") like a wrong argument. The file layer's errors are raised: 1101
// when the user file is open already, 1104 when write_file finds none open.
#pragma once

#include <string>

namespace lumden::functions {

namespace err_code {
inline constexpr int kFileOpenTwice = 1101;  // open_file while the user file is open
inline constexpr int kFileNotOpen = 1104;    // write_file while no user file is open
}  // namespace err_code

void install_output();

}  // namespace lumden::functions
