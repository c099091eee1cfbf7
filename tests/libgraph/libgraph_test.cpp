// The library-graph check: what it reads from the CMake files, the cycles and
// includes it refuses, and the program's own source tree kept to its graph.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "libgraph.h"
#include "support/temp_dir.h"

using namespace lumden::libgraph;

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// A source folder with the given files (path relative to it -> text).
class Tree {
 public:
  explicit Tree(const std::map<std::string, std::string>& files) {
    for (const auto& [name, text] : files) {
      const fs::path p = fs::path(dir_.path()) / name;
      fs::create_directories(p.parent_path());
      std::ofstream(p, std::ios::binary) << text;
    }
  }
  fs::path src() const { return dir_.path(); }

 private:
  lumden::testing::TempDir dir_;
};

// A small program: runtime < terms < kb < shell < gui, as the real one lays them out.
std::map<std::string, std::string> layered() {
  return {
      {"runtime/CMakeLists.txt", "lumden_module(runtime DEPS SQLite::SQLite3)\n"},
      {"terms/CMakeLists.txt", "lumden_module(terms DEPS lumden_runtime)\n"},
      {"kb/CMakeLists.txt", "lumden_module(kb DEPS lumden_terms lumden_runtime)\n"},
      {"shell/CMakeLists.txt", "lumden_module(shell DEPS lumden_kb)\nadd_subdirectory(gui)\n"},
      {"shell/gui/CMakeLists.txt",
       "add_library(lumden_gui STATIC ${srcs})\n"
       "target_link_libraries(lumden_gui PUBLIC lumden_shell lumden_runtime Qt6::Widgets)\n"},
      {"runtime/term.h", "#pragma once\n"},
      {"terms/shared_state.h", "#include \"runtime/term.h\"\n"},
      {"kb/store.cpp",
       "#include \"kb/store.h\"\n#include \"store_detail.h\"\n#include \"runtime/term.h\"\n"
       "#include \"terms/shared_state.h\"\n"},
      {"shell/menu.h", "#include \"kb/store.h\"\n#include <functional>\n"},
      {"shell/gui/window.cpp", "#include <QWidget>\n#include \"shell/menu.h\"\n#include \"runtime/term.h\"\n"},
  };
}

}  // namespace

TEST(LibraryGraph, ReadsTheDependenciesOfBothWaysOfDefiningALibrary) {
  struct Case {
    const char* cmake;
    const char* name;  // the one library the text defines
    Lines deps;
  };
  const Case cases[] = {
      {"# The knowledge base.\n"
       "lumden_module(kb DEPS\n"
       "  lumden_writer   # the answers are written as English\n"
       "  SQLite::SQLite3\n"
       "  lumden_terms)\n",
       "kb", {"writer", "terms"}},
      {"file(GLOB gui_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)\n"
       "add_library(lumden_gui STATIC ${gui_srcs})\n"
       "target_link_libraries(lumden_gui PUBLIC lumden_shell Qt6::Widgets)\n"
       "add_executable(lumden main.cpp)\n"
       "target_link_libraries(lumden PRIVATE lumden_gui)\n",
       "gui", {"shell"}},
      // A library without dependencies, and a call name inside a longer one.
      {"my_lumden_module(x DEPS lumden_y)\nlumden_module(runtime)\n", "runtime", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Library> libs = parse_cmake(c.cmake);
    ASSERT_EQ(libs.size(), 1u);
    EXPECT_EQ(libs[0].name, c.name);
    EXPECT_EQ(libs[0].deps, c.deps);
  }
}

TEST(LibraryGraph, CyclesAreFoundAndADiamondIsNone) {
  Graph diamond = {{"a", {"a", "a", {"b", "c"}}},
                   {"b", {"b", "b", {"d"}}},
                   {"c", {"c", "c", {"d"}}},
                   {"d", {"d", "d", {}}}};
  EXPECT_FALSE(find_cycle(diamond));
  EXPECT_EQ(closure(diamond, "a"), (std::set<std::string>{"b", "c", "d"}));
  EXPECT_TRUE(closure(diamond, "d").empty());

  Graph cyclic = diamond;
  cyclic["d"].deps = {"b"};
  EXPECT_EQ(find_cycle(cyclic), (Lines{"b", "d", "b"}));
  Graph self = {{"a", {"a", "a", {"a"}}}};
  EXPECT_EQ(find_cycle(self), (Lines{"a", "a"}));
}

TEST(LibraryGraph, IncludesAreReadWithTheirLines) {
  const std::string text =
      "#include \"a/b.h\"\n"
      "  #  include  \"c.h\"  // beside\n"
      "#include <vector>\n"
      "// #include \"commented/out.h\" is not a directive\n"
      "#include <QtWidgets/QDialog>\n"
      "#include <QString>\n";
  EXPECT_EQ(quoted_includes(text), (std::vector<std::pair<int, std::string>>{{1, "a/b.h"}, {2, "c.h"}}));
  EXPECT_EQ(qt_includes(text), (std::vector<int>{5, 6}));
}

TEST(LibraryGraph, ATreeThatKeepsToItsGraphPasses) {
  Tree tree(layered());
  EXPECT_EQ(check(tree.src()), Lines{});
  Graph g = read_graph(tree.src());
  EXPECT_EQ(g.at("gui").folder, "shell/gui");
  EXPECT_EQ(g.at("gui").deps, (Lines{"shell", "runtime"}));
}

TEST(LibraryGraph, EveryBreachIsNamedWithItsFileAndLine) {
  auto files = layered();
  // Upward: the store below the shell reads a shell header.
  files["terms/shared_state.cpp"] = "#include \"terms/shared_state.h\"\n\n#include \"kb/store.h\"\n";
  // Sideways into a sub-library: the shell does not depend on the desktop.
  files["shell/startup.cpp"] = "#include \"shell/gui/window.h\"\n";
  // Qt outside the desktop.
  files["kb/answer.h"] = "#pragma once\n#include <QString>\n";
  // Through a dependency's dependencies: the shell reaches the terms only by
  // the store, so the graph would not show this edge.
  files["shell/menu.cpp"] = "#include \"shell/menu.h\"\n#include \"terms/shared_state.h\"\n";
  // A dependency on a library that is not there.
  files["runtime/CMakeLists.txt"] = "lumden_module(runtime DEPS lumden_nowhere SQLite::SQLite3)\n";
  Tree tree(files);
  EXPECT_EQ(check(tree.src()),
            (Lines{
                "runtime/CMakeLists.txt: runtime depends on lumden_nowhere, which is no library of src/",
                "kb/answer.h:2: kb includes a Qt header; only the desktop (gui) includes Qt",
                "shell/menu.cpp:2: shell includes \"terms/shared_state.h\", but shell does not name terms among its "
                "dependencies",
                "shell/startup.cpp:1: shell includes \"shell/gui/window.h\", but shell does not name gui among its "
                "dependencies",
                "terms/shared_state.cpp:3: terms includes \"kb/store.h\", but terms does not name kb among its "
                "dependencies",
            }));
}

TEST(LibraryGraph, ADependencyThatNoFileOfTheLibraryIncludesFails) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> changed;  // files replaced or added
    Lines problems;
  };
  const Case cases[] = {
      {"a dependency nothing includes",
       {{"kb/CMakeLists.txt", "lumden_module(kb DEPS lumden_terms lumden_runtime lumden_shell_less)\n"},
        {"shell_less/CMakeLists.txt", "lumden_module(shell_less DEPS lumden_runtime)\n"},
        {"shell_less/x.h", "#include \"runtime/term.h\"\n"}},
       {"kb/CMakeLists.txt: kb depends on shell_less, but no file of kb includes a header of shell_less"}},
      // What a dependency's headers include is not a use of the includer's own.
      {"reached only through another dependency's headers",
       {{"shell/CMakeLists.txt", "lumden_module(shell DEPS lumden_kb lumden_terms)\nadd_subdirectory(gui)\n"}},
       {"shell/CMakeLists.txt: shell depends on terms, but no file of shell includes a header of terms"}},
      // The desktop's files are the desktop's, not the shell's.
      {"included only by a library of a folder below",
       {{"shell/menu.h", "#include <functional>\n"},
        {"shell/gui/CMakeLists.txt",
         "add_library(lumden_gui STATIC ${srcs})\n"
         "target_link_libraries(lumden_gui PUBLIC lumden_shell lumden_kb Qt6::Widgets)\n"},
        {"shell/gui/window.cpp", "#include \"shell/menu.h\"\n#include \"kb/store.h\"\n"}},
       {"shell/CMakeLists.txt: shell depends on kb, but no file of shell includes a header of kb"}},
      // A bare name is a file beside the includer, whatever its name.
      {"a bare include is no use",
       {{"terms/shared_state.h", "#include \"term.h\"\n"}},
       {"terms/CMakeLists.txt: terms depends on runtime, but no file of terms includes a header of runtime"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto files = layered();
    for (const auto& [name, text] : c.changed) files[name] = text;
    Tree tree(files);
    EXPECT_EQ(check(tree.src()), c.problems);
  }
}

TEST(LibraryGraph, ACycleInTheDependenciesFails) {
  auto files = layered();
  files["terms/CMakeLists.txt"] = "lumden_module(terms DEPS lumden_runtime lumden_shell)\n";
  files["terms/cycle.cpp"] = "#include \"shell/menu.h\"\n";
  Tree tree(files);
  EXPECT_EQ(check(tree.src()), (Lines{"the libraries depend on each other in a cycle: shell -> kb -> terms -> shell"}));
}

TEST(LibraryGraph, TheProgramKeepsToItsGraph) {
  const fs::path src = fs::path(LUMDEN_SOURCE_DIR) / "src";
  EXPECT_EQ(check(src), Lines{});
  // The order the code keeps: the words below the grammar and the writer,
  // the store and the writer below the proof and its answers, the scripts on
  // the proof, the reactions on the scripts, the record file below the
  // functions and the import, the shell above everything.
  const Graph g = read_graph(src);
  EXPECT_FALSE(find_cycle(g));
  const std::pair<const char*, const char*> below[] = {
      {"runtime", "terms"},      {"terms", "dictionary"},   {"dictionary", "analyser"}, {"analyser", "writer"},
      {"dictionary", "kb"},      {"kb", "inference"},       {"writer", "inference"},    {"inference", "scripts"},
      {"scripts", "reactions"},  {"reactions", "functions"}, {"terms", "records"},      {"records", "import"},
      {"records", "functions"},  {"functions", "shell"},    {"import", "shell"},        {"shell", "gui"},
  };
  for (const auto& [lower, upper] : below) {
    EXPECT_TRUE(closure(g, upper).count(lower)) << upper << " must stand on " << lower;
    EXPECT_FALSE(closure(g, lower).count(upper)) << lower << " must not stand on " << upper;
  }
}
