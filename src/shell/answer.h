// The record side's output of the dialogue: the values written by
// write_file, and the "graphics" object that #draw feeds and the graph
// window shows. The answer lines themselves go through the answer output
// (inference/answer_output.h).
#pragma once

#include <string>
#include <string_view>

#include "runtime/term.h"

namespace lumden {

// Writes string, integer and real live terms (s(..), i(..), r(..)) to the
// current output without separators; false at the first other element.
bool write_file(const Terms& values);
// Appends a measured value to the "graphics" object and redraws the graph;
// the object keeps at most `limit` lines (no limit for 0).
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

}  // namespace lumden
