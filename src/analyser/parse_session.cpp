#include "analyser/parse_session.h"

namespace lumden::phrase {

struct ParseSession::State {
  std::vector<std::shared_ptr<const std::vector<Term>>> joined;
};

namespace {
ParseSession::State* g_session = nullptr;
}  // namespace

ParseSession::ParseSession() {
  if (g_session) return;
  owned_ = std::make_unique<State>();
  g_session = owned_.get();
}

ParseSession::~ParseSession() {
  if (owned_) g_session = nullptr;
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
