// Menu dispatch: every command of the main menu (and of the tool bar and the
// accelerators, and what editor windows pass on) arrives here by its id.
#pragma once

#include <functional>
#include <vector>

namespace lumden {

namespace menu_id {
inline constexpr int kNewDatabase = 10074;
inline constexpr int kOpenDatabase = 10075;
inline constexpr int kSaveDatabaseAs = 10079;
inline constexpr int kExit = 10080;
inline constexpr int kDialogue = 10098;
inline constexpr int kChangeWorkDir = 10099;
inline constexpr int kConnect = 10100;
inline constexpr int kDisconnect = 10101;
inline constexpr int kAddRecord = 10103;
inline constexpr int kSearchRecord = 10104;
inline constexpr int kNotebook = 10106;
inline constexpr int kEraseKb = 10107;
inline constexpr int kLoadKb = 10108;
inline constexpr int kSaveKb = 10109;
inline constexpr int kLoadSemantics = 10110;
inline constexpr int kSaveSemantics = 10111;
inline constexpr int kShowWordForms = 10113;
inline constexpr int kShowDirectories = 10114;
inline constexpr int kLoadDictionary = 10115;
inline constexpr int kSaveDictionary = 10116;
inline constexpr int kChooseThesaurus = 10118;
inline constexpr int kReportExport = 10120;
inline constexpr int kReportWithText = 10121;
inline constexpr int kReportWithoutText = 10122;
inline constexpr int kReportTable = 10123;
inline constexpr int kReportReferences = 10124;
inline constexpr int kImport = 10125;
inline constexpr int kExport = 10126;
inline constexpr int kEditor = 10128;
inline constexpr int kMarkSelected = 10129;
inline constexpr int kMarkAll = 10130;
inline constexpr int kUnmarkAll = 10131;
inline constexpr int kGenDictionaries = 10132;
// 10134, 10135, 10138, 10140, 10141: the Settings toggles (shell/settings.h)
inline constexpr int kSettingsImport = 10136;
inline constexpr int kSettingsReport = 10137;
inline constexpr int kListSeparator = 10139;
inline constexpr int kHelpContents = 10142;
inline constexpr int kHelpLocal = 10143;
inline constexpr int kAbout = 10144;
}  // namespace menu_id

// Handles one menu command; true when it was handled (the event is taken),
// false when no clause took it (a cancelled dialog, a failing step, an id
// without a clause): the event is then left unhandled, with no message.
bool menu_command(int id);

// The ids whose handlers exist, in menu order: the desktop enables exactly
// these items (and disables the others).
std::vector<int> available_menu_commands();

// The handler of a subsystem's command, installed with the subsystems
// (shell/subsystems.h); it gives true when it completed the command. An
// empty function removes it; reset_menu_handlers removes every one.
void set_menu_handler(int id, std::function<bool()> handler);
void reset_menu_handlers();

}  // namespace lumden
