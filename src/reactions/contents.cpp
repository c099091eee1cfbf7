/*
 * Walks a chain and, through its "use chapter:" entries, the chains it names. gen_contents calls
 * itself from inside the chain walk, two blanks deeper each time: 4, 6, 8. wc_header spends the
 * `first` flag on the opening entry, and used_chapter picks the names out of stored sentences.
 * listing() holds the path from the outermost chapter down, which is what ends a cycle.
 */
#include "reactions/contents.h"

#include <algorithm>
#include <vector>

#include "inference/answer_output.h"
#include "kb/kb_file.h"
#include "runtime/extdb.h"
#include "runtime/output.h"
#include "terms/convert.h"
#include "terms/sentence_types.h"
#include "writer/writer.h"

namespace lumden::reactions {
namespace {

// The chapter a stored "use chapter:" entry names by one quoted text.
std::optional<std::string> used_chapter(const Term& entry) {
  if (!entry.is(alt::s, 1)) return std::nullopt;
  const Term& comm = entry.arg(0);
  if (!comm.is(alt::comm, 2) || !comm.arg(0).is_str() || comm.arg(0).as_str() != "use chapter") return std::nullopt;
  const Term& s = comm.arg(1);
  if (!s.is(alt::s, 3) || !s.arg(0).is(alt::s, 1)) return std::nullopt;
  const Term& np = s.arg(0).arg(0);
  if (!np.is(alt::n, 1) || !np.arg(0).is(alt::ml, 2)) return std::nullopt;
  const Term& ll = np.arg(0).arg(1);
  // The list must hold exactly one element; with a second one the entry names no chapter.
  if (!ll.is(alt::ll, 3) || !ll.arg(2).is(alt::n, 0)) return std::nullopt;
  const Term& el = ll.arg(1);
  if (!el.is(alt::n, 3) || !el.arg(1).is(alt::s, 1) || !el.arg(1).arg(0).is_str()) return std::nullopt;
  return el.arg(1).arg(0).as_str();
}

// The chapters whose listing is in progress, outermost first.
std::vector<std::string>& listing() {
  static std::vector<std::string> chapters;
  return chapters;
}

}  // namespace

bool wc_header1(const Term& entry, const std::string& pad) {
  if (entry.is(alt::c, 2)) {
    auto sent = terms::from_generic::sent_list(entry.arg(0));
    std::string text = pad;
    if (sent && write_sent(*sent, text)) inference::write_stream("\n" + text);
    return false;
  }
  return entry.is(alt::s, 1);
}

bool wc_header(const Term& entry, int indent, bool& first) {
  if (!first) return true;
  first = false;
  return wc_header1(entry, std::string(static_cast<std::size_t>(std::max(indent, 0)), ' '));
}

void gen_contents(int indent, const std::string& chain) {
  if (!extdb::is_open(DbSelector::kb)) return;
  std::vector<std::string>& open = listing();
  // Only the current path counts. When A uses B and B uses A, the second A stops here, but a
  // chapter used by two others is listed under both.
  if (std::find(open.begin(), open.end(), chain) != open.end()) return;
  open.push_back(chain);
  struct Pop {
    std::vector<std::string>& open;
    ~Pop() { open.pop_back(); }
  } pop{open};
  bool first = true;
  extdb::chain_terms(DbSelector::kb, chain, kb::kbterm_type(), [&](const Term& entry, Ref) {
    // Later clauses come through as true with nothing written; used_chapter then turns them down
    // because they are not s(...).
    if (!wc_header(entry, indent, first)) return kNext;
    if (auto used = used_chapter(entry)) gen_contents(indent + 2, *used);
    return kNext;
  });
}

}  // namespace lumden::reactions
