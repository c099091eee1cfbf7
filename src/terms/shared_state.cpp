#include "terms/shared_state.h"

#include "runtime/bt_registry.h"

#include <vector>

#include "runtime/output.h"
#include "runtime/types.h"
#include "terms/sentence_types.h"
#include "terms/shared_types.h"

namespace lumden {

void declare_state_types() {
  static const bool declared = [] {
    declare_shared_types();
    terms::declare_sentence_types();
    declare_types("rct = rct(integer, integer, integer, integer)");
    return true;
  }();
  (void)declared;
}

FactDb& dialogue_state() {
  static FactDb* db = [] {
    declare_state_types();
    return new FactDb("dialogue_state", R"(
      pos(integer)
      err_pos(integer)
      edit_flag
      stop_flag
      pause_flag
      break_flag
      trace_flag
      beep_flag
      object_flag
      tell_flag
      run_chain_flag
      not_shift_pos_flag
      noexit_flag
      wait_flag1
      wait_click_flag
      dlg_continue_flag(integer)
      stream_type(symbol)
      add_flag
      talk_to(string)
      inet_protocol(string)
      kb_name(db_selector, string, place)
      dic_dir(string, place)
      formflag
      cycle_pos(string, integer)
      end_cycle_pos(string, integer)
      block_flag(string)
      if_flag(string)
      call_flag(string)
      end_cycle_flag(string)
      end_if_flag(string)
      sub_pos(string, integer)
      condrep_flag
      write_q_flag
      modal_do_flag
      proc_var(string, string, sterm)
      answer_flag
      find_solu_flag
      unify_tense_flag
      flag(integer, integer)
      kb_section(symbol)
      work_chain(symbol, string)
      ind_name(integer, string)
      probl_id0(string, string)
      probl_id(string, string)
      curr_ind_ptr(integer, string, string, ref)
      curr_ptr_pres(integer, integer)
      curr_key_del_flag
      bcktrck_ch_ptr1(integer)
      bcktrck_ch_ptr(ref)
      chapt_w(string, integer)
      cpos(ref)
      first_cpos
      not_shift_cpos_flag
      cycle_cpos(string, ref)
      end_cycle_cpos(string, ref)
      sub_cpos(string, string, ref)
      ret_sub_pos(string, integer)
      ret_sub_cpos(string, ref)
      cur_chain(string)
      block_flag1(string, string)
      next_cycle_flag
      bkgr_flag(string, string)
      probl_flag
      pr_sp(string)
      remem_forec_flag
      conscience_flag
      got_consc_flag
      modell_flag
      wait_t(integer)
      wait_flag
      mark_head_flag
      write_to(string)
    )");
  }();
  return *db;
}

FactDb& app_state() {
  static FactDb* db = [] {
    declare_state_types();
    return new FactDb("app_state", R"(
      work_dir(string)
      exe_dir(string)
      tmp_str1(string)
      tmp_str2(string)
      txt_flag(integer)
      comm_flag(integer)
      commdlg_flag(integer)
      obj_flag(integer)
      edwin_flag(symbol)
      edwin_type(integer, symbol)
      edit_fname(integer, string)
      curr_field(string)
      prev_cursor(integer, integer)
      w_mode(symbol)
      current_ref(ref)
      prev_search_ref(ref)
      prev_ref(ref)
      next_ref(ref)
      del_flag
      end_flag
      search_dir(symbol)
      template_flag
      obj_n(integer)
      counter(real)
      repflag_b(integer)
      tmp_str(string)
      db_name(string)
      tmp_dir(string)
    )");
  }();
  return *db;
}

FactDb& screen_cfg() {
  static FactDb* db = [] {
    declare_state_types();
    return new FactDb("screen_cfg", R"(
      commrect(symbol, integer, rct)
      rect(symbol, integer, rct)
      remember_win_flag
      srv1_flag
      simpl_start(string)
      indexing_flag
      interr_flag
      remote_ctl_flag
    )");
  }();
  return *db;
}

FactDb& semantics() {
  static FactDb* db = [] {
    declare_state_types();
    return new FactDb("semantics", R"(
      is0(string, string)
      is(sterm, sterm)
      eq0(string, string)
      eq(sterm, sterm)
      means(string, string)
    )");
  }();
  return *db;
}

FactDb& sentence_state() {
  static FactDb* db = [] {
    declare_state_types();
    return new FactDb("sentence_state", R"(
      tw(string, string, part, integer)
      w_an(string, integer, string)
    )");
  }();
  return *db;
}

namespace {

// The tables whose kinds their owners add as they are built.
[[maybe_unused]] FactDb& owned_later(const char* name) {
  declare_state_types();
  return *new FactDb(name, "");
}

std::vector<void (*)()>& resets() {
  static auto* r = new std::vector<void (*)()>;
  return *r;
}

}  // namespace

FactDb& rec_form() {
  static FactDb* db = [] {
    declare_state_types();
    return new FactDb("rec_form", R"(
      type(string)
      prevtype(string)
      mark(string)
      value(string, string)
      tmptxt(string)
      obj(binary)
    )");
  }();
  return *db;
}

FactDb& templates() {
  static FactDb* db = [] {
    declare_state_types();
    return new FactDb("templates", R"(
      r_template(tmpl)
      template(tmpl)
    )");
  }();
  return *db;
}

// The kinds in their declaration order, which is also the order in which the
// settings file is written.
FactDb& db_settings() {
  static FactDb* db = [] {
    declare_state_types();
    return new FactDb("db_settings", R"(
      repfield(string)
      repfld1(string, string)
      repfld2(string, string, string)
      impfield(string)
      skipfield(string)
      cutfield(string)
      multifield(integer, string)
      mf(integer, string, string)
      prop_type(string, string)
      comparison(string, string, string)
      conversion(string, string)
      conv_date_par(integer, integer, integer, integer, integer, integer, integer, string)
      has_dic(string)
      dic_case(string, string)
      ident(string)
      inftype_objtype(string, string)
      imp_chk_double_flag
      imp_out_log_flag
      imp_nonstop_flag
      imp_sepflds_flag
      imp_vsl_flag
      imp_emplin_flag
      imp_sepfilrec_flag
      imp_addtxtsep_flag
      imp_addtotxt(string)
      imp_fldnst_val(string)
      imp_fldnstn_val(string)
      rep_fldnamsep_val(string)
      rep_rechead_val(string, string)
      rep_recsep_val(string)
      rep_showined_flag
      db_format(integer)
      skiplines(integer)
      header(string)
      header_type(string, string)
      header_action(string, string)
      header_cut(string, integer)
      footer(string)
      listsep(string)
      addfield(string, string)
      inp_format(string)
      reject_color(string)
      html_skip_empty_lines
      html_skip_spaces
      exp_conv(string)
      mf_action(integer, string, string, string)
      link(string, string, string, string)
    )");
  }();
  return *db;
}
// "import.cfg": html_symb(entity, replacement), applied in table order.
FactDb& imp_cfg() {
  static FactDb* db = [] {
    declare_state_types();
    return new FactDb("imp_cfg", "html_symb(string, string)");
  }();
  return *db;
}

// The field-name thesaurus: field_syn(name as written in import files, field).
FactDb& field_syns() {
  static FactDb* db = [] {
    declare_state_types();
    return new FactDb("field_syns", "field_syn(string, string)");
  }();
  return *db;
}

// "conv.dic": wd(from, to), the first entry of a character counts.
FactDb& conv_table() {
  static FactDb* db = [] {
    declare_state_types();
    return new FactDb("conv_table", "wd(char, char)");
  }();
  return *db;
}
// The virtual machine: vm_flag while it runs, stop_vm_flag when it is to stop.
FactDb& vm_state() {
  static FactDb* db = [] {
    declare_state_types();
    return new FactDb("vm_state", R"(
      vm_flag
      stop_vm_flag
    )");
  }();
  return *db;
}
FactDb& graph_state() {
  static FactDb* db = [] {
    declare_state_types();
    return new FactDb("graph_state", R"(
      gr_count(integer, string, string, real)
      scale(real, real, real, real, integer)
      step(string, real)
      pnts(integer, integer)
    )");
  }();
  return *db;
}

void on_reset_state(void (*reset)()) {
  for (auto r : resets())
    if (r == reset) return;
  resets().push_back(reset);
}

void reset_all_state() {
  for (FactDb* db : {&dialogue_state(), &app_state(), &screen_cfg(), &semantics(), &sentence_state(), &rec_form(),
                     &templates(), &db_settings(), &imp_cfg(), &field_syns(), &conv_table(), &vm_state(),
                     &graph_state()})
    db->clear_all();
  clear_bt_registry();  // a fresh program has no tree open
  for (auto r : resets()) r();
}

bool remote_control_allowed() { return screen_cfg().exists("remote_ctl_flag"); }

bool peer_run_restricted() {
  return dialogue_state().exists(t::f("stream_type", {t::s("inet")})) && !remote_control_allowed();
}

bool refuse_for_peer() {
  if (!peer_run_restricted()) return false;
  out("\nNot for the peer: Settings\\Allow remote control is off.");
  return true;
}

}  // namespace lumden
