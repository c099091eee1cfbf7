// libgraph SRC: checks that the libraries under SRC form an acyclic graph,
// that every file includes only headers of its own library and of those it
// names as its dependencies, and that every dependency a library declares is one its files use. Prints each breach and exits 1; prints nothing and exits 0 when
// the code keeps to the graph.
#include <iostream>

#include "libgraph.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: libgraph SRC\n";
    return 2;
  }
  try {
    const auto problems = lumden::libgraph::check(argv[1]);
    for (const std::string& p : problems) std::cout << p << "\n";
    return problems.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "libgraph: " << e.what() << "\n";
    return 2;
  }
}
