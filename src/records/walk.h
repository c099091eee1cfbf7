// The record walk: a search by example over chain "general", one record at a
// time, in the work mode's way (search, mark or export), and how it starts.
//
// The user fills the Template dialog with an example; its OK stores the
// example as the search template (template fact) and walks "down" from the
// first record:
//   search  the first match is shown in the Browse dialog, whose Up, Down,
//           Home and End each walk on from there (browse_step); without a
//           match the record file is closed and the Template dialog comes back
//   mark    every match is marked, in chain order, with the next sort numbers
//   export  every match is written to the chosen file in the export format
//           (export.h)
//
// The walk keeps its place in facts (app_state unless said otherwise):
//   current_ref(R)      the record the walk stands on
//   prev_search_ref(R)  the last record accepted (a match, or Home/End): the
//                       walk falls back to it at the end of the chain
//   prev_ref, next_ref  the neighbours of the record deleted last
//   del_flag            the current record was deleted: Up and Down go on
//                       from its neighbours; cleared by the next match
//   end_flag            the walk found nothing more to show
//   search_dir(D)       the direction of the search loop
//   next_flag           (the walk's own table) the current record was tested
//
// The walk reads every record it visits (no index is consulted). It never
// stands on, nor falls back to, a record that is gone: a reference whose
// record was deleted counts as no record.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/term.h"

namespace lumden::records {

// ---- The dialogs the walk opens --------------------------------------------------
//
// What the walk asks of the record dialogs, which are the shell's
// (shell/record_dialogs.h) and stand above the records: the shell installs
// them when the program starts. Each gives false when its dialog could not
// be opened.
class RecordDialogs {
 public:
  virtual ~RecordDialogs() = default;
  // The modeless Template dialog on the main window, showing the form (the
  // stored search template); opening it opens the record file.
  virtual bool template_create() = 0;
  // The modeless Browse dialog on the main window, showing the record on the
  // form; the record file stays open while it lives.
  virtual bool browse_create() = 0;
};
RecordDialogs& record_dialogs();
void set_record_dialogs(RecordDialogs* dialogs);

// ---- State ----------------------------------------------------------------

// The work mode's test, chk_mode, is terms/work_mode.h.
std::optional<Ref> get_current_ref();
void chg_current_ref(Ref ref);
std::optional<std::string> get_search_dir();
// The neighbours of the record about to be deleted, in chain "general";
// absent on a side that has none.
void put_prev_ref(Ref ref);
void put_next_ref(Ref ref);
// When end_flag holds: removes it and fails.
bool chk_empty_search();

// ---- The form -------------------------------------------------------------

// mark("1") when the record's reference text is a key of "selection", else
// mark("0").
void read_mark(Ref ref);
// Loads the record onto the form: its type, object and field values, and
// its mark. While del_flag holds, for a record that is gone, and for a term
// of the other format's alternative, the form is the empty record: type "",
// the empty object, mark "0", no values. Format 3 reads as format 1.
void read_value(Ref ref);

// ---- One step ---------------------------------------------------------------

// One step of the walk from the record R in the direction ("down", "up",
// "home", "end"). True: the walk stops, standing on current_ref (a match,
// Home or End, or the end of the chain: see end_flag). False: the visited
// record did not match and the walk goes on from it.
bool check_next_term(const Term& tmpl, Ref current, std::string_view direction);
bool check_next(const Term& tmpl, Ref current, std::string_view direction);
// Steps until a step stops; the record it stands on. When end_flag is set
// afterwards, that record is where the walk ended, not a match. nullopt when
// the walk has no current record.
std::optional<Ref> templ_s(const Term& tmpl, std::string_view direction);

// ---- The search loop and its start ---------------------------------------------

// The first record of "general" becomes current_ref; nullopt for an empty chain.
std::optional<Ref> get_first_term();
// Forgets that the current record was tested (next_flag, next_obj_flag).
void clear_search_flags();
// Runs the search loop of the work mode from current_ref (see the top).
// False only when the dialog that the search mode opens could not be opened.
bool templ_se(const Term& tmpl);

// Starts a search, mark or export: the form cleared, the stored search
// template put on it, the Template dialog opened. False when it could not be.
bool templ_match();
// The menu's Search/Edit record ("search"), Mark selected records ("mark")
// and Export ("export"): the work mode, then templ_match.
bool start_by_example(std::string_view mode);

// The Template dialog's OK (after it has read the example onto the form):
// the example becomes the search template and the walk runs in the work
// mode's way. Mark and export close the record file when they have run, and
// also when they cannot start (an empty chain, a cancelled file dialog).
// export first asks for the file (save dialog "Export", "export.txt"); a
// file in use (the record database, its settings or templates, any open
// database: file_in_use) is refused with an error box, before any question
// whether to replace it, and nothing is written.
// False when a mark or export could not start, or the mode is none of these.
bool proc_templ();

// The Browse dialog's Up, Down, Home and End: walks from the current record
// with the stored search template and loads the record it stops on onto
// the form (its values become the old values). False when there is no
// search template or no current record.
bool browse_step(std::string_view direction);

}  // namespace lumden::records
