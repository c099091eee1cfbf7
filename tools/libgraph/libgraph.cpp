/*
 * Compares the dependencies that CMake files declare with the includes that sources really have.
 * check drives it: read_graph finds the CMake files and parse_cmake turns each into libraries,
 * then the sources are scanned and owner maps both the including file and the included path to a
 * library. Both kinds of text are scanned by simple word and line matching, not by a real CMake or
 * C++ parser. The lookup tables in check point into its graph, so that graph must outlive them
 * unchanged.
 */
#include "libgraph.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <sstream>

namespace lumden::libgraph {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kPrefix = "lumden_";

// The text without its comments ("#" to the end of the line).
std::string without_comments(std::string_view text) {
  std::string out;
  bool comment = false;
  for (char c : text) {
    // The newline that ends a comment is itself kept, so the words of the next line don't join
    // those before the "#".
    if (c == '\n') comment = false;
    else if (c == '#') comment = true;
    if (!comment) out += c;
  }
  return out;
}

// The arguments of every call of the command, each call as its words.
std::vector<std::vector<std::string>> calls(const std::string& text, std::string_view command) {
  std::vector<std::vector<std::string>> out;
  std::size_t at = 0;
  while ((at = text.find(command, at)) != std::string::npos) {
    // A match inside a longer name is refused: "my_add_library(" is no call of add_library,
    // because "_" stands before it.
    const bool starts_word = at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
    std::size_t open = at + command.size();
    while (open < text.size() && (text[open] == ' ' || text[open] == '\t')) ++open;
    // Moves past the match before any continue; otherwise a refused match would be found again
    // without end.
    at += command.size();
    if (!starts_word || open >= text.size() || text[open] != '(') continue;
    const std::size_t close = text.find(')', open);
    // With no ")" from here on, no later call can be closed either, so the search ends.
    if (close == std::string::npos) break;
    std::istringstream words(text.substr(open + 1, close - open - 1));
    std::vector<std::string> args;
    for (std::string w; words >> w;) args.push_back(w);
    out.push_back(std::move(args));
    at = close;
  }
  return out;
}

bool ours(std::string_view target) { return target.substr(0, kPrefix.size()) == kPrefix; }
// Call only after ours() has said yes: substr throws when the target is shorter than the prefix.
std::string bare(std::string_view target) { return std::string(target.substr(kPrefix.size())); }

// Finds the library or appends an empty one, so a name defined twice gives one entry. The
// reference holds only until the next append, which may move the vector's elements.
Library& entry(std::vector<Library>& libs, const std::string& name) {
  for (Library& l : libs)
    if (l.name == name) return l;
  libs.push_back({name, "", {}});
  return libs.back();
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool is_source(const fs::path& p) { return p.extension() == ".h" || p.extension() == ".cpp"; }

// The library that owns a path relative to src/: the one of the deepest folder above it.
const Library* owner(const std::map<std::string, const Library*>& by_folder, const fs::path& rel) {
  // "shell/gui/x.cpp" tries "shell/gui", then "shell". A bare "x.h" has an empty parent, so it has
  // no owner at once.
  for (fs::path dir = rel.parent_path(); !dir.empty(); dir = dir.parent_path()) {
    auto it = by_folder.find(dir.generic_string());
    if (it != by_folder.end()) return it->second;
  }
  return nullptr;
}

// The include directives of a source text: each line number with what
// stands after "include" ("\"a/b.h\"", "<vector>").
std::vector<std::pair<int, std::string>> include_targets(std::string_view text) {
  std::vector<std::pair<int, std::string>> out;
  std::istringstream in{std::string(text)};
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    std::size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line[p] != '#') continue;
    p = line.find_first_not_of(" \t", p + 1);
    // Spaces are allowed around the "#", as in "#  include". A longer directive such as
    // "include_next" also passes here, but its rest starts with "_next", which neither caller
    // accepts.
    if (p == std::string::npos || line.compare(p, 7, "include") != 0) continue;
    p = line.find_first_not_of(" \t", p + 7);
    if (p != std::string::npos) out.emplace_back(number, line.substr(p));
  }
  return out;
}

}  // namespace

std::vector<Library> parse_cmake(std::string_view text) {
  const std::string clean = without_comments(text);
  std::vector<Library> libs;
  // Module names are written without the prefix, while the names after DEPS carry it; both end up
  // bare in the result.
  for (const auto& args : calls(clean, "lumden_module")) {
    if (args.empty()) continue;
    Library& l = entry(libs, args[0]);
    auto deps = std::find(args.begin(), args.end(), "DEPS");
    if (deps == args.end()) continue;
    for (auto it = deps + 1; it != args.end(); ++it)
      if (ours(*it)) l.deps.push_back(bare(*it));
  }
  // This pass must come before the link pass, which adds dependencies only to libraries already in
  // the list.
  for (const auto& args : calls(clean, "add_library"))
    if (!args.empty() && ours(args[0])) entry(libs, bare(args[0]));
  for (const auto& args : calls(clean, "target_link_libraries")) {
    if (args.empty() || !ours(args[0])) continue;
    auto it = std::find_if(libs.begin(), libs.end(), [&](const Library& l) { return l.name == bare(args[0]); });
    if (it == libs.end()) continue;  // a library defined elsewhere
    // Starts after the target itself; keywords such as PUBLIC lack the prefix and fall away.
    for (std::size_t k = 1; k < args.size(); ++k)
      if (ours(args[k])) it->deps.push_back(bare(args[k]));
  }
  return libs;
}

Graph read_graph(const fs::path& src) {
  Graph graph;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(src))
    if (e.is_regular_file() && e.path().filename() == "CMakeLists.txt") files.push_back(e.path());
  // Directory iteration has no fixed order. Sorting makes the result repeatable, also when two
  // files define the same name: the later path then replaces the earlier.
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files)
    for (Library& l : parse_cmake(read_text(f))) {
      l.folder = fs::relative(f.parent_path(), src).generic_string();
      graph[l.name] = std::move(l);
    }
  return graph;
}

// Depth-first search that stops at the first cycle. A library marked done has been followed to its
// end without finding one, so it is not visited again.
std::optional<std::vector<std::string>> find_cycle(const Graph& graph) {
  enum class Mark { none, on_path, done };
  std::map<std::string, Mark> mark;
  std::vector<std::string> path;
  std::optional<std::vector<std::string>> found;
  std::function<void(const std::string&)> visit = [&](const std::string& name) {
    mark[name] = Mark::on_path;
    path.push_back(name);
    for (const std::string& d : graph.at(name).deps) {
      if (found) break;
      // A name that is no library is skipped, since graph.at would throw on it; check reports such
      // names itself.
      if (!graph.count(d)) continue;
      if (mark[d] == Mark::on_path) {
        // The cycle starts where d stands on the path, not at the path's start: with path a, kb,
        // inference and d = kb, the result is kb, inference, kb.
        found = std::vector<std::string>(std::find(path.begin(), path.end(), d), path.end());
        found->push_back(d);
      } else if (mark[d] == Mark::none) {
        visit(d);
      }
    }
    path.pop_back();
    mark[name] = Mark::done;
  };
  for (const auto& [name, lib] : graph)
    if (!found && mark[name] == Mark::none) visit(name);
  return found;
}

// Names that are not in the graph are still returned, but lead no further.
std::set<std::string> closure(const Graph& graph, const std::string& name) {
  std::set<std::string> seen;
  std::vector<std::string> todo{name};
  while (!todo.empty()) {
    // A copy, because pop_back destroys the element.
    const std::string n = todo.back();
    todo.pop_back();
    auto it = graph.find(n);
    if (it == graph.end()) continue;
    // Only a name newly put in seen is queued, so the loop ends even on a cyclic graph; the test
    // against name keeps the library itself out when a cycle leads back to it.
    for (const std::string& d : it->second.deps)
      if (d != name && seen.insert(d).second) todo.push_back(d);
  }
  return seen;
}

std::vector<std::pair<int, std::string>> quoted_includes(std::string_view text) {
  std::vector<std::pair<int, std::string>> out;
  for (const auto& [line, target] : include_targets(text)) {
    if (target.empty() || target[0] != '"') continue;
    const std::size_t close = target.find('"', 1);
    // A path without its closing quote is dropped.
    if (close != std::string::npos) out.emplace_back(line, target.substr(1, close - 1));
  }
  return out;
}

std::vector<int> qt_includes(std::string_view text) {
  std::vector<int> out;
  for (const auto& [line, target] : include_targets(text))
    if (target.rfind("<Q", 0) == 0) out.push_back(line);
  return out;
}

std::vector<std::string> check(const fs::path& src) {
  std::vector<std::string> problems;
  const Graph graph = read_graph(src);
  std::map<std::string, const Library*> by_folder;
  for (const auto& [name, lib] : graph) by_folder[lib.folder] = &lib;
  // A file includes headers of its own library and of those its library
  // names, and of no other: a library reached only through another's
  // dependencies is one more edge the graph must show.
  std::map<std::string, std::set<std::string>> allowed;
  for (const auto& [name, lib] : graph) allowed[name] = {lib.deps.begin(), lib.deps.end()};

  // The libraries each library's files include directly, and the breaches
  // of the files, in the order of the files.
  std::map<std::string, std::set<std::string>> used;
  // Kept apart from problems because the sources must be read first, to fill used, while their
  // breaches are listed last.
  std::vector<std::string> file_problems;
  std::vector<fs::path> sources;
  for (const auto& e : fs::recursive_directory_iterator(src))
    if (e.is_regular_file() && is_source(e.path())) sources.push_back(e.path());
  std::sort(sources.begin(), sources.end());
  for (const fs::path& file : sources) {
    const fs::path rel = fs::relative(file, src);
    const Library* from = owner(by_folder, rel);
    // A source below no library's folder is not checked at all.
    if (!from) continue;
    const std::string text = read_text(file);
    const std::string where = rel.generic_string() + ":";
    for (const auto& [line, included] : quoted_includes(text)) {
      // Only a path from src/ names a library; a bare name is a file beside the includer.
      const Library* to = owner(by_folder, fs::path(included));
      // Comparing pointers is enough, as both point to the same graph entries.
      if (!to || to == from) continue;
      // Recorded before the test of allowed, so used holds what the code really includes, declared
      // or not.
      used[from->name].insert(to->name);
      if (allowed[from->name].count(to->name)) continue;
      file_problems.push_back(where + std::to_string(line) + ": " + from->name + " includes \"" + included +
                              "\", but " + from->name + " does not name " + to->name + " among its dependencies");
    }
    if (from->name != "gui")
      for (int line : qt_includes(text))
        file_problems.push_back(where + std::to_string(line) + ": " + from->name +
                                " includes a Qt header; only the desktop (gui) includes Qt");
  }

  // Runs after the scan, since the second loop below needs used complete. That loop passes over
  // unknown names, so a dependency gets one message here, not two.
  for (const auto& [name, lib] : graph)
    for (const std::string& d : lib.deps)
      if (!graph.count(d))
        problems.push_back(lib.folder + "/CMakeLists.txt: " + name + " depends on " + std::string(kPrefix) + d +
                           ", which is no library of src/");
  // A dependency no file uses is one the graph claims and the code lacks:
  // the declared graph would drift from the real one.
  for (const auto& [name, lib] : graph)
    for (const std::string& d : lib.deps)
      if (graph.count(d) && !used[name].count(d))
        problems.push_back(lib.folder + "/CMakeLists.txt: " + name + " depends on " + d +
                           ", but no file of " + name + " includes a header of " + d);
  // One cycle at most is reported; another may show only once this one is broken.
  if (auto cycle = find_cycle(graph)) {
    std::string text;
    for (const std::string& n : *cycle) text += (text.empty() ? "" : " -> ") + n;
    problems.push_back("the libraries depend on each other in a cycle: " + text);
  }
  problems.insert(problems.end(), file_problems.begin(), file_problems.end());
  return problems;
}

}  // namespace lumden::libgraph
