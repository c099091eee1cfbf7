// Answer output: where the answer lines of a dialogue go. For the local
// dialogue they go into "answer.txt" in the work directory and are shown in
// the answer window (the "Description" editor of the Command dialog); for a
// dialogue the peer started they are sent back to the peer.
//
// An answer is a bracket: open_ansstream, write_stream per line,
// close_ansstream. Inside a local bracket the current output is the answer
// file. The add-answer mode (add_flag) appends to the file and the window.
// stream_type, a stack of "ansfile" (local) and "inet" (peer) facts, tells
// where answers go; the tests ask whether a fact of a value exists at all.
#pragma once

#include <string>
#include <string_view>

#include "runtime/term.h"

namespace lumden {

void open_ansstream();
void close_ansstream();
// One answer line: to the peer for a peer run; otherwise to the current
// output, and into the answer window (replacing it unless add_flag holds).
// False when the local line finds no answer window (the line is written).
bool write_stream(const std::string& s);
// To the peer when the run came from the peer; otherwise nothing.
void chk_write_inet(const std::string& s);
// The answer file's whole text ("" when answers do not go to the file).
std::string stream_str();

// The answer window; each fails (false) when there is none.
bool replace_txt(const std::string& s);
bool clear_txt();   // unless add_flag holds
bool clear_txt1();
bool clear_txt2();  // when answers go to the file
bool add_txt(const std::string& s);
bool add_txt1(const std::string& s);  // when answers go to the file

// Writes string, integer and real live terms (s(..), i(..), r(..)) to the
// current output without separators; false at the first other element.
bool write_file(const Terms& values);
// Appends a measured value to the "graphics" object (at most `limit` lines,
// 0 for no limit) and redraws the graph.
void draw_obj(double value, int limit);
// "clear" empties the "graphics" object and redraws it; other commands do nothing.
void draw_obj(std::string_view command);
// The line limit step: the text, or the text without its first line once
// `limit` values have been let through.
std::string trunc_obj(int limit, const std::string& text);
// The first token of the text as a real; 0 when it is no number.
double conv_rates(std::string_view s);
// Does nothing.
void play_multimedia(const std::string& s);

// The "graphics" object's text (its lines), decoded from its binary form.
std::string graphics_text();
// Forgets the graphics object the shell keeps while no record side keeps it.
void forget_graphics_object();

}  // namespace lumden
