#include "dictionary/dic_commands.h"
#include "terms/shared_state.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "dictionary/dic_types.h"
#include "dictionary/lookup.h"
#include "dictionary/morphology.h"
#include "dictionary/store.h"
#include "dictionary/word_state.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"
#include "runtime/ui_port.h"

namespace lumden {

namespace {

const char* const kTrees[] = {kNdic, kAndic1, kAndic2};
const std::vector<FileFilter> kDicFilter = {{"dic", "*.dic"}};

// A dictionary as a pair of database names of one place.
struct Pair {
  std::string parts, words;
  Place place = Place::in_file;
};

// The parts file beside a words file: its last three characters replaced by
// "prt". nullopt when the name is too short or already ends so (the two
// files would be one).
std::optional<std::string> parts_name_of(const std::string& words) {
  if (words.size() < 3) return std::nullopt;
  std::string parts = words.substr(0, words.size() - 3) + "prt";
  if (parts == words) return std::nullopt;
  return parts;
}

std::string canonical(const std::string& path) {
  std::error_code ec;
  auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(os_path(path), ec), ec);
  return ec ? path : p.string();
}

// The selector that has this file open, if any.
std::optional<DbSelector> open_under(const std::string& file) {
  const std::string want = canonical(file);
  for (int i = 0; i < 8; ++i) {
    const auto sel = static_cast<DbSelector>(i);
    auto src = extdb::db_source(sel);
    if (src && src->second == Place::in_file && canonical(src->first) == want) return sel;
  }
  return std::nullopt;
}

void close_quietly(DbSelector sel) {
  if (!extdb::is_open(sel)) return;
  try {
    extdb::close(sel);
  } catch (const RunError&) {
    // Nothing was written to it.
  }
}

// Closes the open dictionary's trees and databases; memory databases stay.
void let_go_of_dictionary() {
  for (const char* name : kTrees) {
    auto bt = get_bt_sel(DbSelector::tdba, name);
    if (!bt) continue;
    drop_bt_sel(DbSelector::tdba, name);
    if (!extdb::is_open(DbSelector::tdba)) continue;
    try {
      extdb::bt_close(DbSelector::tdba, *bt);
    } catch (const RunError&) {
      // Stale already.
    }
  }
  forget_dic_parts();
  close_quietly(DbSelector::cdba);
  close_quietly(DbSelector::tdba);
}

// Opens a pair as the dictionary, with its three trees registered.
void take_dictionary(const Pair& pair) {
  forget_dic_parts();
  try {
    extdb::open(DbSelector::cdba, pair.parts, pair.place);
    extdb::open(DbSelector::tdba, pair.words, pair.place);
    BtSelector sels[3];
    for (int i = 0; i < 3; ++i) sels[i] = extdb::bt_open(DbSelector::tdba, kTrees[i]);
    for (int i = 0; i < 3; ++i) put_bt_sel(DbSelector::tdba, kTrees[i], sels[i]);
  } catch (...) {
    let_go_of_dictionary();
    throw;
  }
}

// The dictionary in use, to come back to.
struct InUse {
  std::optional<Term> dic_dir;
  std::optional<Pair> pair;

  static InUse now() {
    InUse u;
    u.dic_dir = dialogue_state().first(fact::dic_dir);
    auto parts = extdb::db_source(DbSelector::cdba);
    auto words = extdb::db_source(DbSelector::tdba);
    if (parts && words && dic_is_open()) u.pair = Pair{parts->first, words->first, words->second};
    return u;
  }

  void restore() const {
    dialogue_state().clear(fact::dic_dir);
    if (dic_dir) dialogue_state().assertz(*dic_dir);
    if (!pair) return;
    try {
      take_dictionary(*pair);
    } catch (const RunError&) {
      // Gone as well: the program goes on without a dictionary.
    }
  }
};

// The chosen pair opened under the spare selectors while it is checked and
// copied; closed again with the object.
class Candidate {
 public:
  static constexpr DbSelector kParts = DbSelector::tempdba;
  static constexpr DbSelector kWords = DbSelector::tmp;

  ~Candidate() {
    if (!opened_) return;
    close_quietly(kParts);
    close_quietly(kWords);
  }

  // Opens the pair and checks that it is a dictionary: the words file has
  // the three trees, and the part of its first word is in the parts file.
  bool open(const Pair& pair) {
    if (extdb::is_open(kParts) || extdb::is_open(kWords)) return false;  // busy: not ours to close
    opened_ = true;
    extdb::open(kParts, pair.parts, Place::in_file);
    extdb::open(kWords, pair.words, Place::in_file);
    const std::vector<std::string> trees = extdb::bt_names(kWords);
    for (const char* name : kTrees)
      if (std::find(trees.begin(), trees.end(), name) == trees.end()) return false;
    BtSelector ndic = extdb::bt_open(kWords, kNdic);
    auto first = extdb::key_first(kWords, ndic);
    extdb::bt_close(kWords, ndic);
    if (first) extdb::ref_term(kParts, *first, part_type());  // RunError when the files do not belong together
    return true;
  }

  // Only read from: nothing is lost when closing reports an error.
  void close() {
    opened_ = false;
    close_quietly(kParts);
    close_quietly(kWords);
  }

 private:
  bool opened_ = false;
};

enum class Outcome { done, cancelled, failed };

constexpr const char* kStaged = ".loading";

// Writes the candidate to the staged names of the targets, closes it, and
// then replaces the dictionary in use by the targets: `commit` moves the
// staged copies to the targets. When a step after the current dictionary
// was let go fails, that dictionary is taken up again.
template <class Commit, class Drop>
Outcome replace_dictionary(Candidate& candidate, const Pair& staged, const Pair& target, const Term& new_dic_dir,
                           Commit commit, Drop drop_staged) {
  try {
    extdb::copy(Candidate::kParts, staged.parts, staged.place);
    extdb::copy(Candidate::kWords, staged.words, staged.place);
    candidate.close();
  } catch (const RunError&) {
    drop_staged();
    return Outcome::failed;
  }

  const InUse previous = InUse::now();
  const DicDir previous_dir = get_dic_dir();
  let_go_of_dictionary();
  try {
    commit();
    dialogue_state().replace_all(new_dic_dir);
    take_dictionary(target);
    dic_words_saved();  // the words of the dictionary left are its own concern
  } catch (const RunError&) {
    drop_staged();
    let_go_of_dictionary();
    previous.restore();
    return Outcome::failed;
  }
  // As closing the dictionary does: memory copies of the place it had are dropped.
  if (target.place == Place::in_file) delete_dic(previous_dir.place);
  return Outcome::done;
}

// The work place File: copies under a file name that the user chooses.
Outcome load_into_files(Candidate& candidate) {
  const std::string chosen = ui().open_file_name("Temporary file", kDicFilter, get_dic_dir().dir);
  if (chosen.empty()) return Outcome::cancelled;
  auto parts = parts_name_of(chosen);
  if (!parts) return Outcome::failed;
  const Pair target{*parts, chosen, Place::in_file};
  // A target may be open only as the dictionary in use or as the candidate,
  // both of which are closed before it is replaced.
  for (const std::string& file : {target.parts, target.words}) {
    auto sel = open_under(file);
    if (sel && *sel != DbSelector::cdba && *sel != DbSelector::tdba && *sel != Candidate::kParts &&
        *sel != Candidate::kWords)
      return Outcome::failed;
  }
  const Pair staged{target.parts + kStaged, target.words + kStaged, Place::in_file};
  auto drop = [&] {
    delete_file(staged.parts);
    delete_file(staged.words);
  };
  auto commit = [&] {
    for (const auto& [from, to] : {std::pair{staged.parts, target.parts}, std::pair{staged.words, target.words}}) {
      delete_file(to + "-journal");  // belongs to the file being replaced
      if (!rename_file(from, to)) throw RunError(err::kFileWrite, to);
    }
  };
  const Outcome outcome = replace_dictionary(
      candidate, staged, target, t::f(fact::dic_dir, {t::s(dir_of(chosen)), place_term(Place::in_file)}), commit, drop);
  if (outcome == Outcome::done) set_dic_file_in_use(chosen);
  return outcome;
}

// The work place Memory: the memory databases "fdic.prt" and "fdic.dic",
// copies of the chosen file.
Outcome load_into_memory(Candidate& candidate, const std::string& chosen) {
  const Pair target{kPartsFile, kWordsFile, Place::in_memory};
  const Pair staged{target.parts + kStaged, target.words + kStaged, Place::in_memory};
  auto drop = [&] {
    for (const std::string& name : {staged.parts, staged.words}) {
      try {
        extdb::delete_db(name, Place::in_memory);
      } catch (const RunError&) {
      }
    }
  };
  auto commit = [&] {
    for (const auto& [sel, from, to] : {std::tuple{DbSelector::cdba, staged.parts, target.parts},
                                         std::tuple{DbSelector::tdba, staged.words, target.words}}) {
      extdb::open(sel, from, Place::in_memory);
      extdb::copy(sel, to, Place::in_memory);
      extdb::close(sel);
      extdb::delete_db(from, Place::in_memory);
    }
  };
  const Outcome outcome = replace_dictionary(
      candidate, staged, target, t::f(fact::dic_dir, {t::s(""), place_term(Place::in_memory)}), commit, drop);
  if (outcome == Outcome::done) set_dic_file_in_use(chosen);
  return outcome;
}

// The new pair taken into the work place of the choice: 1 File, 2 Memory.
Outcome load_dic(int choice, Candidate& candidate, const std::string& chosen) {
  switch (choice) {
    case 1: return load_into_files(candidate);
    case 2: return load_into_memory(candidate, chosen);
    default: return Outcome::cancelled;
  }
}

Outcome load_chosen(const std::string& chosen) {
  auto parts = parts_name_of(chosen);
  if (!parts) return Outcome::failed;
  Candidate candidate;
  try {
    if (!candidate.open(Pair{*parts, chosen, Place::in_file})) return Outcome::failed;
  } catch (const RunError&) {
    return Outcome::failed;
  }
  auto place = ui().select_from_list("Work place", {"File", "Memory"}, 0);
  return load_dic(place ? place->index + 1 : 0, candidate, chosen);
}

}  // namespace

bool misc(int n) {
  switch (n) {
    case 1:
      show_forms();
      return true;
    case 2: return show_directories();
    case 3: return true;  // no menu item gives it
    case 4: return load_dictionary();
    case 5: return save_dictionary();
    case 6: return change_work_dir();
    default: return false;
  }
}

void show_forms() {
  for (;;) {
    auto word = ui().ask_string("", "Input word or empty string to exit: ", "");
    if (!word) continue;
    get_all_parts(*word);
    show_forms1();
    if (word->empty()) return;
  }
}

void get_all_parts(const std::string& word) {
  FactDb& s = sentence_state();
  s.clear(fact::tw);
  ddic(word, [&](const Reading& r) {
    if (!s.exists(t::f(fact::tw, {t::any(), t::s(r.base), r.part, t::any()})))
      s.assertz(t::f(fact::tw, {t::s(word), t::s(r.base), r.part, t::i(r.form)}));
    return kNext;
  });
}

void show_forms1() {
  for (const Term& tw : sentence_state().all(fact::tw)) {
    const std::string& base = tw.arg(1).as_str();
    const Term& part = tw.arg(2);
    std::string text = "\n\n" + base + "  " + term_text(part);
    check_forms(base, part, [&](int number, const std::string& form) {
      if (auto line = form_line(part, number, form, base)) text += "\n" + *line;
      return kNext;
    });
    out(text);
  }
}

bool show_directories() {
  auto work = app_state().first(fact::work_dir);
  if (!work) return false;
  out("\n Work:           " + work->arg(0).as_str());
  auto dic = dialogue_state().first(fact::dic_dir);
  if (!dic) return false;
  out("\n Dictionary:     " + place_dir(dic->arg(0).as_str(), place_of(dic->arg(1))));
  auto kb = dialogue_state().first(fact::kb_name);
  if (!kb) return false;
  out("\n Knowledge base: " + place_dir(kb->arg(1).as_str(), place_of(kb->arg(2))));
  return true;
}

bool load_dictionary() {
  const std::string chosen = ui().open_file_name("", kDicFilter, "");
  const Outcome outcome = chosen.empty() ? Outcome::failed : load_chosen(chosen);
  if (outcome == Outcome::failed) ui().note("", kCantLoadDictionary);
  return true;
}

bool save_dictionary() {
  const std::string chosen = ui().save_file_name("Target directory and file", kDicFilter, "");
  if (chosen.empty()) return false;
  save_dictionary_to(chosen);
  return true;
}

void save_dictionary_to(const std::string& chosen) {
  auto parts = parts_name_of(chosen);
  if (!parts) throw RunError(err::kDbOpen, "the dictionary needs a file name that does not end in prt: " + chosen);

  struct Target {
    DbSelector sel;
    std::string file;
    bool own = false;  // the open database's own file: up to date once flushed
  };
  Target targets[] = {{DbSelector::cdba, *parts}, {DbSelector::tdba, chosen}};
  for (Target& t : targets) {
    if (!extdb::is_open(t.sel)) throw RunError(err::kDbNotOpen, "no dictionary is open");
    auto holder = open_under(t.file);
    if (holder && *holder != t.sel) throw RunError(err::kDbOpen, "cannot replace " + t.file + ": it is open");
    t.own = holder.has_value();
  }

  const std::string kSaving = ".saving";
  auto drop = [&] {
    for (const Target& t : targets)
      if (!t.own) delete_file(t.file + kSaving);
  };
  try {
    for (const Target& t : targets) {
      if (t.own)
        extdb::flush(t.sel);
      else
        extdb::copy(t.sel, t.file + kSaving, Place::in_file);
    }
  } catch (...) {
    drop();
    throw;
  }
  for (const Target& t : targets) {
    if (t.own) continue;
    delete_file(t.file + "-journal");  // belongs to the file being replaced
    if (!rename_file(t.file + kSaving, t.file)) {
      drop();
      throw RunError(err::kFileWrite, t.file);
    }
  }
  set_dic_file_in_use(chosen);
  dic_words_saved();
}

void offer_dictionary_save() {
  if (!dic_unsaved_words()) return;
  if (!ui().yes_no("Dictionary", "Save the words added to the dictionary?")) return;
  const std::string in_use = dic_file_in_use();
  if (!in_use.empty()) {
    try {
      save_dictionary_to(in_use);
      out("\nThe added words were saved in the dictionary " + in_use + ".");
      return;
    } catch (const RunError& e) {
      // Not lost without a word: the user may keep them elsewhere.
      ui().error("Dictionary", "The added words cannot be saved in " + in_use + ": " +
                                   (e.detail().empty() ? std::string(e.what()) : e.detail()) +
                                   "\nChoose another file for the dictionary.");
    }
  }
  save_dictionary();
}

bool change_work_dir() {
  const std::string chosen = ui().open_file_name("Choose any file", {{"*.*", "*.*"}}, get_work_dir());
  if (chosen.empty()) return false;
  app_state().replace_all(t::f(fact::work_dir, {t::s(dir_of(chosen))}));
  return true;
}

}  // namespace lumden
