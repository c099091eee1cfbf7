// Record links: a field of the current record database whose value names a
// record of a second record file. The links are the link(Field, File, Tree,
// Case) facts of the database's settings file, tried in order:
//   Field  the field name in small letters
//   File   the second record file
//   Tree   the value tree of that file the value is looked up in
//   Case   "low" or "up" to convert the value first, anything else: as typed
// Ctrl+F7 on a field's tag in the description editor shows, in a note box,
// the first record of the second file stored with the field's value (its
// description text, "#name: value" per line). Nothing is changed in either
// file; nothing is said when no link leads to a record.
#pragma once

#include <string>

namespace lumden {

// Always succeeds. After a shown record the form holds no field values; the
// second file is closed again whatever happens.
void show_link(const std::string& field);

}  // namespace lumden
