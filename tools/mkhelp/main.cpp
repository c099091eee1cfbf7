// mkhelp: makes the help file and the example fixtures from the user manual.
//
//   mkhelp MANUAL --help-file FILE [--examples DIR]
//       writes the help file, and each example of the manual as a transcript
//       fixture into DIR (whose old fixtures go first)
//   mkhelp MANUAL --splice DIR
//       puts the fixtures of DIR back into the manual's examples, after
//       `transcript --update DIR` has rewritten their expected parts
//   mkhelp --utf8 FILE...
//       checks that each file is valid UTF-8
// Prints what is wrong and exits 1.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "manual.h"

namespace fs = std::filesystem;
using namespace lumden::mkhelp;

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ManualError("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& path, const std::string& text) {
  // Beside the target first, so a build stopped halfway leaves no half file.
  const fs::path part = path.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary);
    out << text;
    if (!out.flush()) throw ManualError("cannot write " + part.string());
  }
  fs::rename(part, path);
}

int usage() {
  std::cerr << "usage: mkhelp MANUAL --help-file FILE [--examples DIR] | MANUAL --splice DIR | --utf8 FILE...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (!args.empty() && args[0] == "--utf8") {
      int bad = 0;
      for (std::size_t i = 1; i < args.size(); ++i)
        if (const auto at = invalid_utf8_at(read_file(args[i])); at != std::string::npos) {
          std::cout << args[i] << ": byte " << at << " is not UTF-8\n";
          bad = 1;
        }
      return bad;
    }
    if (args.size() < 3) return usage();
    const std::string source = read_file(args[0]);
    const Manual manual = read_manual(source, args[0]);
    std::map<std::string, std::string> options;
    for (std::size_t i = 1; i + 1 < args.size(); i += 2) options[args[i]] = args[i + 1];
    if (args.size() % 2 == 0) return usage();

    if (options.count("--splice")) {
      std::map<std::string, std::string> fixtures;
      for (const auto& entry : fs::directory_iterator(options["--splice"]))
        if (entry.path().extension() == ".txt") fixtures[entry.path().filename().string()] = read_file(entry.path());
      write_file(args[0], splice_examples(source, manual, fixtures));
      return 0;
    }
    if (!options.count("--help-file")) return usage();
    write_file(options["--help-file"], manual.help_file);
    if (options.count("--examples")) {
      const fs::path dir = options["--examples"];
      fs::create_directories(dir);
      for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".txt") fs::remove(entry.path());
      for (const Example& ex : manual.examples) write_file(dir / example_file_name(ex), ex.text);
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "mkhelp: " << e.what() << "\n";
    return 1;
  }
}
