// The library graph of src/ and the check that the code keeps to it.
//
// Every folder under src/ whose CMakeLists.txt defines a library
// (lumden_module(name DEPS ...) or add_library(lumden_name ...)) is that
// library; a file belongs to the library of the nearest folder above it that
// has one, so src/shell/gui/x.cpp is gui and src/shell/x.cpp is shell. The
// edges are the lumden_* names after DEPS, or in target_link_libraries of the
// library; other names (SQLite::SQLite3, Qt6::Widgets) are not libraries of
// ours and are left out.
//
// The rules: the graph has no cycle; every lumden_* it names is a library;
// a file includes "x/..." only when x is its own library or one its library
// names as a dependency (not one reached only through others), so the code
// has no edge the graph does not show; every library a library names as a
// dependency has a header that one of its files includes, so the graph
// claims no edge the code does not have; and only gui includes Qt (<Q...>).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lumden::libgraph {

struct Library {
  std::string name;               // "kb" for lumden_kb
  std::string folder;             // relative to src/, "shell/gui"
  std::vector<std::string> deps;  // direct dependencies, by name, in the order written
};

using Graph = std::map<std::string, Library>;

// The libraries one CMakeLists.txt defines, with their dependencies; the
// folder is left empty.
std::vector<Library> parse_cmake(std::string_view text);

// Every library defined below the source folder.
Graph read_graph(const std::filesystem::path& src);

// A cycle as the names along it, the first repeated at the end
// ({"kb", "inference", "kb"}); nullopt when there is none.
std::optional<std::vector<std::string>> find_cycle(const Graph& graph);

// What the library depends on, directly or through others (not itself).
std::set<std::string> closure(const Graph& graph, const std::string& name);

// The quoted include paths of a source text with their line numbers.
std::vector<std::pair<int, std::string>> quoted_includes(std::string_view text);
// The line numbers of includes of Qt headers (<Q...>).
std::vector<int> qt_includes(std::string_view text);

// Every breach of the rules in the source folder, one line each
// ("kb/store.cpp:3: kb includes \"shell/strings.h\", but kb does not name shell among its dependencies"):
// first those of the CMake files, then a cycle, then those of the files;
// empty when the code keeps to the graph.
std::vector<std::string> check(const std::filesystem::path& src);

}  // namespace lumden::libgraph
