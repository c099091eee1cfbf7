// The dictionary and directory commands of the main menu, by their numbers:
//
//   misc(1)  Show word forms    every reading of the words the user types,
//                               with all forms of its base
//   misc(2)  Show directories   the work directory, where the dictionary and
//                               the knowledge base are
//   misc(4)  Load dictionary    a "*.dic" file and the ".prt" file beside it,
//                               worked on in files or in memory
//   misc(5)  Save dictionary    the open dictionary copied to a "*.dic" file
//                               and the ".prt" file beside it
//   misc(6)  Change work directory   the directory of a chosen file
//
// Load dictionary opens and checks the new pair before it lets the current
// dictionary go, and copies it to where it is to be worked on before it
// closes the current one; when anything fails, or the user cancels, the
// current dictionary stays in use. With the work place File the copies are
// written under the name the user gives for them (the words file, and the
// same name ending in "prt" for the parts), the dictionary is reopened on
// exactly these files and dic_dir records their directory. With Memory the
// copies are the memory databases "fdic.prt" and "fdic.dic".
//
// Save dictionary writes both files beside their targets and puts them in
// place only when both copies are complete; a target that is the open
// dictionary's own file is already up to date and is only flushed.
#pragma once

#include <string>

namespace lumden {

// Runs the command of the number; false when it did not complete (a
// cancelled file choice, a missing fact) or the number is none of 1 to 6.
// Errors of the external database (RunError) reach the caller.
bool misc(int n);

// Show word forms: asks words until the empty string.
void show_forms();
// The distinct readings of the word (base and part) as tw facts.
void get_all_parts(const std::string& word);
// Every tw reading with the forms of its base, to the message window.
void show_forms1();

bool show_directories();
// Always true: a failure or a cancelled file choice shows
// " Can't load dictionary! Restart program, please." in a note box.
bool load_dictionary();
bool save_dictionary();
// Save dictionary to the words file named (the parts file beside it), which
// then is the dictionary in use (dic_file_in_use). Errors (RunError) reach
// the caller; the files are as they were then.
void save_dictionary_to(const std::string& words_file);
// At stop: when words were added to a dictionary held in memory since it
// was opened, loaded or saved, asks "Save the words added to the
// dictionary?". Yes saves it, with no dialog, into the dictionary in use
// (the files it was read from, or last saved to) and says where in the
// message window; when those cannot be written an error box says why and
// the save dialog lets the user keep them elsewhere. No leaves the files.
void offer_dictionary_save();
bool change_work_dir();

inline constexpr const char* kCantLoadDictionary = " Can't load dictionary! Restart program, please.";

}  // namespace lumden
