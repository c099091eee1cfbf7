// What the reactions need of the scripts (chains, blocks, chapters,
// problems, the virtual machine), which stand above them: the scripts
// library fills these slots when the program starts. An empty slot means
// that part of the scripts is not there: its handler fails (a mode case
// passes the sentence on, a command falls through to " No reaction for this
// sentence."), unless the slot says otherwise.
#pragma once

#include <functional>
#include <string>

#include "runtime/term.h"

namespace lumden::reactions {

struct ScriptServices {
  // The recording and skip modes (cases 1 to 5): true when the mode took
  // the sentence.
  std::function<bool(const Term& sent)> chk_chapt;
  std::function<bool(const Term& sent)> chk_compile;
  std::function<bool(const std::string& var, const Term& sent)> chk_end_cycle;
  std::function<bool(const std::string& name, const Term& sent)> chk_sub;
  std::function<bool(const std::string& counter, const Term& sent)> chk_end_if;

  // The handlers of the command cases; true when the command succeeded.
  std::function<bool(int offset, const std::string& name)> exe_call;
  std::function<bool(const std::string& var, const Term& expr)> sel_assign;
  std::function<bool(const std::string& block, const std::string& type, const Term& tokens)> put_proc_vars;
  std::function<bool(const Term& tokens)> exe_behav;
  std::function<bool(const Term& arg)> run_chapt;
  std::function<std::string()> get_bkgr_id;
  std::function<bool(const Term& arg, const std::string& id)> exe_solve;
  std::function<bool(const Term& arg)> exe_end_probl;
  std::function<bool(const Term& arg)> exe_block;
  std::function<bool(const Term& arg)> exe_end_block;
  std::function<bool(const Term& tokens)> exe_block1;
  std::function<bool(const Term& tokens)> exe_end_block1;
  // run_chain(name): runs the chain; false when it cannot be run.
  std::function<bool(const std::string& chain)> run_chain;
  // tell_o(name): tells the chain into the answer output; false when it
  // cannot be told.
  std::function<bool(const std::string& chain)> tell_o;
  // tell_sent3(text): a line of a telling in progress (while tell_flag).
  // Empty: nothing.
  std::function<void(const std::string& text)> tell_sent3;
  // run_vm: the virtual machine, from "Turn on virtual machine."; returns
  // when it is stopped.
  std::function<bool()> run_vm;
};

ScriptServices& script_services();
void set_script_services(ScriptServices services);

}  // namespace lumden::reactions
