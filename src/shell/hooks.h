// The places where later subsystems plug into the shell.
//
// The slots are grouped by the subsystem that fills them: each group is a
// struct of std::function slots that its subsystem sets once, at program
// start, before start_up runs (install_subsystems, shell/subsystems.cpp). An
// empty slot means the subsystem is not there yet; the shell then does what
// the slot's comment says, and nothing more. A subsystem fills only its own
// group, so adding one adds a group here instead of growing the others.
// Tests set slots of their own and empty them all with reset_shell_hooks().
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/desktop.h"
#include "runtime/term.h"

namespace lumden {

// The dictionary (dictionary/store.h). Empty: the step is skipped.
struct DictionaryHooks {
  std::function<void()> begin_dic;  // the dictionary copied into memory and opened
  std::function<void()> end_dic;    // closed, memory copies dropped
};

// The sentence analyser.
struct AnalyserHooks {
  // Forgets the previous sentence's word readings (the tw facts). Empty: nothing.
  std::function<void()> forget_readings;
  // tokl(offset, text) -> the token list, or nullopt when the sentence fails.
  // Empty: the sentence gives an empty token list.
  std::function<std::optional<Term>(int offset, const std::string& text)> tokl;
  // parse(tokens) -> the sentence term; a sentence it cannot parse writes
  // "\nI don't understand this sentence.", adds edit_flag and gives nullopt.
  // Empty: every sentence is one that cannot be parsed.
  std::function<std::optional<Term>(const Term& tokens)> parse;
};

// The knowledge-base store. Empty: the step is skipped.
struct KbHooks {
  // Opens (or creates) the knowledge base held in its file and records kb_name.
  std::function<void(const std::string& file)> open_kb;
  // The simplified start: closes the open knowledge base, drops a memory
  // copy, and opens the given file held in its file (load_kb(file, 1)).
  std::function<void(const std::string& file)> switch_kb;
  std::function<void()> close_kb;  // flushed, copied back when in memory, closed
};

// The sentence reactions.
struct ReactionHooks {
  // reaction(offset, text, sentence) -> false when nothing reacts (after
  // " No reaction for this sentence.", stop_flag and edit_flag). The
  // reactions' dispatcher always takes the sentence (its last case is that
  // reply and the stop) and gives true, so the position moves past it.
  // Empty: nothing reacts.
  std::function<bool(int offset, const std::string& text, const Term& sent)> reaction;
};

// The talk with the peer.
struct FunctionHooks {
  // Writes "\nWrite: " and the text to the message window and sends the text
  // to the peer; false when no connection is open. Empty: no connection.
  std::function<bool(const std::string& text)> inetmsg_write;
};

// The record database.
struct RecordHooks {
  std::function<void()> remember_templates;  // the record templates to the ".tml" file; empty: skipped
  // The current record's attached object (the obj fact of rec_form), in its
  // binary form; "" for none. Empty slots: the shell keeps the object itself.
  std::function<std::string()> get_obj;
  std::function<void(const std::string& binary)> set_obj;
  // Opens the object window of a kind ("text": the record-text window,
  // "graphics": the graph window). Empty: "text" opens the record-text
  // window with the record's text (none yet: empty); other kinds open nothing.
  std::function<void(const std::string& kind)> create_obj;
  // The description of the record on the form (get_descr), "" for none;
  // empty slot: "".
  std::function<std::string()> get_descr;
  // The text of the current record's text object (get_txt); empty slot: "".
  std::function<std::string()> get_txt;
};

// The record import and its settings.
struct ImportHooks {
  std::function<void()> read_imp_cfg;   // "import.cfg" into imp_cfg; empty: skipped
  std::function<void()> load_conv_dic;  // "conv.dic" into conv_table; empty: skipped
  // The stored list separator of the database's settings (listsep), read
  // while an import runs. Empty: none stored.
  std::function<std::optional<std::string>()> stored_listsep;
};

// The field keys of the editor windows (Ctrl+F8, Ctrl+F7) on a record
// description's field label.
struct FieldKeyHooks {
  // The modal key-list dialog of the field named in curr_field, the editor
  // window as its parent; on OK it merges the chosen key into the field's
  // value fact. Empty: the key is declined.
  std::function<void(WinHandle parent)> key_list;
  // Shows the field's linked value (show_link). Empty: the key is declined.
  std::function<void(const std::string& field)> show_link;
};

struct ShellHooks {
  DictionaryHooks dictionary;
  AnalyserHooks analyser;
  KbHooks kb;
  ReactionHooks reactions;
  FunctionHooks functions;
  RecordHooks records;
  ImportHooks importer;
  FieldKeyHooks field_keys;
};

ShellHooks& shell_hooks();
// Empties every slot of every group.
void reset_shell_hooks();

}  // namespace lumden
