#include "runtime/factdb.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "runtime/errors.h"
#include "runtime/paths.h"
#include "runtime/term_text.h"

namespace lumden {

std::string ConsultProblem::text() const { return file + "(" + std::to_string(line) + "): " + what; }

namespace {

std::vector<FactDecl> parse_decls(std::string_view text) {
  std::vector<FactDecl> out;
  for (AltDecl& s : parse_signatures(text)) out.push_back({std::move(s.functor), std::move(s.args)});
  return out;
}

}  // namespace

// A fact of a kind, linked in table order and, for facts with arguments,
// among the facts with the same first argument.
struct FactDb::Node {
  Term fact;
  std::uint64_t stamp = 0;
  bool removed = false;
  Node* prev = nullptr;
  Node* next = nullptr;
  Bucket* bucket = nullptr;
  Node* kprev = nullptr;
  Node* knext = nullptr;
};

namespace {

// Only a few levels and arguments count: enough to spread real first
// arguments, bounded for deep ones. Equal terms give equal hashes (0.0 and
// -0.0 are equal).
std::size_t hash_term(const Term& t, int depth) {
  std::size_t h = static_cast<std::size_t>(t.kind()) * 0x9E3779B97F4A7C15ull;
  auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  switch (t.kind()) {
    case Term::Kind::Int: mix(std::hash<std::int32_t>{}(t.as_int())); break;
    case Term::Kind::Real: mix(t.as_real() == 0.0 ? 0 : std::hash<double>{}(t.as_real())); break;
    case Term::Kind::Str: mix(std::hash<std::string_view>{}(t.as_str())); break;
    case Term::Kind::Char: mix(t.as_char()); break;
    case Term::Kind::Reference: mix(t.as_ref()); break;
    case Term::Kind::Any: break;
    case Term::Kind::List:
    case Term::Kind::Compound: {
      const Terms& items = t.is_list() ? t.elements() : t.args();
      if (t.is_compound()) mix(t.name().id());
      mix(items.size());
      if (depth > 0)
        for (std::size_t k = 0; k < items.size() && k < 4; ++k) mix(hash_term(items[k], depth - 1));
      break;
    }
  }
  return h;
}

// A node is on two lists at once (its kind's and its first argument's), each
// through its own pair of links.
template <class N>
void put_last(N*& head, N*& tail, N* N::*prev, N* N::*next, N* n) {
  n->*prev = tail;
  (tail ? tail->*next : head) = n;
  tail = n;
}

template <class N>
void take_out(N*& head, N*& tail, N* N::*prev, N* N::*next, N* n) {
  (n->*prev ? (n->*prev)->*next : head) = n->*next;
  (n->*next ? (n->*next)->*prev : tail) = n->*prev;
}

// A term without wildcards, so that matching it is equality.
bool ground(const Term& t) {
  std::vector<const Term*> todo{&t};
  while (!todo.empty()) {
    const Term* x = todo.back();
    todo.pop_back();
    if (x->is_any()) return false;
    if (x->is_compound() || x->is_list())
      for (const Term& a : x->is_list() ? x->elements() : x->args()) todo.push_back(&a);
  }
  return true;
}

// What a fact line holds behind its fact, as a problem to report; nothing
// when only blanks follow. The fact reader stops at the end of the fact, so
// the end is found again: behind the name for a fact without arguments,
// behind the closing parenthesis otherwise (the untyped reader covers the
// same text the typed one read).
std::optional<std::string> text_after_fact(std::string_view line, const Term& fact, const FactArgLookup& lookup) {
  std::size_t end = line.find_first_not_of(" \t");
  if (fact.arity() == 0) {
    end += fact.functor().size();
  } else {
    try {
      read_term_untyped(line, &end);
    } catch (const TermSyntaxError&) {
      return std::nullopt;
    }
  }
  std::size_t rest = line.find_first_not_of(" \t", end);
  if (rest == std::string_view::npos) return std::nullopt;
  std::string where = " at column " + std::to_string(rest + 1);
  try {
    read_fact_line(line.substr(rest), lookup);
    return "a second fact on the line" + where;
  } catch (const TermSyntaxError&) {
    return "unexpected text after the fact" + where;
  }
}

}  // namespace

std::size_t FactDb::KeyHash::operator()(const Term& t) const { return hash_term(t, 2); }

// Counts a walk in progress; the facts removed during the walks go when the last one ends.
class FactDb::WalkGuard {
 public:
  explicit WalkGuard(const FactDb& db) : db_(db) { ++db_.walks_; }
  ~WalkGuard() {
    if (--db_.walks_ == 0 && db_.removed_) db_.sweep();
  }
  WalkGuard(const WalkGuard&) = delete;
  WalkGuard& operator=(const WalkGuard&) = delete;

 private:
  const FactDb& db_;
};

std::string FactKind::declaration() const {
  std::string out(text());
  if (!args_.empty()) out.append("(").append(args_).append(")");
  return out;
}

namespace {

std::string declarations(std::initializer_list<FactKind> kinds) {
  std::string out;
  for (const FactKind& k : kinds) out.append(k.declaration()).append(";");
  return out;
}

}  // namespace

FactDb::FactDb(std::string name, std::string_view decls) : name_(std::move(name)), decls_(parse_decls(decls)) {
  for (const FactDecl& d : decls_) {
    auto [it, fresh] = facts_.try_emplace(d.name);
    if (!fresh) throw std::invalid_argument("fact " + d.name + " declared twice in " + name_);
    it->second.decl = &d;
    std::uint32_t id = Name(d.name).id();
    if (id >= by_name_.size()) by_name_.resize(id + 1, nullptr);
    by_name_[id] = &it->second;
  }
}

FactDb::FactDb(std::string name, std::initializer_list<FactKind> kinds)
    : FactDb(std::move(name), declarations(kinds)) {}

FactDb::~FactDb() { free_all(); }

// The kinds keep pointers into decls_ and the nodes into their kind's index;
// moving the containers keeps their elements where they are.
FactDb::FactDb(FactDb&& o) noexcept
    : name_(std::move(o.name_)),
      decls_(std::move(o.decls_)),
      facts_(std::move(o.facts_)),
      by_name_(std::move(o.by_name_)),
      stamp_(o.stamp_),
      changes_(o.changes_) {
  o.facts_.clear();
  o.by_name_.clear();
}

FactDb& FactDb::operator=(FactDb&& o) noexcept {
  if (this != &o) {
    free_all();
    name_ = std::move(o.name_);
    decls_ = std::move(o.decls_);
    facts_ = std::move(o.facts_);
    by_name_ = std::move(o.by_name_);
    stamp_ = o.stamp_;
    changes_ = std::max(changes_, o.changes_) + 1;  // past any count read of either table
    o.facts_.clear();
    o.by_name_.clear();
  }
  return *this;
}

void FactDb::free_all() {
  for (auto& [name, k] : facts_) {
    for (Node* n = k.head; n;) {
      Node* next = n->next;
      delete n;
      n = next;
    }
    k.head = k.tail = nullptr;
    k.index.clear();
    k.live = 0;
  }
}

bool FactDb::declared(std::string_view kind) const { return facts_.find(kind) != facts_.end(); }

bool FactDb::declared(const FactKind& kind) const {
  std::uint32_t id = kind.name().id();
  return id < by_name_.size() && by_name_[id];
}

const FactDecl& FactDb::decl(std::string_view kind) const { return *kind_of(kind).decl; }
const FactDecl& FactDb::decl(const FactKind& kind) const { return *kind_of(kind.name()).decl; }

void FactDb::no_such_kind(std::string_view kind) const {
  throw std::out_of_range("no fact " + std::string(kind) + " in " + name_);
}

const FactDb::Kind& FactDb::kind_of(std::string_view kind) const {
  auto it = facts_.find(kind);
  if (it == facts_.end()) no_such_kind(kind);
  return it->second;
}

FactDb::Kind& FactDb::kind_of(std::string_view kind) {
  return const_cast<Kind&>(std::as_const(*this).kind_of(kind));
}

const FactDb::Kind& FactDb::kind_of(Name kind) const {
  std::uint32_t id = kind.id();
  if (id >= by_name_.size() || !by_name_[id]) no_such_kind(kind.text());
  return *by_name_[id];
}

FactDb::Kind& FactDb::kind_of(Name kind) { return const_cast<Kind&>(std::as_const(*this).kind_of(kind)); }

FactDb::Kind& FactDb::checked_kind(const Term& fact) {
  if (!fact.is_compound()) throw std::invalid_argument("a fact must be a compound: " + term_text(fact));
  Kind& k = kind_of(fact.name());
  const FactDecl& d = *k.decl;
  if (d.args.size() != fact.arity())
    throw std::invalid_argument("fact " + d.name + " takes " + std::to_string(d.args.size()) + " arguments");
  for (std::size_t i = 0; i < d.args.size(); ++i)
    if (!has_type(fact.args()[i], d.args[i]))
      throw std::invalid_argument("fact " + term_text(fact) + ": argument " + std::to_string(i + 1) + " is not " +
                                  d.args[i].text());
  return k;
}

void FactDb::link(Kind& k, const Term& fact, End end) {
  link_into(k, fact, end, k.indexed && fact.arity() > 0 ? &bucket_of(k, fact.arg(0)) : nullptr);
}

void FactDb::link_into(Kind& k, const Term& fact, End end, Bucket* b) {
  auto n = std::make_unique<Node>();
  n->fact = fact;
  n->stamp = stamp_++;
  Node* raw = n.release();
  raw->bucket = b;
  // At the front is at the back of the list read backwards.
  if (end == End::front) {
    put_last(k.tail, k.head, &Node::next, &Node::prev, raw);
    if (b) put_last(b->tail, b->head, &Node::knext, &Node::kprev, raw);
  } else {
    put_last(k.head, k.tail, &Node::prev, &Node::next, raw);
    if (b) put_last(b->head, b->tail, &Node::kprev, &Node::knext, raw);
  }
  ++k.live;
  ++changes_;
}

FactDb::Bucket& FactDb::bucket_of(const Kind& k, const Term& first) {
  auto [it, fresh] = k.index.try_emplace(first);
  if (!fresh && !it->second.head) --k.empty_buckets;
  return it->second;
}

// Every node goes into its bucket, those marked removed too: unlinking one
// takes it out of its bucket as well.
void FactDb::ensure_index(const Kind& k) {
  if (k.indexed) return;
  k.indexed = true;
  for (Node* n = k.head; n; n = n->next) {
    if (n->fact.arity() == 0) continue;
    Bucket& b = bucket_of(k, n->fact.arg(0));
    n->bucket = &b;
    put_last(b.head, b.tail, &Node::kprev, &Node::knext, n);
  }
}

void FactDb::remove(Kind& k, Node* n) {
  if (n->removed) return;
  --k.live;
  ++changes_;
  if (walks_ > 0) {
    n->removed = true;
    removed_ = true;
    return;
  }
  unlink(k, n);
}

void FactDb::unlink(Kind& k, Node* n) {
  take_out(k.head, k.tail, &Node::prev, &Node::next, n);
  if (Bucket* b = n->bucket) {
    take_out(b->head, b->tail, &Node::kprev, &Node::knext, n);
    if (!b->head) ++k.empty_buckets;
  }
  delete n;
}

// Buckets of first arguments no fact has any more go in bulk, once they are
// as many as the ones in use: a table whose first arguments keep changing
// does not grow.
void FactDb::drop_empty_buckets(Kind& k) {
  if (walks_ > 0 || k.empty_buckets < 16 || k.empty_buckets * 2 < k.index.size()) return;
  std::erase_if(k.index, [](const auto& e) { return e.second.head == nullptr; });
  k.empty_buckets = 0;
}

// Runs when no walk is on, so no walk holds a node; the table's facts do not
// change (only the ones marked removed go), hence const.
void FactDb::sweep() const {
  auto& self = const_cast<FactDb&>(*this);
  for (auto& [name, k] : self.facts_) {
    for (Node* n = k.head; n;) {
      Node* next = n->next;
      if (n->removed) self.unlink(k, n);
      n = next;
    }
    self.drop_empty_buckets(k);
  }
  removed_ = false;
}

template <class F>
bool FactDb::walk(const Kind& k, const Term& pattern, F&& f) const {
  std::uint64_t until = stamp_;  // facts added from here on are not this walk's
  bool keyed = pattern.arity() > 0 && ground(pattern.arg(0));
  Node* n = k.head;
  if (keyed) {
    ensure_index(k);
    auto it = k.index.find(pattern.arg(0));
    if (it == k.index.end()) return false;
    n = it->second.head;
  }
  for (; n; n = keyed ? n->knext : n->next) {
    if (n->removed || n->stamp >= until || !matches(pattern, n->fact)) continue;
    if (f(n)) return true;
  }
  return false;
}

FactDb::Node* FactDb::find(const Kind& k, const Term& pattern) const {
  Node* hit = nullptr;
  walk(k, pattern, [&](Node* n) {
    hit = n;
    return true;
  });
  return hit;
}

void FactDb::asserta(const Term& fact) { link(checked_kind(fact), fact, End::front); }

void FactDb::assertz(const Term& fact) { link(checked_kind(fact), fact, End::back); }

void FactDb::add(const FactKind& kind, Terms args) { assertz(Term::compound(kind, std::move(args))); }
void FactDb::add(std::string_view kind, Terms args) { assertz(Term::compound(kind, std::move(args))); }

bool FactDb::retract(const Term& pattern) {
  Kind& k = kind_of(pattern.name());
  Node* n = find(k, pattern);
  if (!n) return false;
  remove(k, n);
  drop_empty_buckets(k);
  return true;
}

std::size_t FactDb::retract_all(const Term& pattern) {
  Kind& k = kind_of(pattern.name());
  std::vector<Node*> hits;
  walk(k, pattern, [&](Node* n) {
    hits.push_back(n);
    return false;
  });
  for (Node* n : hits) remove(k, n);
  drop_empty_buckets(k);
  return hits.size();
}

std::size_t FactDb::clear(const FactKind& kind) { return clear_kind(kind_of(kind.name())); }
std::size_t FactDb::clear(std::string_view kind) { return clear_kind(kind_of(kind)); }

std::size_t FactDb::clear_kind(Kind& k) {
  std::size_t n = k.live;
  for (Node* x = k.head; x;) {
    Node* next = x->next;
    remove(k, x);
    x = next;
  }
  drop_empty_buckets(k);
  return n;
}

void FactDb::clear_all() {
  for (auto& [name, k] : facts_) clear_kind(k);
}

void FactDb::replace_all(const Term& fact) {
  Kind& k = checked_kind(fact);
  clear_kind(k);
  link(k, fact, End::back);
}

void FactDb::replace_by_first(const Term& fact) {
  Kind& k = checked_kind(fact);
  if (fact.arity() == 0) {
    clear_kind(k);
    link(k, fact, End::back);
    return;
  }
  ensure_index(k);
  Bucket& b = bucket_of(k, fact.arg(0));  // the one look-up: the facts to go and the new one's place
  const bool held = b.head != nullptr;
  for (Node* n = b.head; n;) {
    Node* next = n->knext;  // n may go at once
    remove(k, n);
    n = next;
  }
  if (held && !b.head) --k.empty_buckets;  // emptied here, filled again at once
  link_into(k, fact, End::back, &b);
}

std::optional<Term> FactDb::first(const Term& pattern) const {
  if (Node* n = find(kind_of(pattern.name()), pattern)) return n->fact;
  return std::nullopt;
}

std::optional<Term> FactDb::first_of(const Kind& k) {
  for (Node* n = k.head; n; n = n->next)
    if (!n->removed) return n->fact;
  return std::nullopt;
}

std::optional<Term> FactDb::first(const FactKind& kind) const { return first_of(kind_of(kind.name())); }
std::optional<Term> FactDb::first(std::string_view kind) const { return first_of(kind_of(kind)); }

bool FactDb::exists(const Term& pattern) const { return find(kind_of(pattern.name()), pattern) != nullptr; }
bool FactDb::exists(const FactKind& kind) const { return kind_of(kind.name()).live > 0; }
bool FactDb::exists(std::string_view kind) const { return kind_of(kind).live > 0; }

std::vector<Term> FactDb::all(const FactKind& kind) const { return all_of(kind_of(kind.name())); }
std::vector<Term> FactDb::all(std::string_view kind) const { return all_of(kind_of(kind)); }

std::vector<Term> FactDb::all_of(const Kind& k) {
  std::vector<Term> out;
  out.reserve(k.live);
  for (Node* n = k.head; n; n = n->next)
    if (!n->removed) out.push_back(n->fact);
  return out;
}

std::vector<Term> FactDb::all(const Term& pattern) const {
  std::vector<Term> out;
  walk(kind_of(pattern.name()), pattern, [&](Node* n) {
    out.push_back(n->fact);
    return false;
  });
  return out;
}

bool FactDb::each(const Term& pattern, Yield<const Term&> yield) const {
  const Kind& k = kind_of(pattern.name());
  WalkGuard guard(*this);
  return walk(k, pattern, [&](Node* n) { return yield(n->fact); });
}

std::size_t FactDb::count(const FactKind& kind) const { return kind_of(kind.name()).live; }
std::size_t FactDb::count(std::string_view kind) const { return kind_of(kind).live; }

FactDb::KindRef FactDb::kind_ref(const FactKind& kind) const { return KindRef(this, &kind_of(kind.name())); }
FactDb::KindRef FactDb::kind_ref(std::string_view kind) const { return KindRef(this, &kind_of(kind)); }

bool FactDb::KindRef::each(Yield<const Term&> yield) const {
  const Kind& k = *static_cast<const Kind*>(kind_);
  WalkGuard guard(*db_);
  const std::uint64_t until = db_->stamp_;  // facts added from here on are not this walk's
  for (Node* n = k.head; n; n = n->next) {
    if (n->removed || n->stamp >= until) continue;
    if (yield(n->fact)) return true;
  }
  return false;
}

std::string FactDb::save_text(const std::vector<std::string>& kinds, std::string_view eol) const {
  std::string out;
  auto write_kind = [&](const std::string& k) {
    for (Node* n = kind_of(k).head; n; n = n->next) {
      if (n->removed) continue;
      append_term_text(out, n->fact);
      out += eol;
    }
  };
  if (kinds.empty()) {
    for (const FactDecl& d : decls_) write_kind(d.name);
  } else {
    for (const std::string& k : kinds) write_kind(k);
  }
  return out;
}

void FactDb::save(const std::string& path, const std::vector<std::string>& kinds, std::string_view eol) const {
  std::string text = save_text(kinds, eol);
  std::ofstream f(os_path(path), std::ios::binary | std::ios::trunc);
  if (!f) throw RunError(err::kFileOpen, path);
  f.write(text.data(), static_cast<std::streamsize>(text.size()));
  f.close();  // the last bytes are written here, and may fail
  if (f.fail()) throw RunError(err::kFileWrite, path);
}

ConsultResult FactDb::consult_text(std::string_view text, const std::string& file_label) {
  ConsultResult r;
  r.file_found = true;
  FactArgLookup lookup = [this](std::string_view name) -> const std::vector<TypeRef>* {
    for (const FactDecl& d : decls_)
      if (d.name == name) return &d.args;
    return nullptr;
  };
  int line_no = 0;
  std::size_t p = 0;
  while (p < text.size()) {
    // A line ends at LF, at CR LF, or at a CR alone (files from old systems);
    // saved facts never hold a raw line end, their strings escape it.
    std::size_t e = text.find_first_of("\r\n", p);
    std::string_view line = text.substr(p, e == std::string_view::npos ? std::string_view::npos : e - p);
    if (e == std::string_view::npos) p = text.size();
    else p = e + (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n' ? 2 : 1);
    ++line_no;
    // A blank line holds no fact and is passed over, wherever it stands.
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    try {
      Term fact = read_fact_line(line, lookup);
      if (auto extra = text_after_fact(line, fact, lookup)) {
        r.problems.push_back({file_label, line_no, *extra});
        continue;
      }
      link(kind_of(fact.name()), fact, End::back);
      ++r.loaded;
    } catch (const TermSyntaxError& syntax) {
      r.problems.push_back({file_label, line_no, syntax.what()});
    }
  }
  return r;
}

ConsultResult FactDb::consult(const std::string& path) {
  std::string text;
  if (!read_file(path, text)) return {};
  return consult_text(text, path);
}

}  // namespace lumden
