// The program's shared fact tables, each declared once for the whole program.
//
// Every subsystem reads and writes its state here; a table belongs to the
// subsystem named beside it, which decides what its facts mean. A subsystem
// that needs a fact of its own in one of these tables adds its kind to the
// table's list below. A module may keep private tables of its own for what
// no other module touches.
//
// Each table's list gives its kinds in their declaration order (the order
// its file is saved in), FACT(kind, "argument types"); the one list makes both
// the table's declaration and the kinds' constants in namespace fact, named
// as the kinds are (fact::template_ for "template", a C++ keyword). Name a
// kind by its constant, so that a misspelt one fails to compile:
//
//   dialogue_state().exists(fact::beep_flag);
//   sentence_state().each(t::f(fact::tw, {t::s(word), t::any(), t::any(), t::any()}), yield);
//
// Window arguments are desktop window handles (runtime/desktop.h).
#pragma once

#include <string_view>

#include "runtime/char_conv.h"
#include "runtime/factdb.h"
#include "terms/shared_types.h"

namespace lumden {

// dialogue_state, owned by the shell: positions, run and mode flags, answer
// routing, talk settings, knowledge-base and script state.
FactDb& dialogue_state();
#define LUMDEN_DIALOGUE_STATE(FACT)                  \
  FACT(err_pos, "integer")                           \
  FACT(break_flag, "")                               \
  FACT(trace_flag, "")                               \
  FACT(beep_flag, "")                                \
  FACT(object_flag, "")                              \
  FACT(tell_flag, "")                                \
  FACT(run_chain_flag, "")                           \
  FACT(wait_flag1, "")                               \
  FACT(wait_click_flag, "")                          \
  FACT(dlg_continue_flag, "integer")                 \
  FACT(add_flag, "")                                 \
  FACT(talk_to, "string")                            \
  FACT(inet_protocol, "string")                      \
  FACT(kb_name, "db_selector, string, place")        \
  FACT(dic_dir, "string, place")                     \
  FACT(formflag, "")                                 \
  FACT(cycle_pos, "string, integer")                 \
  FACT(end_cycle_pos, "string, integer")             \
  FACT(block_flag, "string")                         \
  FACT(if_flag, "string")                            \
  FACT(call_flag, "string")                          \
  FACT(end_cycle_flag, "string")                     \
  FACT(end_if_flag, "string")                        \
  FACT(sub_pos, "string, integer")                   \
  FACT(condrep_flag, "")                             \
  FACT(write_q_flag, "")                             \
  FACT(modal_do_flag, "")                            \
  FACT(proc_var, "string, string, sterm")            \
  FACT(find_solu_flag, "")                           \
  FACT(unify_tense_flag, "")                         \
  FACT(flag, "integer, integer")                     \
  FACT(kb_section, "symbol")                         \
  FACT(work_chain, "symbol, string")                 \
  FACT(ind_name, "integer, string")                  \
  FACT(probl_id0, "string, string")                  \
  FACT(probl_id, "string, string")                   \
  FACT(curr_ind_ptr, "integer, string, string, ref") \
  FACT(curr_ptr_pres, "integer, integer")            \
  FACT(curr_key_del_flag, "")                        \
  FACT(bcktrck_ch_ptr1, "integer")                   \
  FACT(bcktrck_ch_ptr, "ref")                        \
  FACT(chapt_w, "string, integer")                   \
  FACT(cpos, "ref")                                  \
  FACT(cycle_cpos, "string, ref")                    \
  FACT(end_cycle_cpos, "string, ref")                \
  FACT(sub_cpos, "string, string, ref")              \
  FACT(ret_sub_pos, "string, integer")               \
  FACT(ret_sub_cpos, "string, ref")                  \
  FACT(cur_chain, "string")                          \
  FACT(block_flag1, "string, string")                \
  FACT(next_cycle_flag, "")                          \
  FACT(bkgr_flag, "string, string")                  \
  FACT(probl_flag, "")                               \
  FACT(pr_sp, "string")                              \
  FACT(remem_forec_flag, "")                         \
  FACT(conscience_flag, "")                          \
  FACT(modell_flag, "")                              \
  FACT(wait_t, "integer")                            \
  FACT(wait_flag, "")                                \
  FACT(mark_head_flag, "")                           \
  FACT(write_to, "string")

// app_state, owned by the shell: windows, directories, work mode, small
// working texts.
FactDb& app_state();
#define LUMDEN_APP_STATE(FACT)          \
  FACT(work_dir, "string")              \
  FACT(exe_dir, "string")               \
  FACT(txt_flag, "integer")             \
  FACT(comm_flag, "integer")            \
  FACT(commdlg_flag, "integer")         \
  FACT(obj_flag, "integer")             \
  FACT(edwin_flag, "symbol")            \
  FACT(edwin_type, "integer, symbol")   \
  FACT(edit_fname, "integer, string")   \
  FACT(curr_field, "string")            \
  FACT(prev_cursor, "integer, integer") \
  FACT(w_mode, "symbol")                \
  FACT(current_ref, "ref")              \
  FACT(prev_search_ref, "ref")          \
  FACT(prev_ref, "ref")                 \
  FACT(next_ref, "ref")                 \
  FACT(del_flag, "")                    \
  FACT(end_flag, "")                    \
  FACT(search_dir, "symbol")            \
  FACT(template_flag, "")               \
  FACT(obj_n, "integer")                \
  FACT(counter, "real")                 \
  FACT(repflag_b, "integer")            \
  FACT(db_name, "string")               \
  FACT(tmp_dir, "string")

// screen_cfg, owned by the shell: the Settings toggles and remembered window
// rectangles, saved in "screen.cfg".
FactDb& screen_cfg();
#define LUMDEN_SCREEN_CFG(FACT)          \
  FACT(commrect, "symbol, integer, rct") \
  FACT(rect, "symbol, integer, rct")     \
  FACT(remember_win_flag, "")            \
  FACT(srv1_flag, "")                    \
  FACT(simpl_start, "string")            \
  FACT(indexing_flag, "")                \
  FACT(interr_flag, "")                  \
  FACT(remote_ctl_flag, "")              \
  FACT(talk_idle_timeout, "integer")

// semantics, owned by the shell: the word semantics, saved in "sem.kbo".
FactDb& semantics();
#define LUMDEN_SEMANTICS(FACT)  \
  FACT(is0, "string, string")   \
  FACT(is, "sterm, sterm")      \
  FACT(eq0, "string, string")   \
  FACT(eq, "sterm, sterm")      \
  FACT(means, "string, string")

// sentence_state, owned by the analyser: the word readings of the sentence
// being analysed (tw), the corrected forms of a word being added (w_an).
FactDb& sentence_state();
#define LUMDEN_SENTENCE_STATE(FACT)         \
  FACT(tw, "string, string, part, integer") \
  FACT(w_an, "string, integer, string")

// rec_form, owned by the records: the record on the form.
FactDb& rec_form();
#define LUMDEN_REC_FORM(FACT)   \
  FACT(type, "string")          \
  FACT(prevtype, "string")      \
  FACT(mark, "string")          \
  FACT(value, "string, string") \
  FACT(tmptxt, "string")        \
  FACT(obj, "binary")

// templates, owned by the records: the record templates.
FactDb& templates();
#define LUMDEN_TEMPLATES(FACT) \
  FACT(r_template, "tmpl")     \
  FACT(template_, "tmpl")

// db_settings, owned by the import: the per-database settings, in the order
// their file keeps them.
FactDb& db_settings();
#define LUMDEN_DB_SETTINGS(FACT)                                                               \
  FACT(repfield, "string")                                                                     \
  FACT(repfld1, "string, string")                                                              \
  FACT(repfld2, "string, string, string")                                                      \
  FACT(impfield, "string")                                                                     \
  FACT(skipfield, "string")                                                                    \
  FACT(cutfield, "string")                                                                     \
  FACT(multifield, "integer, string")                                                          \
  FACT(mf, "integer, string, string")                                                          \
  FACT(prop_type, "string, string")                                                            \
  FACT(comparison, "string, string, string")                                                   \
  FACT(conversion, "string, string")                                                           \
  FACT(conv_date_par, "integer, integer, integer, integer, integer, integer, integer, string") \
  FACT(has_dic, "string")                                                                      \
  FACT(dic_case, "string, string")                                                             \
  FACT(ident, "string")                                                                        \
  FACT(inftype_objtype, "string, string")                                                      \
  FACT(imp_chk_double_flag, "")                                                                \
  FACT(imp_out_log_flag, "")                                                                   \
  FACT(imp_nonstop_flag, "")                                                                   \
  FACT(imp_sepflds_flag, "")                                                                   \
  FACT(imp_vsl_flag, "")                                                                       \
  FACT(imp_emplin_flag, "")                                                                    \
  FACT(imp_sepfilrec_flag, "")                                                                 \
  FACT(imp_addtxtsep_flag, "")                                                                 \
  FACT(imp_addtotxt, "string")                                                                 \
  FACT(imp_fldnst_val, "string")                                                               \
  FACT(imp_fldnstn_val, "string")                                                              \
  FACT(rep_fldnamsep_val, "string")                                                            \
  FACT(rep_rechead_val, "string, string")                                                      \
  FACT(rep_recsep_val, "string")                                                               \
  FACT(rep_showined_flag, "")                                                                  \
  FACT(db_format, "integer")                                                                   \
  FACT(skiplines, "integer")                                                                   \
  FACT(header, "string")                                                                       \
  FACT(header_type, "string, string")                                                          \
  FACT(header_action, "string, string")                                                        \
  FACT(header_cut, "string, integer")                                                          \
  FACT(footer, "string")                                                                       \
  FACT(listsep, "string")                                                                      \
  FACT(addfield, "string, string")                                                             \
  FACT(inp_format, "string")                                                                   \
  FACT(reject_color, "string")                                                                 \
  FACT(html_skip_empty_lines, "")                                                              \
  FACT(html_skip_spaces, "")                                                                   \
  FACT(exp_conv, "string")                                                                     \
  FACT(mf_action, "integer, string, string, string")                                           \
  FACT(link, "string, string, string, string")

// imp_cfg, owned by the import: "import.cfg", html_symb(entity, replacement),
// applied in table order.
FactDb& imp_cfg();
#define LUMDEN_IMP_CFG(FACT)        \
  FACT(html_symb, "string, string")

// field_syns, owned by the import: the field-name thesaurus, field_syn(name as
// written in import files, field).
FactDb& field_syns();
#define LUMDEN_FIELD_SYNS(FACT)     \
  FACT(field_syn, "string, string")

// conv_table, owned by the import: "conv.dic", the character table of the
// export. Its one kind, fact::wd(from, to), is the table's form that the
// conversion reads (runtime/char_conv.h); the first entry of a character counts.
FactDb& conv_table();

// vm_state, owned by the scripts: the virtual machine, vm_flag while it runs,
// stop_vm_flag when it is to stop.
FactDb& vm_state();
#define LUMDEN_VM_STATE(FACT) \
  FACT(vm_flag, "")           \
  FACT(stop_vm_flag, "")

// graph_state, owned by the functions: the graph window.
FactDb& graph_state();
#define LUMDEN_GRAPH_STATE(FACT)                  \
  FACT(gr_count, "integer, string, string, real") \
  FACT(scale, "real, real, real, real, integer")  \
  FACT(step, "string, real")                      \
  FACT(pnts, "integer, integer")


namespace fact {
LUMDEN_DIALOGUE_STATE(LUMDEN_FACT_KIND)
LUMDEN_APP_STATE(LUMDEN_FACT_KIND)
LUMDEN_SCREEN_CFG(LUMDEN_FACT_KIND)
LUMDEN_SEMANTICS(LUMDEN_FACT_KIND)
LUMDEN_SENTENCE_STATE(LUMDEN_FACT_KIND)
LUMDEN_REC_FORM(LUMDEN_FACT_KIND)
LUMDEN_TEMPLATES(LUMDEN_FACT_KIND)
LUMDEN_DB_SETTINGS(LUMDEN_FACT_KIND)
LUMDEN_IMP_CFG(LUMDEN_FACT_KIND)
LUMDEN_FIELD_SYNS(LUMDEN_FACT_KIND)
LUMDEN_VM_STATE(LUMDEN_FACT_KIND)
LUMDEN_GRAPH_STATE(LUMDEN_FACT_KIND)
}  // namespace fact

// The rectangle of the window facts: rct(left, top, right, bottom).
namespace alt {
LUMDEN_FIXED_NAME(rct)
}  // namespace alt

// Declares the closed types the shared tables use (rct, the rectangle, with
// the shared and sentence types); safe to call any number of times. The
// accessors above call it.
void declare_state_types();

// Empties every shared table: a fresh start, for tests and the transcript
// driver. Subsystems with private state of their own register a reset with
// on_reset_state, so one call gives a fresh program.
void reset_all_state();
void on_reset_state(void (*reset)());

// Empties every object of kept_until_reset, and nothing else: what they
// worked out of one knowledge base's terms is of no use for the next one's,
// and would hold those terms (and fill the caches' room) for the rest of
// the program. Closing the knowledge base calls it.
void clear_kept();
void on_clear_kept(void (*clear)());

// The one object of `T` that a subsystem keeps for the whole program (a
// cache of what it worked out), made at its first use and emptied by its
// clear() at every reset of the state and at every clear_kept().
template <class T>
T& kept_until_reset() {
  static T* kept = [] {
    on_reset_state([] { kept_until_reset<T>().clear(); });
    on_clear_kept([] { kept_until_reset<T>().clear(); });
    return new T;
  }();
  return *kept;
}

// Settings>Allow remote control (remote_ctl_flag of screen_cfg, off unless
// the user turned it on): the connected peer may change this side's talk
// settings and its sentences may reach files, records, the clock and sockets.
bool remote_control_allowed();
// A sentence that the peer sent is being run (the run in progress is routed
// to "inet", terms/dialogue_run.h).
// Such a run never asks this side's user anything about the peer's words.
bool peer_run();
// A sentence that the peer sent is being run and remote control is not
// allowed: every built-in function or command that
// does file I/O, opens a named record file, changes records, sets the clock
// or opens sockets refuses to act (it fails, after a message) while this holds.
bool peer_run_restricted();
// The seconds of silence after which the talk drops its peer: the line
// talk_idle_timeout(N) of screen_cfg, kDefaultTalkIdleTimeout without it;
// 0: never. A peer's run waits no longer than that either.
inline constexpr int kDefaultTalkIdleTimeout = 300;
int talk_idle_timeout();
// The check to call first: when peer_run_restricted() holds, writes
// "\nNot for the peer: Settings\\Allow remote control is off." and gives true
// (the caller then fails); otherwise gives false and writes nothing.
bool refuse_for_peer();

// The built-in functions a restricted peer run may not call at all (files,
// sockets, timers, and the note, ask and trace boxes): the function table
// refuses them itself, before any clause runs. The record, clock and goto functions refuse in their
// clauses, where they tell a harmless use (the record file in use, reading
// the clock) from one that is not.
bool refused_to_peer(std::string_view function);
// A restricted peer run may not store this (a rule, a chapter's or a
// compiled chain's sentence): it calls, anywhere inside, a function of
// refused_to_peer, a record, clock or goto function, or a goal held in a
// variable ("call" or "not" of a variable, a variable as a goal, a
// condition that is a variable alone, "... if @G."), which could be any of
// those when it runs. What the peer stores runs later from
// the local user's sentences, where the restriction of the peer's run no
// longer holds, and the knowledge base keeps no mark of who stored an
// entry (its files stay as they are); so it is checked as it is stored.
// When it holds, writes the refusal of refuse_for_peer and gives true.
bool refuse_to_store_for_peer(const Term& entry);

}  // namespace lumden
