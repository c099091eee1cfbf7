// The English writer: sentence terms and their parts back as English text.
//
// Every writer appends to the text written so far, every word with one
// leading blank; the end marks ".", "?" and "!", the list comma and the open
// end "|" have none. Only the open end n1 of a list or of a direct object
// changes what is already written (its last character becomes "|").
//
//   write_sent(s(s(JOHN), p(is teacher), s("n")))    " JOHN is teacher."
//   write_sent(s(s(JOHN), p(swim[5]), q("g")))        " does JOHN swim?"
//   write_sent(c(head, conditions))                   " <Rule>"
//
// A writer that has no rule for its term returns false; the text it was
// given is then unspecified (it may hold part of the failed write), so a
// caller that goes on after a failure keeps a copy. The two entries the rest
// of the program calls, write_sent and write_sentterm, also come in the form
// that starts from the empty text and gives nothing on failure.
//
// Two facts of dialogue_state steer the writing: write_q_flag holds while a
// special question is written (phrase variables then show only their
// content, or nothing), and modal_do_flag after a yes/no question moved its
// modal verb in front of the subject (no " tu" then; the first empty verb is
// written " do"). write_sent removes every modal_do_flag first; write_q
// removes every write_q_flag when it is done, also when it fails or a run
// error leaves it.
//
// The writers recurse as the term nests; a term nested deeper than
// kMaxTermDepth (runtime/term.h) ends in RunError(err::kTermDepth) instead
// of exhausting the stack.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/term.h"

namespace lumden {

// ---- Entries ---------------------------------------------------------------
// A whole sentence (`sent`): statements, questions, formulas, functions,
// commands; " <Rule>" and " <Compound sentence>" for rules and compound
// sentences. Fails for n and pred(...).
bool write_sent(const Term& sent, std::string& text);
std::optional<std::string> write_sent(const Term& sent);
// One sentence part (`sentterm`); a lone string word stword(s(x)) is written
// bare, without quotation marks.
bool write_sentterm(const Term& part, std::string& text);
std::optional<std::string> write_sentterm(const Term& part);
// The end mark of a `senttype`; fails for s(kind) other than "n" and "e".
bool write_senttype(const Term& type, std::string& text);

// ---- Noun side ---------------------------------------------------------------
// The modal flag is 1 only for the direct object of "can", "may" or "must":
// an infinitive element inside it then gets no " tu".
bool write_subjp(const Term& subjp, std::string& text);
bool write_nounp(int modal, const Term& nounp, std::string& text);
bool write_nounpllist(int modal, const Term& nounps, std::string& text);
bool write_nounp1(int modal, const Term& nounp1, std::string& text);
bool write_determ(const Term& determ, std::string& text);
bool write_relcl(const Term& relcl, std::string& text);
bool write_subcla(const Term& subcla, std::string& text);
bool write_subclallist(const Term& subclas, std::string& text);
bool write_subcla1(const Term& subcla1, std::string& text);

// ---- Predicate side ------------------------------------------------------------
// The clause flag is 1 for a finite verb phrase (a predicate's element, a
// relative clause), 0 for a gerund or infinitive element or a modifier's
// verb phrase.
bool write_predp(const Term& predp, std::string& text);
bool write_verbp(const Term& verbp, std::string& text);
bool write_verbpllist(const Term& verbps, std::string& text);
bool write_verbp1(int clause, int modal, const Term& verbp1, std::string& text);
bool write_pred(const Term& verb, std::string& text);
void write_tu(int modal, const Term& verb, std::string& text);
void write_donot(int clause, int verb_class, std::string_view word, std::string& text);
void write_donot1(int clause, int verb_class, std::string& text);

// ---- Objects and modifiers -------------------------------------------------------
// The position class of a modifier writer: "p" only the adverbs before the
// verb, "" every modifier but a negated pre-verbal adverb, anything else
// (normally "n") every modifier but the pre-verbal adverbs.
bool write_dirobj(int modal, const Term& dirobj, std::string& text);
bool write_indirobj(const Term& indirobj, std::string& text);
bool write_prepp(const Term& prepp, std::string& text);
bool write_prepp1(const Term& prepp1, std::string& text);
bool write_advm(std::string_view cls, const Term& adv_m, std::string& text);
bool write_advmllist(std::string_view cls, const Term& adv_ms, std::string& text);
bool write_advm1(std::string_view cls, const Term& adv_m1, std::string& text);

// ---- Words, formulas, commands -----------------------------------------------------
// A verb in form 10 gets " will", a passive participle its form of "be"
// from the dictionary, a negated word " not"; every other word its display
// text (terms/word_values.h: wform_str). Fails for fun and pred words.
bool write_word(const Term& word, std::string& text);
bool write_word1(const Term& word, std::string& text);
bool write_wordllist(const Term& words, std::string& text);
bool write_exp(const Term& sterm, std::string& text);
bool write_logexp(const Term& sterm, std::string& text);
bool write_fun(std::string_view name, const Term& args, std::string& text);
bool write_comm(std::string_view name, const Term& sent, std::string& text);
bool write_comm1(std::string_view name, const Term& toklist, std::string& text);
bool write_comm2(std::string_view name, const Term& args, std::string& text);
// The argument and token walks: the first item after `first_sep`, every
// later one after ", ".
bool write_fun_args(std::string_view first_sep, const Term& args, std::string& text);
bool write_tokl(std::string_view first_sep, const Term& toklist, std::string& text);
std::optional<std::string> tok_str(const Term& token);

// ---- Questions ---------------------------------------------------------------------
// The question s(subject, predicate, q(tag)) in question order, up to its "?".
bool write_q(const Term& subjp, const Term& predp, std::string_view tag, std::string& text);
bool write_q_g(const Term& subjp, const Term& predp, std::string& text);
bool write_q_spec(const Term& subjp, const Term& predp, std::string_view tag, std::string& text);
bool write_q1(const Term& subjp, const Term& predp, std::string_view tag, std::string& text);
void w_q_do(const Term& verb, std::string& text);

}  // namespace lumden
