#include "analyser/parse_session.h"

#include <functional>
#include <unordered_map>
#include <utility>

#include "analyser/phrase_util.h"
#include "terms/shared_state.h"

namespace lumden::phrase {

namespace {

struct Key {
  const Term* data;
  std::size_t size;
  unsigned parser;  // the parser, its arguments and whether the commits are relaxed
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.data);
    h ^= (k.size + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    h ^= (k.parser + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    return h;
  }
};

// What one parser gave at one position: the readings so far, all of them
// once `complete`; `busy` while the parser runs for it.
struct Entry {
  std::vector<std::pair<Term, Tokens>> readings;
  bool complete = false;
  bool busy = false;
};

struct Word {
  std::string text;
  std::vector<WordReading> readings;
};

}  // namespace

struct ParseSession::State {
  std::unordered_map<Key, Entry, KeyHash> memo;
  bool readings_taken = false;
  std::vector<Word> words;
  std::vector<std::shared_ptr<const std::vector<Term>>> joined;
};

namespace {

ParseSession::State* g_session = nullptr;

void take_readings(ParseSession::State& s) {
  s.readings_taken = true;
  sentence_state().each(t::f(fact::tw, {t::any(), t::any(), t::any(), t::any()}), [&](const Term& tw) {
    const std::string& text = tw.arg(0).as_str();
    Word* word = nullptr;
    for (Word& w : s.words)
      if (w.text == text) word = &w;
    if (!word) word = &s.words.emplace_back(Word{text, {}});
    word->readings.push_back({tw.arg(1).as_str(), tw.arg(2), tw.arg(3).as_int(), t::f(alt::w, tw.args())});
    return kNext;
  });
}

}  // namespace

ParseSession::ParseSession() {
  if (g_session) return;
  owned_ = std::make_unique<State>();
  g_session = owned_.get();
}

ParseSession::~ParseSession() {
  if (owned_) g_session = nullptr;
}

bool memo(Memo parser, unsigned args, Tokens in, PhraseYield yield, FunctionRef<bool(PhraseYield)> parse) {
  ParseSession::State* s = g_session;
  if (!s) return parse(yield);
  const unsigned id = (static_cast<unsigned>(parser) << 16) | (args << 1) | (commits_relaxed() ? 1u : 0u);
  Entry& e = s->memo[Key{in.data(), in.size(), id}];
  // Asked again while it runs for this very position: read afresh.
  if (e.busy) return parse(yield);
  std::size_t given = 0;
  while (given < e.readings.size()) {
    // A copy: what the caller does may add readings to this entry.
    const std::pair<Term, Tokens> r = e.readings[given++];
    if (yield(r.first, r.second)) return true;
  }
  if (e.complete) return false;
  // The parser again, past the readings it gave before.
  struct Busy {
    Entry& e;
    explicit Busy(Entry& entry) : e(entry) { e.busy = true; }
    ~Busy() { e.busy = false; }
  } busy(e);
  std::size_t seen = 0;
  const bool stopped = parse([&](const Term& t, Tokens rest) {
    if (seen++ < given) return kNext;
    e.readings.emplace_back(t, rest);
    return yield(t, rest);
  });
  if (!stopped) e.complete = true;
  return stopped;
}

const std::vector<WordReading>* session_readings(std::string_view word) {
  ParseSession::State* s = g_session;
  if (!s) return nullptr;
  if (!s->readings_taken) take_readings(*s);
  for (const Word& w : s->words)
    if (w.text == word) return &w.readings;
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
  if (g_session) g_session->joined.push_back(std::move(tokens));
  return joined;
}

}  // namespace lumden::phrase
