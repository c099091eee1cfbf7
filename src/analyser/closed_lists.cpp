/*
 * Decides whether a word or a parsed element can play a grammatical part: determiner, subject or
 * object pronoun, noun made from a verb, or conjunction. Most answers come from fixed tables that
 * are searched from the front and compared exactly; their entries are lower-case, so the words
 * passed in must be too. is_det goes further: it takes some tokens as they are, turns number words
 * into numbers and then asks the word's readings, and its answer also depends on
 * phrase::commits_relaxed().
 */
#include "analyser/closed_lists.h"

#include <algorithm>
#include <array>
#include <vector>

#include "analyser/parse_session.h"
#include "analyser/phrase_util.h"
#include "analyser/readings.h"
#include "analyser/word_class.h"
#include "terms/number_words.h"
#include "terms/sentence_types.h"

namespace lumden {

namespace {

template <std::size_t N>
bool in_list(const std::array<std::string_view, N>& list, std::string_view word) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Consulted by is_det only for a pronoun reading, and with the base form rather than the word as
// written. The array size must equal the number of words: a larger one would add empty entries,
// which an empty word would match.
constexpr std::array<std::string_view, 22> kDeterminers = {
    "my",   "his",   "her", "its",    "our",  "your",  "their", "whose",   "what", "which", "each",
    "every", "all", "either", "both", "other", "another", "some", "any",   "no",      "none", "neither"};

// These words have no separate case forms here, so they pass both as subject and as object.
constexpr std::array<std::string_view, 21> kNounLike = {
    "one",      "mine",       "his",      "hers",     "ours",     "yours",    "theirs",
    "this",     "these",      "whoever",  "everybody", "everyone", "everything", "somewhat",
    "somebody", "anybody",    "something", "anything", "none",     "nobody",   "nothing"};

struct CasePair {
  std::string_view subject;
  std::string_view object;
};
// No subject form and no object form occurs twice, so a search from either side has at most one
// answer. "it" and "you" are the same on both sides and therefore pass as either.
constexpr std::array<CasePair, 9> kPronounCases = {{{"i", "me"},
                                                    {"he", "him"},
                                                    {"she", "her"},
                                                    {"it", "it"},
                                                    {"we", "us"},
                                                    {"you", "you"},
                                                    {"they", "them"},
                                                    {"who", "whom"},
                                                    {"whoever", "whomever"}}};

constexpr std::array<std::string_view, 11> kSubordinate = {"that", "whether", "who",   "whom", "whose", "what",
                                                           "which", "when",   "where", "how",  "why"};
// The list above without "whether", "what" and "how".
constexpr std::array<std::string_view, 8> kSubordinateShort = {"that",  "who",  "whom",  "whose",
                                                               "which", "when", "where", "why"};

struct Conjunction {
  // Must hold at least one word, since is_qword_am reads the front without a test.
  std::vector<std::string_view> words;
  std::string_view text;
  // A code handed on unchanged to the caller of is_qword_am.
  std::string_view kind;
};

const std::vector<Conjunction>& adverbial_conjunctions() {
  // The first entry that matches wins, so a longer conjunction must stand before one that is its
  // beginning: with "as" ahead of "as soon as", or "so" ahead of "so that", the longer one would
  // never be found.
  static const std::vector<Conjunction> list = {
      {{"that"}, "that", "t"},
      {{"when"}, "when", "t"},
      {{"whenever"}, "whenever", "t"},
      {{"while"}, "while", "t"},
      {{"after"}, "after", "t"},
      {{"before"}, "before", "t"},
      {{"till"}, "till", "t"},
      {{"until"}, "until", "t"},
      {{"since"}, "since", "t"},
      {{"directly"}, "directly", "t"},
      {{"as", "soon", "as"}, "as soon as", "t"},
      {{"as", "long", "as"}, "as long as", "t"},
      {{"by", "time"}, "by time", "t"},
      {{"where"}, "where", "p"},
      {{"wherever"}, "wherever", "p"},
      {{"because"}, "because", "c"},
      {{"for"}, "for", "c"},
      {{"now", "that"}, "now that", "c"},
      {{"as", "if"}, "as if", "m"},
      {{"as", "though"}, "as though", "m"},
      {{"as"}, "as", "m"},
      {{"so", "that"}, "so that", "prp"},
      {{"in", "order", "that"}, "in order that", "prp"},
      {{"so"}, "so", "r"},
      {{"though"}, "though", "cnc"},
      {{"although"}, "although", "cnc"},
      {{"despite", "that"}, "despite that", "cnc"},
      {{"in", "spite", "of", "that"}, "in spite of that", "cnc"},
  };
  return list;
}

// The element of a verb phrase as the noun-phrase element, and its vp.
// Which verb elements stand as a noun: any, or only those of an infinitive.
enum class VerbForms { any, infinitive };

// Looks through one negation to test the verb phrase inside, but gives back the whole element, so
// the negation is kept. Anything that is not vp/5 underneath gives nothing.
std::optional<Term> verb_element_as_noun(const Term& verbp1, VerbForms forms) {
  const Term* vp = &verbp1;
  if (verbp1.is(alt::no, 2)) vp = &verbp1.arg(1);
  if (!vp->is(alt::vp, 5)) return std::nullopt;
  if (forms == VerbForms::infinitive) {
    const Term& verb = vp->arg(0);
    // The fourth argument of w is the verb's form, and 0 is the one accepted here. A verb that is
    // not a w/4 term, such as a variable, is refused before its form is read.
    if (!verb.is(alt::w, 4) || !verb.arg(3).is_int() || verb.arg(3).as_int() != 0) return std::nullopt;
  }
  // nounp1 has the alternatives vp(...) and no(word, nounp1) with the same arguments.
  return verbp1;
}

}  // namespace

std::optional<Term> is_det(const Term& token) {
  // Numbers, quoted strings, proper names and variables stand as determiners unchanged; after them
  // only a plain word t(...) is considered.
  if (token.is(alt::i, 1) || token.is(alt::r, 1) || token.is(alt::s, 1) || token.is(alt::p, 1) || token.is(alt::v, 1))
    return token;
  if (!token.is(alt::t, 1)) return std::nullopt;
  const std::string& word = token.arg(0).as_str();
  // "two cats" counts as "2 cats" does.
  if (auto number = number_of(word)) return t::f(alt::i, {t::i(*number)});
  using Fits = bool (*)(const std::string& base, const Term& part, int form);
  // The order is the preference: a word with both an adjective and a noun reading is taken as the
  // adjective, whichever the readings list first. The lambdas capture nothing, which lets them
  // convert to plain function pointers.
  static const Fits kTries[] = {
      [](const std::string&, const Term& part, int) { return part_is(part, alt::adj); },
      [](const std::string&, const Term& part, int) { return part_is(part, alt::n); },
      [](const std::string&, const Term& part, int) { return demonstrative_part(part); },
      [](const std::string& base, const Term& part, int) { return part_is(part, alt::pro) && may_be_det(base); },
      [](const std::string&, const Term& part, int form) {
        return part_is(part, alt::v) && is_participle(form).has_value();
      },
  };
  for (Fits fits : kTries)
    if (auto w = first_reading(word, fits)) {
      // A noun only in the plural is no other noun's determiner ("drinks
      // milk" is a verb and its object), but where no other reading of the
      // sentence is found.
      if (part_is(w->arg(2), alt::n) && w->arg(3).as_int() == 2 && !phrase::commits_relaxed() &&
          !first_reading(word, [](const std::string&, const Term& part, int form) {
            // Form 2 is the plural. One noun reading in another form is enough to keep the word;
            // otherwise the loop goes on, and the word may still pass as a demonstrative, pronoun
            // or participle.
            return part_is(part, alt::n) && form != 2;
          }))
        continue;
      return w;
    }
  return std::nullopt;
}

bool may_be_det(std::string_view word) { return in_list(kDeterminers, word); }
bool may_be_noun(std::string_view word) { return in_list(kNounLike, word); }

// "who" gives "whom"; a word that is only an object form, such as "me", gives nothing.
std::optional<std::string> prn_obj_case(std::string_view subject_form) {
  for (const CasePair& p : kPronounCases)
    if (p.subject == subject_form) return std::string(p.object);
  return std::nullopt;
}

std::optional<std::string> prn_subj_case(std::string_view object_form) {
  for (const CasePair& p : kPronounCases)
    if (p.object == object_form) return std::string(p.subject);
  return std::nullopt;
}

// "he" passes through its case pair and "nobody" through the noun-like words, while "him" fails
// both.
bool may_be_subj(std::string_view word) { return prn_obj_case(word).has_value() || may_be_noun(word); }
bool may_be_obj(std::string_view word) { return prn_subj_case(word).has_value() || may_be_noun(word); }

// Any verb form is accepted here; only the shape of the element is tested.
std::optional<Term> gerund_noun(const Term& verbp1) { return verb_element_as_noun(verbp1, VerbForms::any); }
std::optional<Term> infin_noun(const Term& verbp1) { return verb_element_as_noun(verbp1, VerbForms::infinitive); }

bool is_qword_s(std::string_view word) { return in_list(kSubordinate, word); }
bool is_qword_d(std::string_view word) { return in_list(kSubordinateShort, word); }

// With "as" followed by "soon as he", the result is "as soon as" and the rest starts at "he". With
// "as" followed by "long he", the longer entries fail and "as" alone matches, leaving "long he"
// unread.
std::optional<AdverbialConj> is_qword_am(std::string_view word, Tokens after) {
  for (const Conjunction& c : adverbial_conjunctions()) {
    if (c.words.front() != word) continue;
    const std::size_t more = c.words.size() - 1;
    // Keeps after[k] below within the tokens that are left.
    if (after.size() < more) continue;
    bool match = true;
    for (std::size_t k = 0; k < more && match; ++k)
      match = after[k].is(alt::t, 1) && after[k].arg(0).as_str() == c.words[k + 1];
    // A one-word entry skips the loop and arrives here with nothing more consumed.
    if (match) return AdverbialConj{std::string(c.text), after.subspan(more), std::string(c.kind)};
  }
  return std::nullopt;
}

}  // namespace lumden
