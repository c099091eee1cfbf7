#include "kb/clause_index.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kb/chains.h"
#include "kb/entries.h"
#include "kb/kb_file.h"
#include "runtime/errors.h"
#include "runtime/kept_by_list.h"
#include "runtime/text.h"
#include "runtime/ui_port.h"
#include "terms/shared_state.h"

namespace lumden::kb {

namespace {

constexpr DbSelector kKb = DbSelector::kb;
constexpr std::uint32_t kNoChain = 0xffffffffu;

struct KeyHash {
  std::size_t operator()(const ArgKey& k) const {
    return std::hash<std::int64_t>()(k.value) * 31 + static_cast<std::size_t>(k.kind);
  }
};

using Positions = std::vector<std::uint32_t>;

// The clauses of one head name.
struct Named {
  Positions all;                                       // in order
  Positions unkeyed;                                   // first argument of no key
  std::unordered_map<ArgKey, Positions, KeyHash> keyed;
  // The lists handed out, made on request for the chain left out then.
  std::uint32_t lists_leave_out = kNoChain;
  std::shared_ptr<const ClauseList> all_list, unkeyed_list;
  std::unordered_map<ArgKey, std::shared_ptr<const ClauseList>, KeyHash> lists;
  // The clauses by the texts their heads hold, made when a goal first
  // brings texts (see clauses_for), and those whose heads hold a variable,
  // which every text lets through.
  bool texts_made = false;
  std::unordered_map<std::string, Positions> by_text;
  Positions open;
  void forget_lists() {
    all_list.reset();
    unkeyed_list.reset();
    lists.clear();
  }
};

struct Index {
  bool built = false;
  std::uint64_t version = 0;          // extdb::chain_version of what it holds
  std::vector<std::string> chains;    // every chain but "chains", in the database's order
  std::shared_ptr<std::deque<StoredClause>> clauses;
  std::vector<std::uint32_t> chain_of;  // per clause: its chain's place in `chains`
  std::vector<std::string> names;       // per clause: its head's name
  std::vector<ArgKey> keys;             // per clause: its first argument's key
  std::unordered_map<Ref, std::uint32_t> at_ref;
  std::unordered_map<std::string, Named> by_name;
  std::size_t kept_nodes = 0;  // the nodes of the clauses kept decoded
  // The future work chain's place in `chains`, kept while the dialogue's
  // facts and the chains stay as they were when it was found: a proof asks
  // for it at every goal.
  std::uint32_t future = kNoChain;
  std::uint64_t future_changes = 0;
  std::size_t future_chains = 0;
  bool future_known = false;
  // The names asked for last, with their entries of by_name (which stay
  // where they are until the index is made anew): a proof asks for the
  // same few names goal after goal.
  struct Asked {
    std::string name;
    Named* named = nullptr;
  };
  static constexpr std::size_t kAsked = 4;
  Asked asked[kAsked];
  std::size_t asked_next = 0;
};

Index& index() {
  static Index* i = [] {
    on_reset_state([] { index() = Index(); });
    return new Index;
  }();
  return *i;
}

const std::string* head_name(const Term& head) {
  if (!head.is(alt::c, 2) || !head.arg(0).is_str() || !head.arg(1).is_list()) return nullptr;
  return &head.arg(0).as_str();
}

// Calls `f` with each text the term holds anywhere (a string; a name of
// one word also as its text, which begins with a capital); sets `open`
// when it holds a variable v(Name) or a phrase-variable form, which may
// match any text.
template <class F>
void each_text(const Term& t, bool& open, F&& f) {
  if (t.is_str()) {
    f(std::string_view(t.as_str()));
    return;
  }
  if (t.is_list()) {
    for (const Term& e : t.elements()) each_text(e, open, f);
    return;
  }
  if (!t.is_compound()) return;
  const Terms& args = t.args();
  if (t.is(alt::v, 1) && args[0].is_str()) open = true;
  if (t.is(alt::p, 1) && args[0].is_list() && args[0].elements().size() == 1 && args[0].elements()[0].is_str()) {
    const std::string& word = args[0].elements()[0].as_str();
    if (!word.empty() && text::to_upper(word[0]) != word[0]) {
      std::string capital = word;
      capital[0] = text::to_upper(word[0]);
      f(std::string_view(capital));
    }
  }
  if (t.is(alt::c, 2)) {
    // A phrase-variable form c("f...", [s(Var) | ...]), or no well-made compound.
    if (!args[0].is_str() || !args[1].is_list()) {
      open = true;
    } else {
      const std::string& name = args[0].as_str();
      const Terms& items = args[1].elements();
      if (!name.empty() && name[0] == 'f' && !items.empty() && items[0].is(alt::s, 1) && items[0].arg(0).is_str())
        open = true;
    }
  }
  for (const Term& a : args) each_text(a, open, f);
}

void head_texts(const Term& t, std::vector<std::string>& out, bool& open) {
  each_text(t, open, [&](std::string_view text) {
    if (std::find(out.begin(), out.end(), text) == out.end()) out.emplace_back(text);
  });
}

std::string text_key(std::uint32_t arg, const std::string& text) { return std::to_string(arg) + ":" + text; }

// The texts each argument of a head holds, as text_key gives them; `open`
// when the head holds a variable anywhere.
std::vector<std::string> arg_text_keys(const Term& head, bool& open) {
  std::vector<std::string> keys;
  if (!head.is(alt::c, 2) || !head.arg(1).is_list()) {
    open = true;
    return keys;
  }
  std::uint32_t k = 0;
  for (const Term& arg : head.arg(1).elements()) {
    std::vector<std::string> texts;
    head_texts(arg, texts, open);
    for (const std::string& text : texts) keys.push_back(text_key(k, text));
    ++k;
  }
  return keys;
}

ArgKey first_arg_key(const Term& head) {
  const Terms& args = head.arg(1).elements();
  return args.empty() ? ArgKey{} : stored_arg_key(args[0]);
}

// The order of two clauses: their chains, then their entries (an entry is
// only ever appended, so the later reference stands later in its chain).
bool before(const Index& ix, std::uint32_t a, std::uint32_t b) {
  const std::uint32_t ca = ix.chain_of[a], cb = ix.chain_of[b];
  if (ca != cb) return ca < cb;
  return (*ix.clauses)[a].ref < (*ix.clauses)[b].ref;
}

void insert_in_order(const Index& ix, Positions& list, std::uint32_t at) {
  if (list.empty() || before(ix, list.back(), at)) {
    list.push_back(at);
    return;
  }
  auto it = std::upper_bound(list.begin(), list.end(), at, [&](std::uint32_t a, std::uint32_t b) { return before(ix, a, b); });
  list.insert(it, at);
}

// The head of the clause at k, read from the database when the index does
// not keep it; nothing when it is gone.
std::optional<Term> head_at(const Index& ix, std::uint32_t k) {
  const StoredClause& c = (*ix.clauses)[k];
  if (c.kept) return c.head;
  ClauseList one(std::vector<StoredClause>{c});
  const StoredClause* read = one.at(0);
  if (!read) return std::nullopt;
  return read->head;
}

void add_texts(const Index& ix, Named& n, std::uint32_t k, const Term& head) {
  bool open = false;
  const std::vector<std::string> texts = arg_text_keys(head, open);
  if (open) {
    insert_in_order(ix, n.open, k);
    return;
  }
  for (const std::string& text : texts) insert_in_order(ix, n.by_text[text], k);
}

void make_texts(const Index& ix, Named& n) {
  n.texts_made = true;
  for (std::uint32_t k : n.all) {
    if (auto head = head_at(ix, k))
      add_texts(ix, n, k, *head);
    else
      insert_in_order(ix, n.open, k);  // gone: passed over when it is taken
  }
}

void add_clause(Index& ix, std::uint32_t chain, const Term& head, const Term& body, Ref ref) {
  const std::string* name = head_name(head);
  if (!name) return;
  const auto at = static_cast<std::uint32_t>(ix.clauses->size());
  const std::size_t room = ix.kept_nodes < kMaxKeptNodes ? kMaxKeptNodes - ix.kept_nodes : 0;
  const std::size_t size = room > 0 && ix.clauses->size() < kMaxKeptClauses ? count_nodes(head, room) + count_nodes(body, room) : 0;
  if (size > 0 && size <= room) {
    ix.kept_nodes += size;
    ix.clauses->push_back({head, body, ref, true, nullptr});
  } else {
    ix.kept_nodes = kMaxKeptNodes;  // the clauses after it are not kept either: one place where reading starts
    ix.clauses->push_back({Term(), Term(), ref, false, nullptr});
  }
  ix.chain_of.push_back(chain);
  ix.at_ref[ref] = at;
  Named& n = ix.by_name[*name];
  n.forget_lists();
  insert_in_order(ix, n.all, at);
  const ArgKey key = first_arg_key(head);
  ix.names.push_back(*name);
  ix.keys.push_back(key);
  insert_in_order(ix, key.kind == ArgKey::Kind::any ? n.unkeyed : n.keyed[key], at);
  if (n.texts_made) add_texts(ix, n, at, head);
}

void build(Index& ix) {
  ix = Index();
  ix.built = true;
  ix.version = extdb::chain_version(kKb);
  ix.clauses = std::make_shared<std::deque<StoredClause>>();
  for (const std::string& chain : extdb::chain_names(kKb)) {
    if (chain == kChainsChain) continue;
    const auto rank = static_cast<std::uint32_t>(ix.chains.size());
    ix.chains.push_back(chain);
    chain_clauses(chain, [&](const Term& head, const Term& body, Ref ref) {
      add_clause(ix, rank, head, body, ref);
      return kNext;
    });
  }
}

// The index as the database stands now.
Index& current() {
  Index& ix = index();
  if (!ix.built || ix.version != extdb::chain_version(kKb)) build(ix);
  return ix;
}

std::uint32_t rank_of(const Index& ix, std::string_view chain) {
  for (std::size_t k = 0; k < ix.chains.size(); ++k)
    if (ix.chains[k] == chain) return static_cast<std::uint32_t>(k);
  return kNoChain;
}

// The positions of two ordered lists merged in order, leaving out a chain
// and, when a first-argument key is given, the clauses of another key.
std::shared_ptr<const ClauseList> list_of(const Index& ix, const Positions& a, const Positions* b,
                                          std::uint32_t leave_out, const ArgKey& key = {}) {
  std::vector<std::uint32_t> at;
  at.reserve(a.size() + (b ? b->size() : 0));
  auto keep = [&](std::uint32_t k) {
    if (ix.chain_of[k] == leave_out) return;
    if (key.kind != ArgKey::Kind::any && ix.keys[k].kind != ArgKey::Kind::any && !(ix.keys[k] == key)) return;
    at.push_back(k);
  };
  std::size_t i = 0, j = 0;
  if (b) {
    while (i < a.size() && j < b->size()) keep(before(ix, a[i], (*b)[j]) ? a[i++] : (*b)[j++]);
    while (j < b->size()) keep((*b)[j++]);
  }
  while (i < a.size()) keep(a[i++]);
  return std::make_shared<const ClauseList>(ix.clauses, std::move(at));
}

// The place of the future work chain among the chains. Asked at every
// goal, so the usual case (no problem open, the work chains named) reads
// the work_chain facts in place; the others go through get_work_chain.
std::uint32_t find_future_rank(const Index& ix) {
  static const FactDb::KindRef problem = dialogue_state().kind_ref(fact::probl_id0);
  static const FactDb::KindRef work = dialogue_state().kind_ref(fact::work_chain);
  if (problem.empty()) {
    std::uint32_t rank = kNoChain;
    const bool named = work.each([&](const Term& f) {
      if (!f.arg(0).is_str() || f.arg(0).as_str() != "future" || !f.arg(1).is_str()) return kNext;
      rank = rank_of(ix, f.arg(1).as_str());
      return kStop;
    });
    if (named) return rank;
  }
  return rank_of(ix, get_work_chain("future"));
}

std::uint32_t future_rank(Index& ix) {
  const FactDb& facts = dialogue_state();
  if (!ix.future_known || ix.future_changes != facts.changes() || ix.future_chains != ix.chains.size()) {
    ix.future = find_future_rank(ix);
    // Read after the search: naming the work chains the first time adds facts.
    ix.future_changes = facts.changes();
    ix.future_chains = ix.chains.size();
    ix.future_known = true;
  }
  return ix.future;
}

}  // namespace

const StoredClause* ClauseList::at(std::size_t k) const {
  const StoredClause& c = store_ ? (*store_)[at_[k]] : owned_[k];
  if (c.kept) return &c;
  Term entry;
  try {
    entry = extdb::ref_term(DbSelector::kb, c.ref, kbterm_type());
  } catch (const RunError& e) {
    if (e.code() == err::kBadRef) return nullptr;  // deleted meanwhile
    throw;
  }
  if (!entry.is(alt::c, 2)) return nullptr;
  read_ = {entry.arg(0), entry.arg(1), c.ref, false, nullptr};  // not kept: read again next time
  return &read_;
}

ArgKey ArgKey::atom(std::string_view text) { return {Kind::atom, Name(text).id()}; }
ArgKey ArgKey::compound(std::string_view name) {
  // "sc1" and "sc11" match each other: one key.
  return {Kind::compound, Name(name == "sc11" ? std::string_view("sc1") : name).id()};
}

ArgKey stored_arg_key(const Term& arg) {
  if (arg.is(alt::i, 1) && arg.arg(0).is_int()) return ArgKey::integer(arg.arg(0).as_int());
  if (arg.is(alt::a, 1) && arg.arg(0).is_str()) return ArgKey::atom(arg.arg(0).as_str());
  if (arg.is(alt::c, 2) && arg.arg(0).is_str() && arg.arg(1).is_list()) {
    const std::string& name = arg.arg(0).as_str();
    const Terms& args = arg.arg(1).elements();
    // A phrase-variable form c("f...", [s(Var) | ...]) matches terms of any name.
    const bool phrase_variable = !name.empty() && name[0] == 'f' && !args.empty() && args[0].is(alt::s, 1) &&
                                 args[0].arg(0).is_str();
    if (!phrase_variable) return ArgKey::compound(name);
  }
  return {};
}

std::shared_ptr<const ClauseList> clauses_for(std::string_view name, const ArgKey& key,
                                              const std::vector<ArgText>& texts) {
  ui().process_events();
  Index& ix = current();
  // clause() leaves out the future work chain (and names the work chains on
  // its first walk over a database with chains).
  const std::uint32_t leave_out = ix.chains.empty() ? kNoChain : future_rank(ix);
  Named* named = nullptr;
  for (const Index::Asked& a : ix.asked)
    if (a.named && a.name == name) {
      named = a.named;
      break;
    }
  if (!named) {
    auto it = ix.by_name.find(std::string(name));
    if (it == ix.by_name.end()) {
      static const Positions none;
      return list_of(ix, none, nullptr, kNoChain);
    }
    named = &it->second;
    Index::Asked& a = ix.asked[ix.asked_next++ % Index::kAsked];
    a.name = name;
    a.named = named;
  }
  Named& n = *named;
  if (n.lists_leave_out != leave_out) {
    n.forget_lists();
    n.lists_leave_out = leave_out;
  }
  if (!texts.empty()) {
    // The clauses that hold the goal's rarest text, or a variable.
    if (!n.texts_made) make_texts(ix, n);
    static const Positions none;
    const Positions* fewest = nullptr;
    for (const ArgText& text : texts) {
      auto found = n.by_text.find(text_key(text.arg, text.text));
      const Positions* list = found == n.by_text.end() ? &none : &found->second;
      if (!fewest || list->size() < fewest->size()) fewest = list;
    }
    return list_of(ix, *fewest, &n.open, leave_out, key);
  }
  if (key.kind == ArgKey::Kind::any) {
    if (!n.all_list) n.all_list = list_of(ix, n.all, nullptr, leave_out);
    return n.all_list;
  }
  // A list made before for the key: one look-up, the one a proof makes at
  // nearly every goal.
  if (auto made = n.lists.find(key); made != n.lists.end() && made->second) return made->second;
  auto keyed = n.keyed.find(key);
  if (keyed == n.keyed.end()) {
    // No clause has that key: the clauses of no key alone.
    if (!n.unkeyed_list) n.unkeyed_list = list_of(ix, n.unkeyed, nullptr, leave_out);
    return n.unkeyed_list;
  }
  auto& made = n.lists[key];
  if (!made) made = list_of(ix, keyed->second, &n.unkeyed, leave_out);
  return made;
}

namespace {

// The texts of a head's arguments, and whether it holds a variable, kept
// for the heads tested lately: the word index delivers the same decoded
// heads to every question about their words, and walking a parsed
// statement's head costs more than testing it. A head is known by its
// argument list; each argument's texts are kept by the argument's identity
// as well, since the statements the word index decodes share their phrases
// (a subject or an object met in many statements is one term). An entry
// holds its term, so the address cannot be reused.
class HeadTexts {
 public:
  struct ArgTexts {
    std::vector<std::string> texts;
    bool open = false;
  };
  struct Texts {
    std::vector<std::shared_ptr<const ArgTexts>> args;
    bool open = false;
  };
  const Texts& of(const Term& args) {
    if (const Texts* known = heads_.find(args)) return *known;
    Texts made;
    for (const Term& arg : args.elements()) {
      made.args.push_back(texts_of(arg));
      made.open = made.open || made.args.back()->open;
    }
    return heads_.keep(args, std::move(made));
  }
  void clear() {
    heads_.clear();
    parts_.clear();
  }

 private:
  std::shared_ptr<const ArgTexts> texts_of(const Term& arg) {
    auto walk = [&] {
      auto made = std::make_shared<ArgTexts>();
      each_text(arg, made->open, [&](std::string_view text) { made->texts.emplace_back(text); });
      return made;
    };
    // A compound without arguments shares its empty list with every other.
    if (!arg.is_compound() || arg.args().empty()) return walk();
    if (const auto* known = parts_.find(arg)) return *known;
    return parts_.keep(arg, walk());
  }
  KeptByList<Texts, 16384, std::size_t{1} << 20> heads_;
  KeptByList<std::shared_ptr<const ArgTexts>, 16384, std::size_t{1} << 20> parts_;
};

HeadTexts& kept_head_texts() { return kept_until_reset<HeadTexts>(); }

}  // namespace

bool may_match(const Term& head, const std::vector<ArgText>& texts) {
  if (texts.empty()) return true;
  if (!head.is(alt::c, 2) || !head.arg(1).is_list()) return true;
  const HeadTexts::Texts& held = kept_head_texts().of(head.arg(1));
  if (held.open) return true;
  return std::all_of(texts.begin(), texts.end(), [&](const ArgText& want) {
    if (want.arg >= held.args.size()) return false;
    const std::vector<std::string>& in = held.args[want.arg]->texts;
    return std::find(in.begin(), in.end(), want.text) != in.end();
  });
}

void entry_appended(std::uint64_t before, std::string_view chain, const Term& entry, Ref ref) {
  Index& ix = index();
  if (!ix.built || ix.version != before) return;  // not in step: read anew when asked
  ix.version = extdb::chain_version(kKb);
  if (chain == kChainsChain) return;
  std::uint32_t rank = rank_of(ix, chain);
  if (rank == kNoChain) {  // the entry made its chain: the newest of the database
    rank = static_cast<std::uint32_t>(ix.chains.size());
    ix.chains.push_back(std::string(chain));
  }
  if (entry.is(alt::c, 2)) add_clause(ix, rank, entry.arg(0), entry.arg(1), ref);
}

void forget_entry(std::string_view chain, Ref ref) {
  Index& ix = index();
  const bool in_step = ix.built && ix.version == extdb::chain_version(kKb);
  const std::optional<std::string> stored = stored_entry(ref);
  extdb::term_delete(kKb, chain, ref);
  if (stored) unkey_stored(chain, *stored, ref);
  if (!in_step) return;
  ix.version = extdb::chain_version(kKb);
  auto at = ix.at_ref.find(ref);
  if (at == ix.at_ref.end()) return;  // no clause (an s entry)
  const std::uint32_t k = at->second;
  ix.at_ref.erase(at);
  Named& n = ix.by_name[ix.names[k]];
  auto drop = [&](Positions& list) { list.erase(std::remove(list.begin(), list.end(), k), list.end()); };
  drop(n.all);
  const ArgKey key = ix.keys[k];
  drop(key.kind == ArgKey::Kind::any ? n.unkeyed : n.keyed[key]);
  if (n.texts_made) {
    const StoredClause& c = (*ix.clauses)[k];
    if (c.kept) {
      bool open = false;
      const std::vector<std::string> texts = arg_text_keys(c.head, open);
      drop(n.open);
      for (const std::string& text : texts) drop(n.by_text[text]);
    } else {  // its head is gone with it: the texts are made anew when asked
      n.texts_made = false;
      n.by_text.clear();
      n.open.clear();
    }
  }
  n.forget_lists();
}

}  // namespace lumden::kb
