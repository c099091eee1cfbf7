// A small stand-in for the dialogue driver, the reaction dispatcher and the
// chain runner, enough to run scripts of hand-made sentences through the
// scripts' handlers: the notebook text is a list of sentences, each ten
// characters long, and a chain is a chain of the test's knowledge base.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kb/kb_file.h"
#include "kb/store.h"
#include "runtime/extdb.h"
#include "runtime/format.h"
#include "runtime/term_text.h"
#include "runtime/text.h"
#include "runtime/ui_port.h"
#include "scripts/blocks.h"
#include "scripts/chapters.h"
#include "scripts/compile.h"
#include "scripts/cycles.h"
#include "scripts/headers.h"
#include "scripts/if_blocks.h"
#include "scripts/modes.h"
#include "scripts/subroutines.h"
#include "scripts/variables.h"
#include "support/fresh_state.h"
#include "support/scripted_ui.h"
#include "terms/convert.h"
#include "terms/shared_state.h"

namespace lumden::scripts::testing {

// ---- sentences --------------------------------------------------------------

inline Term one(const Term& element) {
  // A list of one member. Both layers are needed wherever the builders below put a noun phrase or
  // a verb phrase, so they all go through here.
  return t::f(alt::ml, {t::i(0), t::f(alt::ll, {t::s(""), element, t::f(alt::n)})});
}
inline Term np(const Term& noun) { return t::f(alt::n, {one(t::f(alt::n, {t::f(alt::n), noun, t::f(alt::n)}))}); }
// A quoted text standing alone: a string clause.
inline Term str(const std::string& text) {
  // The name sits inside a noun phrase as a bare s(text), not as a word or a p(...). The middle
  // argument stays an empty n because there is no predicate. The outer shape is still an s of
  // three arguments ending in s("n"), so a str standing alone as a sentence would meet react's
  // test for a statement.
  return t::f(alt::s, {t::f(alt::s, {np(t::f(alt::s, {t::s(text)}))}), t::f(alt::n), t::f(alt::s, {t::s("n")})});
}
inline Term word(const std::string& w, const std::string& base, const char* part, int form) {
  // The form number goes in twice, inside the part of speech and as the last argument; a builder
  // that changes one must change the other.
  return t::f(alt::w, {t::s(w), t::s(base), t::f(part, {t::l({t::i(form)})}), t::i(form)});
}
// "Subject is a Object.", a statement (or another type).
inline Term is_a(const std::string& subject, const std::string& object, Term type = t::f(alt::s, {t::s("n")})) {
  // The object is an ordinary word with form 1, while the subject below is a p(...) holding a list
  // of strings. A type other than an s of one argument, such as a question, makes react answer "no
  // reaction" instead of storing the sentence.
  Term d = t::f(alt::d, {np(word(object, object, "n", 1))});
  Term vp = t::f(alt::vp, {word("is", "be", "v", 5), d, t::f(alt::n), t::f(alt::n), t::f(alt::n)});
  return t::f(alt::s, {t::f(alt::s, {np(t::f(alt::p, {t::l({t::s(subject)})}))}),
                       t::f(alt::p, {t::f(alt::vp, {one(vp)})}), std::move(type)});
}
inline Term compound(Terms clauses) { return t::f(alt::b, {t::l(std::move(clauses))}); }
inline Term comm(const std::string& name, Term arg) { return t::f(alt::comm, {t::s(name), std::move(arg)}); }
inline Term comm1(const std::string& name, std::vector<std::string> strings) {
  Terms tokens;
  // Each string becomes a token of its own, so comm1("block", {"subroutine", "down"}) carries two
  // tokens. The command cases below read the first token's text through arg(0).
  for (auto& s : strings) tokens.push_back(t::f(alt::s, {t::s(s)}));
  return t::f(alt::comm1, {t::s(name), t::l(std::move(tokens))});
}
// A formula clause: V op N, as "@I < 4".
inline Term formula(const std::string& op, const std::string& var, int n) {
  return t::f(alt::l, {t::f(alt::c, {t::s(op), t::l({t::f(alt::v, {t::s(var)}), t::f(alt::i, {t::i(n)})})})});
}
inline Term assign(const std::string& var, Term expr) {
  // The target is an s(...) and not a v(...) as in formula and plus; command takes the name from
  // it with args[0].arg(0). The expression is passed on unevaluated.
  return t::f(alt::comm2, {t::s(":="), t::l({t::f(alt::s, {t::s(var)}), std::move(expr)})});
}
inline Term plus(const std::string& var, int n) {
  // There is no builder for subtraction: counting down is written plus("@N", -1).
  return t::f(alt::c, {t::s("+"), t::l({t::f(alt::v, {t::s(var)}), t::f(alt::i, {t::i(n)})})});
}
// A sentence the stand-in dispatcher logs: the label and the values of the
// named variables.
inline Term mark(const std::string& label, std::vector<std::string> vars = {}) {
  // The label must stay first: react reads element 0 as the label and looks up the elements from 1
  // on as variables.
  Terms args{t::f(alt::s, {t::s(label)})};
  for (auto& v : vars) args.push_back(t::f(alt::v, {t::s(v)}));
  return t::f(alt::fun, {t::s("mark"), t::l(std::move(args))});
}
inline Term cycle(const std::string& var, const std::string& init, const std::string& step, Terms condition) {
  // The four texts have fixed places, and the condition's clauses follow them in the same flat
  // list.
  Terms c{str("cycle"), str(var), str(init), str(step)};
  for (auto& x : condition) c.push_back(x);
  return comm("start block", compound(std::move(c)));
}
inline Term end_cycle(const std::string& var) { return comm("end block", compound({str("cycle"), str(var)})); }
inline Term if_block(Terms condition) {
  Terms c{str("if")};
  for (auto& x : condition) c.push_back(x);
  return comm("start block", compound(std::move(c)));
}
// The clause is handed over bare here, while end_cycle wraps its two clauses in a compound.
inline Term end_if() { return comm("end block", str("if")); }
inline Term call(const std::string& name) { return comm1("call", {name}); }
inline Term sub(const std::string& name) { return comm1("block", {"subroutine", name}); }
inline Term end_sub(const std::string& name) { return comm1("end block", {"subroutine", name}); }

// ---- the fixture --------------------------------------------------------------

class ScriptTest : public lumden::testing::FreshState {
 protected:
  // run_text divides the position by this to find the sentence and adds it to go on. react also
  // gets a text of this length, so a call is told that its sentence is 10 characters long.
  static constexpr int kLength = 10;

  void SetUp() override {
    FreshState::SetUp();
    set_ui(&ui_);
    screen_cfg().clear(fact::indexing_flag);
    kb::open_kb(DbSelector::kb, cwd() + "script.kbo", Place::in_file);
  }

  FactDb& ds() { return dialogue_state(); }
  bool has(const Term& fact) { return ds().exists(fact); }
  // Facts are joined by single blanks in the order the store lists them; no facts give an empty
  // string, which tests use to check that nothing is left behind.
  std::string facts(const FactKind& kind) {
    std::string s;
    for (const Term& f : ds().all(kind)) s += (s.empty() ? "" : " ") + term_text(f);
    return s;
  }

  // The cases of the dispatcher that scripts need, in their order.
  void react(int blanks, const std::string& text, const Term& sent) {
    // Must come first. While a handler is looking for a later place, such as a subroutine's
    // header, the sentences in between are used up here. If they were carried out, the mark "stop"
    // in front of a subroutine would end the run before its header was reached.
    if (taken_by_mode(sent)) return;
    if (command(blanks, text, sent)) return;
    if (sent.is(alt::s, 3) && sent.arg(2).is(alt::s, 1)) {
      // The sentence must be one that to_generic can convert, since the result is dereferenced
      // unchecked. It goes into the chain "general" as a clause with the body "true".
      kb::insert_kb(1, "general", t::f(alt::c, {*terms::to_generic::sent_list(sent), t::f(alt::a, {t::s("true")})}));
      log_.push_back("accepted");
      return;
    }
    if (sent.is(alt::fun, 2) && sent.arg(0).as_str() == "mark") {
      std::string line = sent.arg(1).elements()[0].arg(0).as_str();
      for (std::size_t k = 1; k < sent.arg(1).elements().size(); ++k) {
        const std::string name = sent.arg(1).elements()[k].arg(0).as_str();
        line += " " + value_of(name);
      }
      log_.push_back(line);
      // The comparison is made after the values are appended, so only a mark without variables
      // stops the run. Both flags are set because run_chain watches chains_stopped and run_text
      // watches halted.
      if (line == "stop") {
        run_.chains_stopped = true;
        run_.halted = true;
      }
      return;
    }
    // Reached also when a handler in command returned false. Ending both kinds of run keeps a
    // script from going on past a sentence that failed.
    log_.push_back("no reaction");
    run_.chains_stopped = true;
    run_.halted = true;
  }

  // Returns what the chosen handler returns. False covers both a sentence that is no command and a
  // command its handler turned down; react then tries its remaining cases and usually ends at "no
  // reaction".
  bool command(int blanks, const std::string& text, const Term& sent) {
    auto name = [&](std::string_view n) { return sent.arg(0).is_str() && sent.arg(0).as_str() == n; };
    if (sent.is(alt::comm1, 2)) {
      const Terms& tokens = sent.arg(1).elements();
      if (name("call") && !tokens.empty() && tokens[0].is(alt::s, 1))
        return exe_call(run_, static_cast<int>(text.size()) + blanks, text::to_lower(tokens[0].arg(0).as_str()));
      if (name("variables") && !tokens.empty() && tokens[0].is(alt::s, 1))
        return put_proc_vars(get_block_flag(), tokens[0].arg(0).as_str(),
                               t::l(Terms(tokens.begin() + 1, tokens.end())));
      if (name("block")) return exe_block1(run_, sent.arg(1));
      if (name("end block")) return exe_end_block1(run_, sent.arg(1));
    }
    if (sent.is(alt::comm2, 2) && name(":=")) {
      const Terms& args = sent.arg(1).elements();
      return sel_assign(run_, args[0].arg(0).as_str(), args[1]);
    }
    if (sent.is(alt::comm, 2) && name("start block")) return exe_block(run_, sent.arg(1));
    if (sent.is(alt::comm, 2) && name("end block")) return exe_end_block(run_, sent.arg(1));
    return false;
  }

  std::string value_of(const std::string& name) {
    // Variables of the blocks that have a block_flag fact are looked at first, in the order of
    // those facts, and the first match wins. Only then comes the variable kept outside them. A
    // name found nowhere is returned as it is, so it shows up in the log.
    for (const Term& f : ds().all(fact::block_flag)) {
      auto v = ds().first(t::f(fact::proc_var, {f.arg(0), t::s(name), t::any()}));
      if (v) return term_text(v->arg(2));
    }
    auto v = ds().first(t::f(fact::proc_var, {t::s(""), t::s(name), t::any()}));
    return v ? term_text(v->arg(2)) : name;
  }

  // The notebook: sentence k stands at offset k * kLength.
  void run_text(const std::vector<Term>& sents, int most = 1000) {
    // Only the run is reset. Facts in the dialogue state, such as a known sub_pos, outlive it, and
    // a second run_text in the same test sees them.
    run_ = DialogueRun{};
    for (int steps = 0; steps < most && !run_.halted; ++steps) {
      // Position 60 gives sentence 6. A position past the last sentence ends the run quietly,
      // without setting halted. The limit `most` stops scripts that would loop for ever.
      const int k = run_.pos / kLength;
      if (k < 0 || k >= static_cast<int>(sents.size())) return;
      react(0, std::string(kLength, 'x'), sents[k]);
      // A handler that jumped has already set the position; adding kLength as well would miss the
      // sentence it jumped to.
      if (run_.jumped)
        run_.jumped = false;
      else
        run_.pos += kLength;
    }
  }

  void store_chain(const std::string& chain, const std::vector<Term>& sents) {
    for (const Term& s : sents) kb::insert_kb1(0, chain, s);
  }

  // The runner's loop over a chain, with its position facts and the run's marks.
  void run_chain(const std::string& chain, int most = 1000) {
    // Unlike run_text this keeps the rest of run_, clearing only the marks that would steer or end
    // the loop.
    run_.chains_stopped = false;
    run_.chain_jumped = false;
    // Put in front, so that first() finds this run's fact ahead of an older one; the two retracts
    // at the end take away the front facts again.
    ds().asserta(t::f(fact::cur_chain, {t::s(chain)}));
    ds().asserta(t::f(fact::run_chain_flag));
    run_.chain_begins = true;
    for (int steps = 0; steps < most; ++steps) {
      if (run_.chains_stopped) {
        // A stop leaves the position fact standing, so it is removed here. The step to the next
        // entry has already retracted it when a chain simply runs out.
        if (auto f = ds().first(fact::cpos)) ds().retract(*f);
        break;
      }
      auto first = ds().first(fact::cur_chain);
      // The name is taken from the fact and not from the parameter, so a handler that changes
      // cur_chain decides which chain begins.
      std::string name = first ? first->arg(0).as_str() : chain;
      std::optional<Ref> ref;
      if (run_.chain_begins) {
        run_.chain_begins = false;
        ref = extdb::chain_first(DbSelector::kb, name);
        if (!ref) break;
        ds().asserta(t::f(fact::cpos, {Term::ref(*ref)}));
      } else if (run_.chain_jumped) {
        // After a jump cpos already names the entry to run, so that entry itself is taken and not
        // the one after it.
        run_.chain_jumped = false;
        auto f = ds().first(fact::cpos);
        if (!f) break;
        ref = f->arg(0).as_ref();
      } else {
        auto f = ds().first(fact::cpos);
        if (!f) break;
        ds().retract(*f);
        ref = extdb::chain_next(DbSelector::kb, f->arg(0).as_ref());
        if (!ref) break;
        ds().asserta(t::f(fact::cpos, {Term::ref(*ref)}));
      }
      Term entry = extdb::ref_term(DbSelector::kb, *ref, kb::kbterm_type());
      // Only entries of the form s(sentence) are carried out; others, such as stored clauses, are
      // stepped over.
      if (entry.is(alt::s, 1)) react(0, "", entry.arg(0));
    }
    if (auto f = ds().first(fact::cur_chain)) ds().retract(*f);
    if (auto f = ds().first(fact::run_chain_flag)) ds().retract(*f);
  }

  std::string log() {
    std::string s;
    for (auto& l : log_) s += (s.empty() ? "" : " | ") + l;
    return s;
  }

  lumden::testing::ScriptedUi ui_;
  std::vector<std::string> log_;
  DialogueRun run_;  // the dialogue run the scripts run in
};

}  // namespace lumden::scripts::testing
