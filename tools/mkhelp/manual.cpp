/*
 * The manual is parsed with cmark-gfm, checked against the rules for its sections, links and
 * examples, and turned into an HTML help file plus a list of examples with their source lines.
 * Reading goes in a fixed order: the UTF-8 check, a pass over the top-level nodes that gathers ids
 * and examples, a pass over the whole tree that checks against them, then removal of the dropped
 * nodes and rendering. Splicing works on the raw text instead, using the line numbers that reading
 * recorded, so both must be given the same text. A broken rule in the manual throws ManualError.
 */
#include "manual.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>

namespace lumden::mkhelp {

namespace {

constexpr const char* kExampleKind = "transcript";
constexpr const char* kExpectedMark = "=== expected";
constexpr const char* kContentsId = "contents";

// The parser and the tree it made, released together.
class Document {
 public:
  explicit Document(const std::string& markdown) {
    // Registration has to come before the lookup by name, which finds only registered extensions.
    // The table extension must also be attached before any text is fed, or tables would be parsed
    // as plain paragraphs.
    cmark_gfm_core_extensions_ensure_registered();
    parser_ = cmark_parser_new(CMARK_OPT_DEFAULT);
    if (cmark_syntax_extension* table = cmark_find_syntax_extension("table"))
      cmark_parser_attach_syntax_extension(parser_, table);
    cmark_parser_feed(parser_, markdown.data(), markdown.size());
    root_ = cmark_parser_finish(parser_);
  }
  ~Document() {
    cmark_node_free(root_);
    cmark_parser_free(parser_);
  }
  // A copy would hold the same two pointers and free them a second time.
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  cmark_node* root() const { return root_; }

  // Renders the tree as it stands at the call, so nodes unlinked beforehand are absent from the
  // text. The buffer cmark returns belongs to the caller, hence the copy and the free.
  std::string html() const {
    char* text = cmark_render_html(root_, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser_));
    std::string out(text);
    std::free(text);
    return out;
  }

 private:
  cmark_parser* parser_ = nullptr;
  cmark_node* root_ = nullptr;
};

cmark_node_type type(cmark_node* n) { return cmark_node_get_type(n); }
// cmark gives null for a node that carries no literal text; that becomes an empty string here.
std::string literal(cmark_node* n) {
  const char* s = cmark_node_get_literal(n);
  return s ? s : "";
}

[[noreturn]] void fail(const std::string& name, cmark_node* at, const std::string& what) {
  throw ManualError(name + ":" + std::to_string(at ? cmark_node_get_start_line(at) : 0) + ": " + what);
}

// The id of a section anchor `<a id="kb">`, or "" when the node is none.
std::string anchor_id(cmark_node* n) {
  if (!n || type(n) != CMARK_NODE_HTML_INLINE) return "";
  const std::string open = literal(n);
  const std::string head = "<a id=\"";
  // The least size is the head plus three: one character of id and the closing quote and bracket.
  // For `<a id="kb">`, 11 characters long, the id is the 11 - 7 - 2 = 2 characters from offset 7.
  if (open.compare(0, head.size(), head) != 0 || open.size() < head.size() + 3 || open.substr(open.size() - 2) != "\">")
    return "";
  return open.substr(head.size(), open.size() - head.size() - 2);
}

bool is_anchor_end(cmark_node* n) { return n && type(n) == CMARK_NODE_HTML_INLINE && literal(n) == "</a>"; }

// Every node of the tree, in document order, collected first so that the
// caller may unlink nodes while it goes.
std::vector<cmark_node*> all_nodes(cmark_node* root) {
  std::vector<cmark_node*> nodes;
  cmark_iter* it = cmark_iter_new(root);
  // A node with children is met twice, on entry and on exit; taking entries alone lists it once,
  // ahead of its children. The root itself is in the list.
  for (cmark_event_type ev; (ev = cmark_iter_next(it)) != CMARK_EVENT_DONE;)
    if (ev == CMARK_EVENT_ENTER) nodes.push_back(cmark_iter_get_node(it));
  cmark_iter_free(it);
  return nodes;
}

// The targets of the links in a subtree, in order.
std::vector<std::string> link_targets(cmark_node* root) {
  std::vector<std::string> urls;
  for (cmark_node* n : all_nodes(root))
    if (type(n) == CMARK_NODE_LINK) urls.push_back(cmark_node_get_url(n));
  return urls;
}

// Characters beyond ASCII as numeric character references.
std::string ascii_html(const std::string& utf8) {
  // Expects valid UTF-8, which read_manual has checked before it renders: the length comes from
  // the lead byte alone and the following bytes are read without a bounds check. For example C3 A9
  // has length 2, the mask 0x1F leaves 3, and (3 << 6) | 0x29 = 233 gives "&#233;".
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    unsigned long cp = c & (0x3F >> (len - 1));
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += "&#" + std::to_string(cp) + ";";
    i += len;
  }
  return out;
}

// A final line feed ends the last line and does not start an empty one: "a\nb\n" and "a\nb" both
// give two lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool is_fence(const std::string& line) {
  const auto first = line.find_first_not_of(' ');
  return first != std::string::npos && (line.compare(first, 3, "```") == 0 || line.compare(first, 3, "~~~") == 0);
}

}  // namespace

std::size_t invalid_utf8_at(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Length 0 marks a byte that cannot start a character, such as a stray continuation byte.
    // Checking the end of the text here keeps the reads of the loop below inside it. Every failure
    // returns the offset of the character's first byte, even when a later byte is the wrong one.
    if (len == 0 || i + len > text.size()) return i;
    unsigned long cp = len == 1 ? c : c & (0x3F >> (len - 1));
    for (int k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b >> 6) != 0x2) return i;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are not UTF-8.
    static constexpr unsigned long kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // For example C0 80 decodes to 0, below the 0x80 that a two-byte form must reach, so it is
    // refused.
    if (cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return i;
    i += len;
  }
  return std::string::npos;
}

Manual read_manual(const std::string& markdown, const std::string& name) {
  if (const std::size_t bad = invalid_utf8_at(markdown); bad != std::string::npos) {
    const auto line = std::count(markdown.begin(), markdown.begin() + static_cast<std::ptrdiff_t>(bad), '\n') + 1;
    throw ManualError(name + ":" + std::to_string(line) + ": a byte that is not UTF-8");
  }
  const std::vector<std::string> source_lines = lines_of(markdown);
  Document doc(markdown);
  Manual manual;
  cmark_node* contents = nullptr;
  std::vector<cmark_node*> dropped;  // anchors and pictures: not in the help file

  std::string section;
  // Only direct children of the root are visited. A section heading or example nested in a list or
  // quote is not recorded here, which is how the second pass recognises it.
  for (cmark_node* n = cmark_node_first_child(doc.root()); n; n = cmark_node_next(n)) {
    if (type(n) == CMARK_NODE_HEADING && cmark_node_get_heading_level(n) == 2) {
      cmark_node* open = cmark_node_first_child(n);
      section = anchor_id(open);
      if (section.empty() || !is_anchor_end(cmark_node_next(open)))
        fail(name, n, "a section without its anchor: write it ## <a id=\"name\"></a>Title");
      if (std::find(manual.ids.begin(), manual.ids.end(), section) != manual.ids.end())
        fail(name, n, "the section id \"" + section + "\" is taken");
      manual.ids.push_back(section);
      if (section == kContentsId) contents = n;
      dropped.push_back(open);
      dropped.push_back(cmark_node_next(open));
    } else if (type(n) == CMARK_NODE_CODE_BLOCK && cmark_node_get_fence_info(n) == std::string(kExampleKind)) {
      if (section.empty()) fail(name, n, "an example before the first section");
      Example ex{section, cmark_node_get_start_line(n), cmark_node_get_end_line(n), literal(n)};
      // cmark also accepts a block whose fence is never closed and ends it with its container, so
      // the source line itself is looked at. Splicing relies on last_line being a closing fence
      // below first_line.
      if (ex.last_line <= ex.first_line || !is_fence(source_lines[static_cast<std::size_t>(ex.last_line - 1)]))
        fail(name, n, "an example without its closing fence");
      const std::vector<std::string> fixture = lines_of(ex.text);
      if (std::find(fixture.begin(), fixture.end(), kExpectedMark) == fixture.end())
        fail(name, n, std::string("an example without its \"") + kExpectedMark + "\" part");
      manual.examples.push_back(std::move(ex));
    }
  }

  // Start lines identify the examples already accepted; a transcript block starting on another
  // line must be nested.
  std::set<std::string> top_level_examples;
  for (const Example& ex : manual.examples) top_level_examples.insert(std::to_string(ex.first_line));
  for (cmark_node* n : all_nodes(doc.root())) {
    switch (type(n)) {
      case CMARK_NODE_HEADING:
        if (cmark_node_get_heading_level(n) == 2 && cmark_node_parent(n) != doc.root())
          fail(name, n, "a section heading inside a list or quote");
        break;
      case CMARK_NODE_CODE_BLOCK:
        if (cmark_node_get_fence_info(n) == std::string(kExampleKind) &&
            !top_level_examples.count(std::to_string(cmark_node_get_start_line(n))))
          fail(name, n, "an example inside a list or quote: examples stand at the top level of a section");
        break;
      case CMARK_NODE_LINK: {
        const std::string url = cmark_node_get_url(n);
        if (url.compare(0, 8, "https://") == 0 || url.compare(0, 7, "http://") == 0) break;
        if (url.empty() || url[0] != '#')
          fail(name, n, "a link to \"" + url + "\": the help file holds only the manual (link a section or the web)");
        // All ids are known by now, so a link may point forward to a later section.
        if (std::find(manual.ids.begin(), manual.ids.end(), url.substr(1)) == manual.ids.end())
          fail(name, n, "a link to the section \"" + url.substr(1) + "\", which there is not");
        break;
      }
      case CMARK_NODE_IMAGE:
        dropped.push_back(n);
        break;
      // No break is needed, as fail never returns.
      case CMARK_NODE_HTML_BLOCK:
        fail(name, n, "HTML in the manual: the help file shows none but the section anchors");
      case CMARK_NODE_HTML_INLINE:
        // The anchors of the section headings were put in dropped by the first pass, so any other
        // inline HTML is an error.
        if (std::find(dropped.begin(), dropped.end(), n) == dropped.end())
          fail(name, n, "HTML in the manual: the help file shows none but the section anchors");
        break;
      default:
        break;
    }
  }

  if (!contents) throw ManualError(name + ": no section \"" + kContentsId + "\"");
  std::vector<std::string> listed;
  // The contents run to the next heading of whatever level; links after a subheading would not
  // count.
  for (cmark_node* n = cmark_node_next(contents); n && type(n) != CMARK_NODE_HEADING; n = cmark_node_next(n))
    for (const std::string& url : link_targets(n)) listed.push_back(url.substr(1));
  std::vector<std::string> others;
  for (const std::string& id : manual.ids)
    if (id != kContentsId) others.push_back(id);
  if (listed != others) fail(name, contents, "the contents must list every other section, in order, as links");

  // Nodes are freed only now, after both passes, since the collected pointers would otherwise
  // dangle. It must also precede rendering, which would still include them.
  for (cmark_node* n : dropped) {
    cmark_node* parent = cmark_node_parent(n);
    cmark_node_unlink(n);
    cmark_node_free(n);
    // A paragraph that held only a picture goes with it.
    if (parent && type(parent) == CMARK_NODE_PARAGRAPH && !cmark_node_first_child(parent)) {
      cmark_node_unlink(parent);
      cmark_node_free(parent);
    }
  }

  // The sections' headings are the rendered text's "<h2>"s, in order: the
  // text holds no other, since any "<" of the manual's own is escaped.
  std::string body = doc.html();
  // Each search resumes behind the tag just written, so the ids pair with the headings one to one.
  // The checks above ensure equal counts: every level-2 heading is at the top level and has an id.
  std::size_t at = 0;
  for (const std::string& id : manual.ids) {
    at = body.find("<h2>", at);
    const std::string tag = "<h2 id=\"" + id + "\">";
    body.replace(at, 4, tag);
    at += tag.size();
  }
  manual.help_file =
      "<html>\n<head><title>lumden help</title></head>\n<body>\n"
      "<!-- Made from docs/manual.md at build time: edit that file, not this one. -->\n" +
      ascii_html(body) + "</body>\n</html>\n";
  return manual;
}

// The line number keeps two examples of one section apart. It also means that adding a line above
// an example changes its fixture's name.
std::string example_file_name(const Example& example) {
  return example.section + "-" + std::to_string(example.first_line) + ".txt";
}

std::string splice_examples(const std::string& markdown, const Manual& manual,
                            const std::map<std::string, std::string>& fixtures) {
  std::vector<std::string> lines = lines_of(markdown);
  // From the last example up, so the earlier ones keep their lines.
  for (auto ex = manual.examples.rbegin(); ex != manual.examples.rend(); ++ex) {
    const auto found = fixtures.find(example_file_name(*ex));
    if (found == fixtures.end()) continue;
    const auto first = lines.begin() + ex->first_line;  // the line after the opening fence
    const auto last = lines.begin() + (ex->last_line - 1);  // the closing fence
    const std::vector<std::string> fresh = lines_of(found->second);
    // erase returns the place where the old text stood, even when the example was empty. Both
    // calls may invalidate iterators, so first and last are computed afresh for each example.
    lines.insert(lines.erase(first, last), fresh.begin(), fresh.end());
  }
  // Every line gets a line feed, so a manual that lacked one at its end gains it.
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

}  // namespace lumden::mkhelp
