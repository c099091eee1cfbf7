// The knowledge base "inf.kbo" built from chosen statements, damaged by the
// input's bytes, then opened and asked: every chain walked, questions
// proved over it with Indexing on or off. A damaged base is a run error,
// never a crash or a loop.
#include <cstdint>

#include "analyser/sentences.h"
#include "fuzz_dictionary.h"
#include "inference/env.h"
#include "inference/question.h"
#include "kb/kb_file.h"
#include "kb/store.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "shell/subsystems.h"
#include "terms/convert.h"

using namespace lumden;

namespace {

const char* const kStatements[] = {"John likes Mary.", "Mary likes books.", "John is a teacher.",
                                   "the cat sleeps.", "the dog barked at the postman."};
const char* const kQuestions[] = {"who likes Mary?", "does John like Mary?", "what does Mary like?",
                                  "who is a teacher?", "where does the cat sleep?"};

Term truth() { return t::f(alt::a, {t::s("true")}); }

struct Sentences {
  std::vector<Term> entries, questions;
};

const Sentences& sentences() {
  static const Sentences s = [] {
    Sentences out;
    for (const char* text : kStatements) {
      auto sent = read_sentence(text);
      fuzz::require(sent.has_value(), "a statement of the target does not read");
      auto head = terms::to_generic::sent_list(*sent);
      fuzz::require(head.has_value(), "a statement of the target has no stored form");
      out.entries.push_back(t::f(alt::c, {*head, truth()}));
    }
    for (const char* text : kQuestions) {
      auto q = read_sentence(text);
      fuzz::require(q.has_value(), "a question of the target does not read");
      out.questions.push_back(*q);
    }
    return out;
  }();
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    fuzz::start_quietly();
    install_subsystems();
    fuzz::open_shipped_dictionary();
    sentences();
    return true;
  }();
  (void)ready;
  const std::string file = fuzz::scratch_dir() + "inf.kbo";
  fuzz::FileInput in = fuzz::file_input(fuzz::as_text(data, size), 40);
  const bool indexed = size > 0 && (data[0] & 1);
  screen_cfg().clear(fact::indexing_flag);
  if (indexed) screen_cfg().add(fact::indexing_flag);
  fuzz::remove_db_file(file);
  try {
    kb::open_kb(DbSelector::kb, file, Place::in_file);
    // Each line stores the statement its length names, in the chain its first byte names.
    for (const std::string& line : in.lines) {
      const auto& e = sentences().entries;
      kb::insert_kb(1, line.empty() || line[0] % 2 ? "general" : "work1", e[line.size() % e.size()]);
    }
    kb::close_kb();
  } catch (const RunError&) {
  }
  extdb::discard(DbSelector::kb);
  fuzz::damage_file(file, in.damage);
  try {
    kb::open_kb1(DbSelector::kb, file, Place::in_file);
    for (const std::string& chain : extdb::chain_names(DbSelector::kb))
      extdb::chain_terms(DbSelector::kb, chain, kb::kbterm_type(), [](const Term&, Ref) { return kNext; });
    for (const Term& q : sentences().questions) {
      int answers = 0;
      inference::proc_unif(q, inference::new_env(), [&](const Term&) { return ++answers >= 100; });
      inference::prove_yes_no(q);
    }
  } catch (const RunError&) {
    // A damaged base says so.
  }
  extdb::discard(DbSelector::kb);
  return 0;
}
