#include "analyser/parse_session.h"

#include <optional>
#include <utility>

#include "analyser/phrase_util.h"
#include "terms/number_words.h"
#include "terms/shared_state.h"

namespace lumden::phrase {

namespace {

// What one parser gave at one position: the readings so far, all of them
// once `complete`; `busy` while the parser runs for it.
struct Entry {
  const Term* data;
  std::size_t size;
  unsigned parser;  // the parser, its arguments and whether the commits are relaxed
  std::vector<std::pair<Term, Tokens>> readings;
  bool complete = false;
  bool busy = false;
};

struct Word {
  std::string text;
  std::vector<WordReading> readings;
  mutable std::optional<WordClasses> classes;
};

// The state of the open session. It is kept from one session to the next
// with its room, so that a sentence allocates only for what it adds.
struct State {
  bool open = false;
  // The memo: entries, and an open-addressing index of them by key, a
  // power of two in size; a slot holds the entry's number + 1 when its
  // session stamp is this session's, else it is free.
  struct Slot {
    std::uint32_t session = 0;
    std::uint32_t entry = 0;
  };
  std::vector<Entry> entries;
  std::vector<Slot> index;
  std::uint32_t session = 1;
  bool readings_taken = false;
  std::vector<Word> words;
  const Word* last_found = nullptr;  // the word last found among the words
  std::vector<std::shared_ptr<const std::vector<Term>>> joined;

  void clear() {
    entries.clear();
    if (++session == 0) {
      std::fill(index.begin(), index.end(), Slot{});
      session = 1;
    }
    readings_taken = false;
    words.clear();
    last_found = nullptr;
    joined.clear();
  }
};

State& state() {
  static State s;
  return s;
}

std::size_t hash(const Term* data, std::size_t size, unsigned parser) {
  std::size_t h = reinterpret_cast<std::uintptr_t>(data) * 0x9e3779b97f4a7c15ull;
  h ^= (size + (h << 6) + (h >> 2)) * 0xff51afd7ed558ccdull;
  h ^= (parser + (h << 6) + (h >> 2)) * 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 29);
}

void grow_index(State& s) {
  std::vector<State::Slot> bigger(s.index.empty() ? 256 : s.index.size() * 2);
  const std::size_t mask = bigger.size() - 1;
  for (std::size_t i = 0; i < s.entries.size(); ++i) {
    const Entry& e = s.entries[i];
    std::size_t slot = hash(e.data, e.size, e.parser) & mask;
    while (bigger[slot].session == s.session) slot = (slot + 1) & mask;
    bigger[slot] = {s.session, static_cast<std::uint32_t>(i + 1)};
  }
  s.index.swap(bigger);
}

// The number of the entry of the key, made when it is new.
std::size_t entry_of(State& s, Tokens in, unsigned parser) {
  if ((s.entries.size() + 1) * 2 > s.index.size()) grow_index(s);
  const std::size_t mask = s.index.size() - 1;
  for (std::size_t slot = hash(in.data(), in.size(), parser) & mask;; slot = (slot + 1) & mask) {
    State::Slot& at = s.index[slot];
    if (at.session != s.session) {
      s.entries.push_back(Entry{in.data(), in.size(), parser, {}, false, false});
      at = {s.session, static_cast<std::uint32_t>(s.entries.size())};
      return s.entries.size() - 1;
    }
    const Entry& e = s.entries[at.entry - 1];
    if (e.data == in.data() && e.size == in.size() && e.parser == parser) return at.entry - 1;
  }
}

void take_readings(State& s) {
  s.readings_taken = true;
  Word* word = nullptr;
  sentence_state().kind_ref(fact::tw).each([&](const Term& tw) {
    const std::string& text = tw.arg(0).as_str();
    if (!word || word->text != text) {
      word = nullptr;
      for (Word& w : s.words)
        if (w.text == text) word = &w;
      if (!word) word = &s.words.emplace_back(Word{text, {}, {}});
    }
    // A word the sentence holds again has its readings recorded again: it
    // is read by the readings of its first place, once.
    for (const WordReading& r : word->readings)
      if (r.base() == tw.arg(1).as_str() && r.form() == tw.arg(3).as_int() && r.part() == tw.arg(2)) return kNext;
    word->readings.emplace_back(tw);
    return kNext;
  });
}

}  // namespace

WordReading::WordReading(const Term& tw)
    : tw_(tw), base_(&tw_.arg(1).as_str()), part_(&tw_.arg(2)), form_(tw_.arg(3).as_int()) {}

const Term& WordReading::word() const {
  if (!built_) {
    word_ = t::f(alt::w, tw_.args());
    built_ = true;
  }
  return word_;
}

ParseSession::ParseSession() : outermost_(!state().open) { state().open = true; }

ParseSession::~ParseSession() {
  if (!outermost_) return;
  State& s = state();
  s.clear();
  s.open = false;
}

bool memo(Memo parser, unsigned args, Tokens in, PhraseYield yield, FunctionRef<bool(PhraseYield)> parse) {
  State& s = state();
  if (!s.open) return parse(yield);
  const unsigned id = (static_cast<unsigned>(parser) << 16) | (args << 1) | (commits_relaxed() ? 1u : 0u);
  // By number: what a caller does may add entries and move them.
  const std::size_t n = entry_of(s, in, id);
  // Asked again while it runs for this very position: read afresh.
  if (s.entries[n].busy) return parse(yield);
  std::size_t given = 0;
  while (given < s.entries[n].readings.size()) {
    // A copy: what the caller does may add readings to this entry.
    const std::pair<Term, Tokens> r = s.entries[n].readings[given++];
    count_steps(1);
    if (yield(r.first, r.second)) return true;
  }
  if (s.entries[n].complete) return false;
  // The parser again, past the readings it gave before.
  struct Busy {
    std::size_t n;
    explicit Busy(std::size_t entry) : n(entry) { state().entries[n].busy = true; }
    ~Busy() {
      if (n < state().entries.size()) state().entries[n].busy = false;
    }
  } busy(n);
  std::size_t seen = 0;
  const bool stopped = parse([&](const Term& t, Tokens rest) {
    if (seen++ < given) return kNext;
    s.entries[n].readings.emplace_back(t, rest);
    return yield(t, rest);
  });
  if (!stopped) s.entries[n].complete = true;
  return stopped;
}

namespace {

WordClasses classes_of(const std::vector<WordReading>& readings) {
  WordClasses c;
  for (const WordReading& r : readings) {
    const Term& part = r.part();
    if (!part.is_compound()) continue;
    if (c.first == Name()) c.first = part.name();
    if (part.is(alt::n, 1)) {
      c.noun = true;
      (r.form() == 2 ? c.plural_noun : c.singular_noun) = true;
    } else if (part.is(alt::v, 1)) {
      c.verbs = c.verb;
      c.verb = true;
    } else if (part.is(alt::adj, 1)) {
      c.adjective = true;
    } else if (part.is(alt::adv, 1)) {
      c.adverb = true;
    } else if (part.is(alt::pre, 0)) {
      c.preposition = true;
    }
  }
  return c;
}

}  // namespace

const WordClasses* session_classes(std::string_view word) {
  const std::vector<WordReading>* readings = session_readings(word);
  if (!readings) return nullptr;
  State& s = state();
  const Word* w = s.last_found && &s.last_found->readings == readings ? s.last_found : nullptr;
  if (!w) {
    static const WordClasses kNone;
    return &kNone;
  }
  if (!w->classes) {
    w->classes = classes_of(w->readings);
    w->classes->number = number_word(w->text);
  }
  return &*w->classes;
}

const std::vector<WordReading>* session_readings(std::string_view word) {
  State& s = state();
  if (!s.open) return nullptr;
  if (!s.readings_taken) take_readings(s);
  // The grammar asks about one word many times over: the word last found
  // is compared first.
  if (s.last_found && s.last_found->text == word) return &s.last_found->readings;
  for (const Word& w : s.words)
    if (w.text == word) {
      s.last_found = &w;
      return &w.readings;
    }
  static const std::vector<WordReading> kNone;
  return &kNone;
}

JoinedTokens join_tokens(const Term& first, Tokens rest) {
  auto tokens = std::make_shared<std::vector<Term>>();
  tokens->reserve(rest.size() + 1);
  tokens->push_back(first);
  tokens->insert(tokens->end(), rest.begin(), rest.end());
  JoinedTokens joined;
  joined.tokens_ = tokens;
  if (state().open) state().joined.push_back(std::move(tokens));
  return joined;
}

}  // namespace lumden::phrase
