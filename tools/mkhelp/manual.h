// The user manual's one source, docs/manual.md (GitHub-flavoured Markdown),
// read with cmark-gfm and turned into what the build makes of it: the help
// file "lumden.hlp" that the Help commands show, and the manual's examples
// as transcript fixtures that a test runs through the transcript driver.
//
// What the source must keep to (each breach is an error, so the build stops
// rather than ship a help file with a dead link):
// - every "##" section starts with its anchor, `## <a id="kb"></a>The knowledge base`;
//   the ids are unique and are the help file's section ids;
// - the section "contents" lists every other section, in order, as links;
// - a link is to a section (`#kb`) or to the web (`https://...`), nothing
//   that would be a dead link beside the program;
// - an example is a fenced block of kind `transcript` at the top level of a
//   section, holding a fixture with its expected part.
// Pictures are shown in the Markdown and left out of the help file. The help
// file is ASCII (the program reads it as cp1251): other characters become
// numeric character references.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumden::mkhelp {

struct ManualError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Example {
  std::string section;  // the id of the section it stands in
  int first_line = 0;   // the line of its opening fence, from 1
  int last_line = 0;    // the line of its closing fence
  std::string text;     // the fixture, each line ended by a line feed
};

struct Manual {
  std::vector<std::string> ids;  // the sections' ids, in order
  std::vector<Example> examples;
  std::string help_file;  // the whole help file
};

// Reads the manual's text; `name` is its file name for the messages, which
// name the line. Throws ManualError.
Manual read_manual(const std::string& markdown, const std::string& name);

// The example's fixture file name: its section and its line, so a failing
// example is found in the source at once ("kb-412.txt").
std::string example_file_name(const Example& example);

// The manual with each example's text replaced by the fixture given for its
// file name (the others kept): how the expected parts come back after
// `transcript --update` on the extracted fixtures.
std::string splice_examples(const std::string& markdown, const Manual& manual,
                            const std::map<std::string, std::string>& fixtures);

// The byte offset of the first byte that is not part of valid UTF-8, or
// std::string::npos when the text is valid.
std::size_t invalid_utf8_at(const std::string& text);

}  // namespace lumden::mkhelp
