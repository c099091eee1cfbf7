// The record-database functions of the function table: the record file
// opened and closed from sentences and rules, the record on the form read,
// marked, retyped, stepped and shown, a string asked of the user, and the
// record's graph fed and read.
//
//   #open_db("books.dba")  the file becomes the record database and stays
//                          open (its directory the work directory); "" opens
//                          the current one; a file without records beeps
//                          and stays open
//   #close_db()            closes it; the next #open_db("") opens
//                          "ovra.dba" in the program directory
//   #ask(Title, Prompt, Initial)  the text entered; fails on Cancel
//   #property(Field, Kind) the field's value on the form: "str", "list",
//                          "int" or "re"
//   #bin(N)                the N-th value of the graph data, 0.0 for none
//   #browse("data", Dir)   the next matching record onto the form ("down",
//                          "up", "home", "end"); fails at the end
//   #show("data")          the form's record in the record windows
//   #show("picture", File[, Mode])  a picture in the object window
//   #mark() #unmark()      the current record's mark set or cleared
//   #change_type(T)        the form's record gets the type, and is stored
//   #draw(_, Value, Max)   appends to the record's graph (Max lines, 0: all)
//   #draw("clear")         empties it
//
// A sentence run for the peer (terms/shared_state.h, peer_run_restricted)
// opens no named record file, changes no record and reads no picture file.
#pragma once

#include <string>

namespace lumden::functions {

// What these functions ask of the shell's record windows, which stand above
// them: the shell installs them when the program starts.
class RecordWindows {
 public:
  virtual ~RecordWindows() = default;
  // browse("datum", direction): false when no record is given.
  virtual bool browse(const std::string& direction) = 0;
  // show("datum"): false without a description window.
  virtual bool show_datum() = 0;
  // show("picture", file, mode): false without an object window; run
  // errors for a file that cannot be read or holds no picture.
  virtual bool show_picture(const std::string& file, int mode) = 0;
  // draw_obj(value, limit) and draw_obj("clear").
  virtual void draw_value(double value, int limit) = 0;
  virtual void draw_clear() = 0;
};
RecordWindows& record_windows();
void set_record_windows(RecordWindows* windows);

// Registers the functions in the table.
void install_record_functions();

}  // namespace lumden::functions
