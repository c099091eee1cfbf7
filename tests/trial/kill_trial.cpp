// The kill trial: the program is killed (SIGKILL) at random moments while it
// stores statements, adds records and imports, and after every kill the
// files are opened again and checked: nothing the user was told was stored
// is missing, and nothing stored is half done (a statement without its
// word-index keys, a record without its index keys, an index key of a
// record that is not there).
//
//   kill_trial [--kills N] [--seed S] [--work statements|records|records3|import]
//
// runs N kills (3 by default) of each kind of work, or of the one named, in
// a fresh directory, and prints one line per kind; it fails on the first
// check that does not hold. A worker is this program again, started with
// --worker KIND DIR: it does its work for ever and appends a line to
// "told.log" each time the user is told that something is stored.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "analyser/sentences.h"
#include "import/import.h"
#include "kb/entries.h"
#include "kb/index.h"
#include "kb/kb_file.h"
#include "reactions/reaction.h"
#include "records/record_file.h"
#include "records/record_state.h"
#include "records/storage.h"
#include "runtime/errors.h"
#include "runtime/extdb.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"
#include "shell/menu.h"
#include "shell/startup.h"
#include "shell/subsystems.h"
#include "support/fake_desktop.h"
#include "support/program_state.h"
#include "support/scripted_ui.h"
#include "terms/convert.h"
#include "terms/shared_state.h"

namespace fs = std::filesystem;
using namespace lumden;

namespace {

constexpr int kImportRecords = 1000;  // records of one import file
constexpr int kKillsPerFile = 10;     // kills before the work starts again on new files

// ---- The worker ------------------------------------------------------------

// Appends the line to "told.log" at once: a killed worker keeps what it wrote.
void tell(const std::string& line) {
  int fd = ::open("told.log", O_WRONLY | O_APPEND | O_CREAT, 0644);
  std::string text = line + "\n";
  if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  ::close(fd);
}

// A name of letters only, one for each number: a capitalised word is a name.
std::string name_of(unsigned n) {
  std::string s = "Z";
  do {
    s += static_cast<char>('a' + n % 26);
    n /= 26;
  } while (n);
  return s;
}

// Every statement a new one (a statement said again is known once, not
// stored again), numbered on from the process id.
void statements() {
  const char* verbs[] = {"likes", "knows", "sees", "helps"};
  auto& ui = static_cast<testing::ScriptedUi&>(lumden::ui());
  for (unsigned i = static_cast<unsigned>(::getpid()) * 4096u;; ++i) {
    std::string text = name_of(i) + " " + verbs[i % 4] + " " + name_of(i + 1) + ".";
    ui.clear_messages();
    auto sent = read_sentence(text);
    if (!sent) std::abort();
    DialogueRun run{text};
    reactions::reaction(run, 0, text, *sent);
    if (ui.messages().find("Accepted.") != std::string::npos) tell(text);
  }
}

void records_work() {
  for (unsigned i = 0;; ++i) {
    rec_form().clear_all();
    rec_form().assertz(t::f(fact::type, {t::s("Book")}));
    rec_form().assertz(t::f(fact::value, {t::s("title"), t::s("Title " + std::to_string(i))}));
    records::OpenRecordFile file;
    // As the Add dialog stores a record: added, flushed, then shown as stored.
    bool added = records::add_rec().has_value();
    if (added) extdb::flush(DbSelector::bib);
    file.close();
    if (added) tell("record " + std::to_string(i));
  }
}

void import_work() {
  for (unsigned n = 0;; ++n) {
    std::string text;
    for (int k = 0; k < kImportRecords; ++k)
      text += "#record\n#title: Import " + std::to_string(n) + " " + std::to_string(k) + "\n";
    if (!write_file("in.txt", text)) std::abort();
    if (import::import_files({current_dir() + "in.txt"}) != kImportRecords) std::abort();
    tell("import " + std::to_string(n));
  }
}

[[noreturn]] void worker(const std::string& kind, const std::string& dir, int ready_fd) {
  fs::current_path(dir);
  static testing::ScriptedUi ui;
  set_ui(&ui);
  static testing::FakeDesktop desk;
  set_desktop(&desk);
  testing::reset_program();
  install_subsystems();
  if (!start_up()) std::abort();
  screen_cfg().replace_all(t::f(fact::indexing_flag));
  records::put_db_name(current_dir() + "books.dba");
  ConsultResult r = db_settings().consult_text("has_dic(\"title\")\nimp_fldnst_val(\"#\")\nimp_vsl_flag\n", "trial");
  if (!r.problems.empty()) std::abort();
  if (::write(ready_fd, "r", 1) != 1) std::abort();
  ::close(ready_fd);
  if (kind == "statements") statements();
  if (kind == "records") records_work();
  if (kind == "records3") {
    // The same, in the storage format with the inverted index, whose keys
    // rewrite their groups' heads.
    db_settings().add("db_format", {t::i(3)});
    records_work();
  }
  if (kind == "import") import_work();
  std::abort();
}

// ---- The checks ------------------------------------------------------------

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "kill trial: " << what << "\n";
  std::exit(1);
}

int told_lines(const std::string& dir) {
  std::ifstream in(dir + "told.log");
  int n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

// Every entry of the knowledge base's chain "general" has each word key of
// its sentence in "refs", and its key in "entries" (it is found as held);
// gives their number.
long check_statements(const std::string& dir) {
  if (!fs::exists(dir + "inf.kbo")) return 0;
  kb::open_kb1(DbSelector::kb, dir + "inf.kbo", Place::in_file);
  BtSelector refs = extdb::bt_open(DbSelector::kb, "refs");
  long n = 0;
  extdb::chain_terms(DbSelector::kb, "general", kb::kbterm_type(), [&](const Term& entry, Ref ref) {
    ++n;
    auto sent = terms::from_generic::sent_list(entry.arg(0));
    if (!sent) fail("a stored statement that is no sentence");
    std::vector<std::string> words = kb::get_pred_for_ind(*sent);
    for (auto* more : {&kb::get_subjnoun_for_ind, &kb::get_dirobjnoun_for_ind})
      for (const std::string& w : (*more)(*sent)) words.push_back(w);
    if (words.empty()) fail("a stored statement without words to index");
    for (const std::string& w : words)
      if (!extdb::key_search(DbSelector::kb, refs, kb::refs_key(w, ref_text(ref))))
        fail("statement " + ref_text(ref) + " without its word key \"" + w + "\"");
    if (kb::held_entry("general", entry) != ref) fail("statement " + ref_text(ref) + " not found by its key in \"entries\"");
    return kNext;
  });
  extdb::discard(DbSelector::kb);
  return n;
}

std::set<std::string> keys_of_tree(const char* name) {
  std::set<std::string> out;
  for (const std::string& stored : extdb::bt_names(DbSelector::bib)) {
    if (stored != name) continue;
    BtSelector bt = extdb::bt_open(DbSelector::bib, name);
    for (auto r = extdb::key_first(DbSelector::bib, bt); r; r = extdb::key_next(DbSelector::bib, bt))
      out.insert(extdb::key_current(DbSelector::bib, bt)->first);
  }
  return out;
}

// The value dictionaries "type" and "title" hold exactly the types and the
// titles of the records of "general"; gives their number.
long check_records(const std::string& dir) {
  if (!fs::exists(dir + "books.dba")) return 0;
  extdb::open(DbSelector::bib, dir + "books.dba", Place::in_file);
  // A record file the work created is whole from the start: it opens again
  // as a record file.
  const std::vector<std::string> trees = extdb::bt_names(DbSelector::bib);
  for (const char* tree : {"type", "selection", "sorting", "objects"})
    if (std::find(trees.begin(), trees.end(), tree) == trees.end())
      fail(std::string("the record file has no tree \"") + tree + "\"");
  std::set<std::string> types, titles;
  long n = 0;
  extdb::chain_terms(DbSelector::bib, records::kGeneral, records::rec_type(), [&](const Term& rec, Ref) {
    ++n;
    types.insert(rec.arg(0).as_str());
    for (const Term& object : rec.arg(1).elements())
      for (const Term& field : object.elements())
        if (field.arg(0).as_str() == "title") titles.insert(field.arg(1).arg(0).as_str());
    return kNext;
  });
  if (keys_of_tree("type") != types) fail("the keys of \"type\" are not the types of the records");
  if (keys_of_tree("title") != titles)
    fail("the keys of \"title\" are not the titles of the records (" + std::to_string(titles.size()) + " titles, " +
         std::to_string(keys_of_tree("title").size()) + " keys)");
  extdb::discard(DbSelector::bib);
  return n;
}

// ---- The trial -------------------------------------------------------------

struct Work {
  const char* kind;
  long (*check)(const std::string& dir);
  long per_telling;  // stored items per line of "told.log"
  int max_delay_ms;  // the kill comes at a random moment up to this long after the start
};

const Work kWorks[] = {
    {"statements", check_statements, 1, 400},
    {"records", check_records, 1, 400},
    {"records3", check_records, 1, 400},
    {"import", check_records, kImportRecords, 800},
};

void trial(const Work& w, int kills, std::mt19937& random, const std::string& self, const fs::path& root) {
  const std::string dir = (root / w.kind).string() + "/";
  fs::create_directories(dir);
  for (const char* data : {"sarvel.err", "import.cfg", "fdic.prt", "fdic.dic", "alphab.dic"})
    fs::copy_file(fs::path(self).parent_path() / data, dir + data, fs::copy_options::overwrite_existing);
  std::ofstream(dir + "sem.kbo").close();
  long base = 0;        // items stored when the last worker started
  int told_before = 0;  // lines of "told.log" then
  long in_flight = 0;   // stored but never told, at most one telling's worth per kill
  long stored_total = 0, told_total = 0;
  for (int k = 0; k < kills; ++k) {
    if (k % kKillsPerFile == 0) {
      // New files now and then, so that the files stay small and the checks quick.
      for (const char* file : {"inf.kbo", "inf.kbo-journal", "books.dba", "books.dba-journal", "told.log"})
        fs::remove(dir + file);
      base = 0;
      told_before = 0;
    }
    int ready[2];
    if (::pipe(ready) != 0) fail("no pipe");
    pid_t pid = ::fork();
    if (pid < 0) fail("cannot start a worker");
    if (pid == 0) {
      ::close(ready[0]);
      std::string fd = std::to_string(ready[1]);
      ::execl(self.c_str(), self.c_str(), "--worker", w.kind, dir.c_str(), fd.c_str(), static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::close(ready[1]);
    char c;
    if (::read(ready[0], &c, 1) != 1) fail(std::string(w.kind) + ": the worker did not start");
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, w.max_delay_ms)(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFSIGNALED(status)) fail(std::string(w.kind) + ": the worker ended before it was killed");
    const int told = told_lines(dir);
    long stored = 0;
    try {
      stored = w.check(dir);
    } catch (const RunError& e) {
      fail(std::string(w.kind) + ": kill " + std::to_string(k + 1) + ": the files do not open again: " + e.what());
    }
    const long promised = base + (told - told_before) * w.per_telling;
    if (stored < promised)
      fail(std::string(w.kind) + ": kill " + std::to_string(k + 1) + ": " + std::to_string(stored) +
           " stored, but the user was told of " + std::to_string(promised));
    if (stored > promised + w.per_telling)
      fail(std::string(w.kind) + ": kill " + std::to_string(k + 1) + ": " + std::to_string(stored - promised) +
           " stored that the user was never told of");
    in_flight += stored - promised;
    stored_total += stored - base;
    told_total += told - told_before;
    base = stored;
    told_before = told;
  }
  std::cout << w.kind << ": " << kills << " kills, " << stored_total << " items stored, " << told_total
            << " tellings, " << in_flight << " items stored but not yet told when killed; nothing lost, nothing half done\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "--worker") worker(args[1], args[2], std::atoi(args[3].c_str()));
  int kills = 3;
  unsigned seed = std::random_device{}();
  std::string only;
  for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
    if (args[i] == "--kills") kills = std::atoi(args[i + 1].c_str());
    else if (args[i] == "--seed") seed = static_cast<unsigned>(std::atol(args[i + 1].c_str()));
    else if (args[i] == "--work") only = args[i + 1];
    else fail("unknown option " + args[i]);
  }
  std::mt19937 random(seed);
  std::cout << "seed " << seed << "\n";
  const fs::path root = fs::temp_directory_path() / ("lumden-kill-trial-" + std::to_string(::getpid()));
  const std::string self = fs::canonical("/proc/self/exe").string();
  for (const Work& w : kWorks)
    if (only.empty() || only == w.kind) trial(w, kills, random, self, root);
  fs::remove_all(root);
  return 0;
}
