#include "kb/index.h"

#include <algorithm>
#include <optional>

#include "kb/chains.h"
#include "kb/kb_file.h"
#include "runtime/term_text.h"
#include "runtime/text.h"
#include "terms/accessors.h"
#include "terms/conv_util.h"
#include "terms/convert.h"
#include "terms/shared_state.h"

namespace lumden::kb {

namespace {

constexpr DbSelector kKb = DbSelector::kb;

// The proper name of p(words): each word capitalised, last word first.
std::string proper_name(const Term& words) {
  std::string out;
  const auto& ws = words.elements();
  for (auto it = ws.rbegin(); it != ws.rend(); ++it) {
    std::string w = it->as_str();
    if (!w.empty()) w[0] = text::to_upper(w[0]);
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

std::optional<std::string> verb_key(const Term& v) {
  if (v.is(alt::w, 4)) return v.arg(1).as_str();
  if (v.is(alt::f, 1)) return std::string("@");
  return std::nullopt;
}

std::optional<std::string> noun_key(const Term& n) {
  if (n.is(alt::w, 4)) return n.arg(1).as_str();
  if (n.is(alt::p, 1) && n.arg(0).is_list() && !n.arg(0).elements().empty()) return proper_name(n.arg(0));
  if (n.is(alt::s, 1)) return n.arg(0).as_str();
  if (n.is(alt::v, 1) || n.is(alt::f, 1)) return std::string("@");
  return std::nullopt;
}

// One key at most per noun-phrase element.
void element_noun_key(const Term& e, std::vector<std::string>& keys) {
  if (auto noun = terms::get_noun_(e))
    if (auto k = noun_key(*noun)) {
      keys.push_back(*k);
      return;
    }
  if (e.is(alt::f, 1)) keys.push_back("@");
}

bool open_predicate(const Term& sent) { return sent.is(alt::s, 3) && sent.arg(1).is(alt::f, 1); }

}  // namespace

std::vector<std::string> get_pred_for_ind(const Term& sent) {
  if (open_predicate(sent)) return {"@"};
  std::vector<std::string> keys;
  terms::get_predp1(sent, [&](const Term& e) {
    if (auto verb = terms::get_pred_(e))
      if (auto k = verb_key(*verb)) {
        keys.push_back(*k);
        return kNext;
      }
    if (e.is(alt::f, 1)) keys.push_back("@");
    return kNext;
  });
  return keys;
}

std::vector<std::string> get_subjnoun_for_ind(const Term& sent) {
  if (sent.is(alt::s, 3) && sent.arg(0).is(alt::f, 1)) return {"@"};
  std::vector<std::string> keys;
  terms::get_subjnounp(sent, [&](const Term& e) {
    element_noun_key(e, keys);
    return kNext;
  });
  return keys;
}

std::vector<std::string> get_dirobjnoun_for_ind(const Term& sent) {
  if (open_predicate(sent)) return {"@"};
  std::vector<std::string> keys;
  terms::get_dirobj(sent, [&](const Term& d) {
    if (d.is(alt::d, 1) && d.arg(0).is(alt::f, 1)) {
      keys.push_back("@");
      return kNext;
    }
    terms::get_dirobjnounp_(d, [&](const Term& e) {
      element_noun_key(e, keys);
      return kNext;
    });
    return kNext;
  });
  return keys;
}

IndexWords index_words(const Term& sent) {
  return {get_pred_for_ind(sent), get_subjnoun_for_ind(sent), get_dirobjnoun_for_ind(sent)};
}

namespace {

using terms::conv::c_args;
using terms::conv::is_atom;

// The plain statement's head read as it stands, without making its
// sentence: a subject and verb elements whose objects, determiners, clauses
// and modifiers are all empty or plain noun lists, and whose words are ones
// the sentence holds unchanged (w/4, p/1, s/1, i/1, r/1, e/1). The keys come
// from those same word terms, by the same rules as the sentence's. Every
// form taken here is one the conversion turns into the sentence the rules
// read; anything else is false, and the sentence is made after all.
class PlainHead {
 public:
  explicit PlainHead(IndexWords& out) : out_(out) {}

  bool read(const Term& head) {
    const Terms* a = c_args(head, "s", 3);
    if (!a || !senttype((*a)[2])) return false;
    const Terms* sp = c_args((*a)[0], "sp", 1);
    if (!sp || !noun_list((*sp)[0], out_.subjs)) return false;
    const Terms* pp = c_args((*a)[1], "pp", 1);
    if (!pp) return false;
    const Terms* vp = c_args((*pp)[0], "vp", 1);
    return vp && verb_list((*vp)[0]);
  }

 private:
  IndexWords& out_;

  static bool senttype(const Term& g) {
    const Terms* a = c_args(g, "st", 1);
    if (!a) a = c_args(g, "q", 1);
    if (a) return (*a)[0].is(alt::a, 1) && (*a)[0].arg(0).is_str();
    return is_atom(g, "or");
  }

  // A word the conversion passes through as it is.
  static bool kept_word(const Term& w) {
    if (w.is(alt::w, 4)) return w.arg(1).is_str();
    if (w.is(alt::s, 1)) return w.arg(0).is_str();
    if (w.is(alt::p, 1)) {
      if (!w.arg(0).is_list()) return false;
      for (const Term& e : w.arg(0).elements())
        if (!e.is_str()) return false;
      return true;
    }
    return w.is(alt::i, 1) || w.is(alt::r, 1) || w.is(alt::e, 1);
  }

  // c("np", [ml(flag, links)]) of elements c("np1", [a("n"), word, a("n")]).
  static bool noun_list(const Term& g, std::vector<std::string>& keys) {
    const Terms* np = c_args(g, "np", 1);
    if (!np) return false;
    const Term& ml = (*np)[0];
    if (!ml.is(alt::ml, 2) || !ml.arg(0).is_int()) return false;
    const Term* link = &ml.arg(1);
    for (; link->is(alt::ll, 3); link = &link->arg(2)) {
      if (!link->arg(0).is_str()) return false;
      const Terms* e = c_args(link->arg(1), "np1", 3);
      if (!e || !is_atom((*e)[0], "n") || !kept_word((*e)[1]) || !is_atom((*e)[2], "n")) return false;
      if (auto k = noun_key((*e)[1])) keys.push_back(std::move(*k));
    }
    return link->is(alt::n, 0) || link->is(alt::n1, 0);
  }

  // ml(flag, links) of elements c("vp1", [verb, object, a("n"), a("n"), a("n")]).
  bool verb_list(const Term& ml) {
    if (!ml.is(alt::ml, 2) || !ml.arg(0).is_int()) return false;
    const Term* link = &ml.arg(1);
    for (; link->is(alt::ll, 3); link = &link->arg(2)) {
      if (!link->arg(0).is_str()) return false;
      const Terms* e = c_args(link->arg(1), "vp1", 5);
      if (!e || !(*e)[0].is(alt::w, 4) || !(*e)[0].arg(1).is_str()) return false;
      for (std::size_t i = 2; i < 5; ++i)
        if (!is_atom((*e)[i], "n")) return false;
      if (auto k = verb_key((*e)[0])) out_.preds.push_back(std::move(*k));
      const Term& d = (*e)[1];
      if (is_atom(d, "n")) continue;
      const Terms* dobj = c_args(d, "do", 1);
      if (!dobj || !noun_list((*dobj)[0], out_.objs)) return false;
    }
    return link->is(alt::n, 0);
  }
};

// As head_words, into `words` (emptied first, their room kept); false when
// the head converts to no sentence.
bool read_head_words(const Term& head, IndexWords& words) {
  words.preds.clear();
  words.subjs.clear();
  words.objs.clear();
  if (PlainHead(words).read(head)) return true;
  auto sent = terms::from_generic::sent_list(head);
  if (!sent) return false;
  words = index_words(*sent);
  return true;
}

}  // namespace

std::optional<IndexWords> head_words(const Term& head) {
  IndexWords words;
  if (!read_head_words(head, words)) return std::nullopt;
  return words;
}

namespace {

constexpr std::size_t kRefsWordWidth = 15, kRefsRefWidth = 10;

// The text cut to `width` bytes and right-aligned in them with spaces in
// front, as "%15.15s" writes it; in place, since every store makes such keys.
void append_field(std::string& out, std::string_view text, std::size_t width) {
  const std::size_t n = std::min(text.size(), width);
  out.append(width - n, ' ');
  out.append(text.data(), n);
}

}  // namespace

std::string refs_key(std::string_view word, std::string_view ref_text) {
  std::string key;
  key.reserve(kRefsWordWidth + kRefsRefWidth);
  append_field(key, word, kRefsWordWidth);
  append_field(key, ref_text, kRefsRefWidth);
  return key;
}

std::string refs_prefix(std::string_view word) {
  std::string key;
  append_field(key, word, kRefsWordWidth);
  return key;
}

RefsKeys::RefsKeys(std::string_view ref_text) : ref_text_(ref_text), key_(refs_key({}, ref_text)) {}

std::string_view RefsKeys::of(std::string_view word) {
  const std::size_t n = std::min(word.size(), kRefsWordWidth);
  std::fill_n(key_.begin(), kRefsWordWidth - n, ' ');
  std::copy_n(word.data(), n, key_.begin() + static_cast<std::ptrdiff_t>(kRefsWordWidth - n));
  return key_;
}

void insert_key(DbSelector db, BtSelector bt, std::string_view key, Ref ref) {
  if (extdb::key_search(db, bt, key)) return;
  extdb::key_insert(db, bt, key, ref);
}

namespace {

// The trees one indexing step needs, looked up once.
struct Trees {
  std::optional<BtSelector> refs, chains, chainn;
  std::optional<BtSelector> preds, subjs, objs;  // a word tree without its name is not written
  bool complete() const { return refs && chains && chainn; }
};

// As ind_name() for each tree, the facts read once: the first fact of a
// name gives its tree. Read again only once the facts have changed, as
// every store asks.
Trees index_trees() {
  static Trees kept;
  static std::optional<std::uint64_t> kept_at;  // the facts' count of changes when read
  const FactDb& facts = dialogue_state();
  if (kept_at == facts.changes()) return kept;
  Trees tr;
  const std::pair<std::string_view, std::optional<BtSelector>*> wanted[] = {
      {kRefs, &tr.refs}, {kChainsTree, &tr.chains}, {kChainn, &tr.chainn},
      {kPreds, &tr.preds}, {kSubjs, &tr.subjs},     {kObjs, &tr.objs}};
  for (const Term& f : dialogue_state().all(fact::ind_name)) {
    for (const auto& [name, slot] : wanted)
      if (!*slot && f.arg(1).as_str() == name) *slot = BtSelector{static_cast<std::uint32_t>(f.arg(0).as_int())};
  }
  kept = tr;
  kept_at = facts.changes();
  return tr;
}

// The tree cuts keys to its key length; a saved cursor key is compared the
// same way, so a long word does not lose the cursor.
std::string cut(DbSelector db, BtSelector bt, std::string_view key) {
  const auto n = static_cast<std::size_t>(extdb::bt_keylen(db, bt));
  return std::string(key.substr(0, std::min(n, key.size())));
}

// A word tree whose cursor scans may be walking ("preds", "subjs").
void insert_kept(std::optional<BtSelector> w, const std::vector<std::string>& keys, BtSelector refs, Ref ref,
                 RefsKeys& rk) {
  if (!w) return;
  auto saved = extdb::key_current(kKb, *w);
  for (const std::string& k : keys) {
    extdb::key_insert(kKb, *w, k, ref);
    extdb::key_insert(kKb, refs, rk.of(k), ref);
  }
  if (saved)
    extdb::key_search_ref(kKb, *w, saved->first, saved->second);
  else
    (void)extdb::key_first(kKb, *w);
}

// Removes a pair that is there; an entry stored without index entries has
// none to remove, and that is no error.
bool delete_pair(BtSelector bt, std::string_view key, Ref ref) {
  if (!extdb::key_search_ref(kKb, bt, key, ref)) return false;
  extdb::key_delete(kKb, bt, key, ref);
  return true;
}

void delete_kept(std::optional<BtSelector> w, const std::vector<std::string>& keys, BtSelector refs, Ref ref,
                 RefsKeys& rk) {
  if (!w) return;
  auto saved = extdb::key_current(kKb, *w);
  bool saved_gone = false;
  for (const std::string& k : keys) {
    const bool removed = delete_pair(*w, k, ref);
    delete_pair(refs, rk.of(k), ref);
    if (removed && saved && cut(kKb, *w, k) == saved->first && ref == saved->second) saved_gone = true;
  }
  if (!saved) {
    (void)extdb::key_first(kKb, *w);
  } else if (!saved_gone) {
    extdb::key_search_ref(kKb, *w, saved->first, saved->second);
  } else if (!extdb::key_next(kKb, *w)) {  // no current entry: the first key
    (void)extdb::key_prev(kKb, *w);
  }
}

void insert_objects(std::optional<BtSelector> objs, const std::vector<std::string>& keys, BtSelector refs, Ref ref,
                    RefsKeys& rk) {
  if (!objs) return;
  for (const std::string& k : keys) {
    extdb::key_insert(kKb, *objs, k, ref);
    extdb::key_insert(kKb, refs, rk.of(k), ref);
  }
}

void delete_objects(std::optional<BtSelector> objs, const std::vector<std::string>& keys, BtSelector refs, Ref ref,
                    RefsKeys& rk) {
  if (!objs) return;
  for (const std::string& k : keys) {
    delete_pair(*objs, k, ref);
    delete_pair(refs, rk.of(k), ref);
  }
}

void insert_chain_entry(const Trees& tr, std::string_view t, std::string_view chain) {
  if (auto c = extdb::key_search(kKb, *tr.chainn, chain)) {
    extdb::key_insert(kKb, *tr.chains, t, *c);
    return;
  }
  declare_kb_types();
  static const TypeRef string_type = TypeRef::parse("string");
  const Ref c = extdb::chain_insertz(kKb, kChainsChain, string_type, t::s(chain));
  extdb::key_insert(kKb, *tr.chainn, chain, c);
  extdb::key_insert(kKb, *tr.chains, t, c);
}

void index_sentence(const Trees& tr, std::string_view chain, const IndexWords& words, Ref ref) {
  RefsKeys rk(ref_text(ref));
  insert_kept(tr.preds, words.preds, *tr.refs, ref, rk);
  insert_kept(tr.subjs, words.subjs, *tr.refs, ref, rk);
  insert_objects(tr.objs, words.objs, *tr.refs, ref, rk);
  insert_chain_entry(tr, rk.ref_text(), chain);
}

// The word entries of one sentence, then its chain entry; false when the
// chain is not registered (the word entries are gone already).
bool unindex_sentence(const Trees& tr, std::string_view chain, const IndexWords& words, Ref ref) {
  RefsKeys rk(ref_text(ref));
  delete_kept(tr.preds, words.preds, *tr.refs, ref, rk);
  delete_kept(tr.subjs, words.subjs, *tr.refs, ref, rk);
  delete_objects(tr.objs, words.objs, *tr.refs, ref, rk);
  auto c = extdb::key_search(kKb, *tr.chainn, chain);
  if (!c) return false;
  delete_pair(*tr.chains, rk.ref_text(), *c);
  return true;
}


void index_words_of(std::string_view chain, const IndexWords& words, Ref ref) {
  Trees tr = index_trees();
  if (!tr.complete()) return;
  index_sentence(tr, chain, words, ref);
}

bool unindex_words_of(std::string_view chain, const IndexWords& words, Ref ref) {
  Trees tr = index_trees();
  if (!tr.complete()) return true;
  return unindex_sentence(tr, chain, words, ref);
}

}  // namespace

void insert_ind1(int flag, std::string_view chain, const Term& sent, Ref ref) {
  if (flag != 1 || !indexing_flag()) return;
  index_words_of(chain, index_words(sent), ref);
}

void insert_ind(int flag, std::string_view chain, const Term& entry, Ref ref) {
  if (flag != 1 || !entry.is(alt::c, 2) || !indexing_flag()) return;
  // Every store reads its keys: their lists keep their room from one to the next.
  thread_local IndexWords words;
  if (read_head_words(entry.arg(0), words)) index_words_of(chain, words, ref);
}

bool delete_ind1(int flag, std::string_view chain, const Term& sent, Ref ref) {
  if (flag != 1 || !indexing_flag()) return true;
  return unindex_words_of(chain, index_words(sent), ref);
}

void delete_ind(int flag, std::string_view chain, const Term& entry, Ref ref) {
  if (flag != 1 || !entry.is(alt::c, 2) || !indexing_flag()) return;
  if (auto words = head_words(entry.arg(0))) unindex_words_of(chain, *words, ref);
}

void adj_ind_ins(std::string_view chain) {
  if (!indexing_flag()) return;
  Trees tr = index_trees();
  if (!tr.complete()) return;
  clause(chain, [&](const Term& head, const Term&, Ref ref) {
    if (auto words = head_words(head)) index_sentence(tr, chain, *words, ref);
    return kNext;
  });
}

bool adj_ind_del(std::string_view chain) {
  if (!indexing_flag()) return true;
  Trees tr = index_trees();
  if (tr.complete())
    clause(chain, [&](const Term& head, const Term&, Ref ref) {
      if (auto words = head_words(head)) unindex_sentence(tr, chain, *words, ref);
      return kNext;
    });
  auto chainn = ind_name(kChainn);
  if (!chainn) return true;
  auto c = extdb::key_search(kKb, *chainn, chain);
  if (!c) return false;
  extdb::term_delete(kKb, kChainsChain, *c);
  extdb::key_delete(kKb, *chainn, chain, *c);
  return true;
}

}  // namespace lumden::kb
