/*
 * Declares the types of the typed sentence, from tokens and words up to whole sentences, together
 * with the generic term they are converted to. The declarations are text handed to the runtime's
 * type table, so they are processed when declare_sentence_types is first called, not when the
 * program is built. Two small list types go in first, one by one, because other code may own them
 * already; the rest follow in a single text.
 */
#include "terms/sentence_types.h"

#include <stdexcept>

#include "runtime/types.h"

namespace lumden::terms {

namespace {

// The two plain list types are generic enough that another module may have
// declared them first; they are declared here only when missing.
void declare_plain_list(const char* name, const char* text) {
  // An existing declaration under this name is left as it is and taken to be the same list type.
  if (type_declared(name)) return;
  try {
    declare_types(text);
  } catch (const std::invalid_argument&) {
    // The name may have been declared between the test above and the call, and then the failure
    // does no harm. If the type is still missing, the error is a real one and goes on to the
    // caller.
    if (!type_declared(name)) throw;
  }
}

}  // namespace

void declare_sentence_types() {
  // The initialiser of a local static runs once, even with several threads calling, so repeated
  // calls cost nothing and do not declare the types twice. If a declaration throws, the static
  // stays uninitialised and the next call tries again.
  static const bool declared = [] {
    // The large text uses stringlist and intlist in its alternatives but does not define them.
    declare_plain_list("stringlist", "stringlist = string*");
    declare_plain_list("intlist", "intlist = integer*");
    // One text holds all these types because they refer to each other in circles: a noun phrase
    // may hold a relative clause, that a verb phrase, and that an object with a noun phrase again.
    // Conjunctions are linked lists, so two elements A and B are ml(flag, ll(sep, A, ll(sep, B,
    // n))). Functors are shared between types, as vp with one argument or five, and the converters
    // tell them apart by name and argument count; a changed alternative needs its converters
    // changed in both directions.
    declare_types(R"(
      % one token of an input sentence
      onetok = t(string) ; comma ; semicolon ; colon ; fullstop ; questionmark ; exclmmark ;
               lpar ; rpar ; plus ; minus ; mult ; div ; greater ; ge ; less ; le ; equal ;
               no ; nt ; eol ; i(integer) ; r(real) ; s(string) ; p(stringlist) ; v(string) ;
               f(string, string) ; fun(string, sterml) ; pred(string, sterml)
      toklist = onetok*

      % the part of speech of a dictionary reading
      part = v(intlist) ; n(intlist) ; adj(intlist) ; art(string) ; pro(string) ; adv(intlist) ;
             pre ; c ; pt ; unknown

      % one word of a sentence
      words1 = n ; n1 ; f(string) ; w(string, string, part, integer) ; i(integer) ; r(real) ;
               s(string) ; e(sterm) ; p(stringlist) ; v(string) ; fun(string, sterml) ;
               pred(string, sterml) ; no(string, words1)

      % conjunction lists: or-flag and links ll(separator, element, rest)
      words = ml(integer, llwords)
      llwords = ll(string, words1, llwords) ; n
      nounps = ml(integer, llnounps)
      llnounps = ll(string, nounp1, llnounps) ; n ; n1
      subclas = ml(integer, llsubclas)
      llsubclas = ll(string, subcla1, llsubclas) ; n ; n1
      verbps = ml(integer, llverbps)
      llverbps = ll(string, verbp1, llverbps) ; n
      prepp = ml(integer, llprepp)
      llprepp = ll(string, prepp1, llprepp) ; n
      adv_ms = ml(integer, lladv_ms)
      lladv_ms = ll(string, adv_m1, lladv_ms) ; n

      % the typed sentence
      sent = n ; s(subjp, predp, senttype) ; l(sterm) ; c(cla, clal) ; b(clal) ;
             comm(string, sent) ; comm1(string, toklist) ; comm2(string, sterml) ;
             fun(string, sterml) ; pred(string, sterml)
      cla = s(subjp, predp, senttype) ; l(sterm) ; fun(string, sterml) ; comm(string, sent) ;
            comm1(string, toklist) ; comm2(string, sterml) ; pred(string, sterml)
      clal = cla*
      senttype = s(symbol) ; q(symbol) ; o

      % subject and predicate
      subjp = n ; f(string) ; fs(string, nounp) ; s(nounp)
      predp = n ; f(string) ; fp(string, verbp) ; p(verbp)

      % noun phrases
      nounp = f(string) ; fn(string, nounps) ; n(nounps)
      nounp1 = f(string) ; fn(string, nounp1) ; n(determ, words1, relcl) ;
               vp(words1, dirobj, adv_m, indirobj, adv_m) ; cn(subcla1) ; no(string, nounp1)
      determ = n ; f(string) ; d(words) ; fd(string, words)
      relcl = n ; cd(subcla) ; p(string, nounp) ; r(string, verbp1)

      % subordinate clauses
      subcla = sc(subclas)
      subcla1 = sc(string, subjp, predp) ; sc1(string, subjp, predp)

      % verb phrases and objects
      verbp = f(string) ; fvp(string, verbps) ; vp(verbps)
      verbp1 = f(string) ; fvp(string, verbp1) ; vp(words1, dirobj, adv_m, indirobj, adv_m) ;
               no(string, verbp1)
      dirobj = n ; n1 ; f(string) ; fd(string, nounp) ; d(nounp)
      indirobj = n ; f(string) ; fi(string, prepp) ; i(prepp)
      prepp1 = f(string) ; fp(string, prepp1) ; p(string, nounp) ; no(string, prepp1)

      % adverbial modifiers
      adv_m = n ; f(string) ; fa(string, adv_ms) ; a(adv_ms)
      adv_m1 = f(string) ; fa(string, a_m, symbol) ; a(a_m, symbol) ; no(string, adv_m1)
      a_m = f(string) ; p(string, nounp) ; vp(words1, dirobj, adv_m, indirobj, adv_m) ;
            ca(subcla1) ; a(words1) ; ap(words1) ; v(string)

      % the generic term
      sterm = v(string) ; c(string, sterml) ; l(sterm, sterm) ; n ; n1 ; ml(integer, sterm) ;
              ll(string, sterm, sterm) ; a(string) ; i(integer) ; r(real) ; s(string) ; ch(char) ;
              w(string, string, part, integer) ; e(sterm) ; le(sterm) ; p(stringlist) ;
              fun(string, sterml) ; pred(string, sterml) ; comm(string, sterml) ;
              no(string, sterm) ; sck(integer)
      sterml = sterm*
      logexp = n ; le(sterm)

      % one part of a sentence as a single value
      sentterm = stsent(sent) ; stsubjp(subjp) ; stpredp(predp) ; stdirobj(dirobj) ;
                 stindirobj(indirobj) ; stadv_m(adv_m) ; stnounp(nounp) ; stdeterm(determ) ;
                 stword(words1)
    )");
    // The value carries no information; it only gives the static something to be initialised with.
    return true;
  }();
  (void)declared;
}

}  // namespace lumden::terms
