// What the writer's files share: the nesting bound, the two steering facts,
// the phrase-variable rule and the one walk over every conjunction list.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/term.h"
#include "terms/sentence_types.h"

namespace lumden::writer {

// One level of nesting; deeper than kMaxTermDepth is a run error. Every
// writer that can meet itself again inside its term opens one, so the
// stack the writer takes is bounded whatever the term.
class Nest {
 public:
  Nest();
  ~Nest() { --depth_; }
  Nest(const Nest&) = delete;
  Nest& operator=(const Nest&) = delete;

 private:
  static int depth_;
};

bool q_flag();  // write_q_flag holds

inline void put(std::string& text, std::string_view word) {
  text += ' ';
  text += word;
}

// The open end: the last character written becomes "|"; nothing to replace
// on an empty text.
inline bool open_end(std::string& text) {
  if (text.empty()) return false;
  text.back() = '|';
  return true;
}

// The bare phrase variable f(name): its name, or nothing in a special question.
inline void bare_var(const Term& var, std::string& text) {
  if (!q_flag()) put(text, var.arg(0).as_str());
}

// The phrase-variable rule, for the named form `named`(name, content) and
// the bare f(name): in a special question the content (by `content`) or
// nothing, otherwise a blank and the name. Nothing when the term is neither.
template <class Content>
std::optional<bool> phrase_var(const Term& x, Name named, std::string& text, Content content) {
  if (x.is(named, 2)) {
    if (q_flag()) return content(x.arg(1), text);
    put(text, x.arg(0).as_str());
    return true;
  }
  if (x.is(alt::f, 1)) {
    bare_var(x, text);
    return true;
  }
  return std::nullopt;
}

// The plain separator after an element: none before the end, "," for the
// empty separator, else a blank and the separator word.
inline void plain_sep(const Term& rest, const std::string& sep, std::string& text) {
  if (rest.is(alt::n, 0)) return;
  if (sep.empty())
    text += ',';
  else
    put(text, sep);
}

// The chain of ll(separator, element, rest) cells of one list, in order,
// without recursion: each element by `element`, then `separator` with the
// rest after it; n ends it, n1 (where the end may be open) is the open end.
template <class Element, class Separator>
bool write_chain(const Term& chain, ChainEnd end, std::string& text, Element element, Separator separator) {
  const Term* link = &chain;
  while (link->is(alt::ll, 3)) {
    if (!element(link->arg(1), text)) return false;
    separator(link->arg(1), link->arg(2), link->arg(0).as_str(), text);
    link = &link->arg(2);
  }
  if (link->is(alt::n, 0)) return true;
  if (end == ChainEnd::open && link->is(alt::n1, 0)) return open_end(text);
  return false;
}

template <class Element>
bool write_plain_chain(const Term& chain, ChainEnd end, std::string& text, Element element) {
  return write_chain(chain, end, text, element,
                     [](const Term&, const Term& rest, const std::string& sep, std::string& t) { plain_sep(rest, sep, t); });
}

// The chain of a list ml(or-flag, chain); the or-flag is never written.
inline const Term* chain_of(const Term& list) { return list.is(alt::ml, 2) ? &list.arg(1) : nullptr; }

// A list ml(or-flag, chain) by the plain separators.
template <class Element>
bool write_plain_list(const Term& list, ChainEnd end, std::string& text, Element element) {
  const Term* chain = chain_of(list);
  return chain && write_plain_chain(*chain, end, text, element);
}

}  // namespace lumden::writer
