#include "inference/goal_texts.h"

#include <algorithm>

#include "inference/env.h"
#include "runtime/text.h"
#include "terms/shared_state.h"
#include "terms/word_tests.h"

namespace lumden::inference {

namespace {

// The one word of a live proper name whose text (word_str) is that word.
const std::string* one_word_name(Live words) {
  const Live list = deref(words);
  if (!is_struct(list, Alt::cons) || !is_nil(slot(list, 1))) return nullptr;
  const Cell w = cell(deref(slot(list, 0)));
  if (w.tag != Tag::str || w.s->empty() || text::to_upper((*w.s)[0]) != (*w.s)[0]) return nullptr;
  if (w.s->find(' ') != std::string::npos) return nullptr;
  return w.s;
}

// Every element of a live phrase list, when each is joined with "and",
// "but" or nothing (each must then be matched); false for an "or" list.
bool and_elements(Live ml, std::vector<Live>& out) {
  ListWalk w;
  Live l = deref(slot(ml, 1));
  while (is_struct(l, Alt::ll)) {
    w.step();
    const Cell sep = cell(deref(slot(l, 0)));
    if (sep.tag != Tag::str || !is_and(*sep.s)) return false;
    out.push_back(slot(l, 1));
    l = deref(slot(l, 2));
  }
  return true;
}

void collect(Live v, std::vector<std::string>& out) {
  Deeper d;
  v = deref(v);
  const Cell c = cell(v);
  if (c.tag != Tag::st) return;
  switch (c.alt) {
    case Alt::cons: {  // the arguments of a compound, one after the other
      ListWalk w;
      for (Live l = v; is_struct(l, Alt::cons); l = deref(slot(l, 1))) {
        w.step();
        collect(slot(l, 0), out);
      }
      return;
    }
    case Alt::c:
      collect(slot(v, 1), out);
      return;
    case Alt::ml: {
      std::vector<Live> elements;
      if (!and_elements(v, elements)) return;
      for (Live e : elements) collect(e, out);
      return;
    }
    case Alt::p:
      if (const std::string* word = one_word_name(slot(v, 0)))
        if (std::find(out.begin(), out.end(), *word) == out.end()) out.push_back(*word);
      return;
    default: return;  // a negation, an expression, a named phrase, a word, a value
  }
}

// A definition that makes another text "is a" this one.
bool defined(const std::string& word) {
  const FactDb& sem = semantics();
  return sem.exists(t::f(fact::eq0, {t::s(word), Term::any()})) || sem.exists(t::f(fact::eq0, {Term::any(), t::s(word)})) ||
         sem.exists(t::f(fact::is0, {Term::any(), t::s(word)}));
}

}  // namespace

std::vector<kb::ArgText> goal_texts(Live args) {
  std::vector<kb::ArgText> out;
  const FactDb& sem = semantics();
  if (!sem.kind_ref(fact::eq).empty() || !sem.kind_ref(fact::is).empty()) return out;
  // Each argument meets the head's argument in its place.
  std::uint32_t k = 0;
  ListWalk w;
  for (Live l = deref(args); is_struct(l, Alt::cons); l = deref(slot(l, 1)), ++k) {
    w.step();
    std::vector<std::string> texts;
    collect(slot(l, 0), texts);
    for (std::string& text : texts)
      if (!defined(text)) out.push_back({k, std::move(text)});
  }
  return out;
}

}  // namespace lumden::inference
