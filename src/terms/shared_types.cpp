/*
 * Registers closed types by handing one block of declaration text to declare_types. The text
 * refers to sterm, sent and part without defining them, so the sentence-side declarations run
 * before it.
 */
#include "terms/shared_types.h"

#include "runtime/types.h"
#include "terms/sentence_types.h"

namespace lumden {

void declare_shared_types() {
  // The initialiser of a function-local static runs on the first call and is skipped after it,
  // with concurrent first callers waiting for it to finish. If it throws, the static stays
  // uninitialised and the next call runs both declarations again.
  static const bool declared = [] {
    terms::declare_sentence_types();
    declare_types(R"(
      db_selector = bib ; bib1 ; tempdba ; bincfg ; cdba ; tdba ; kb ; tmp
      place = in_memory ; in_ems ; in_file
      file = screen ; infil ; outfil ; tmpfil ; logfil ; rwfil ; ansfil ; repfil

      % a knowledge-base chain entry: a rule (or, with the body a("true"), a statement), or a stored sentence
      kbterm = c(sterm, sterm) ; s(sent)

      % the live form of a generic term, as the proof binds it
      term = v(string) ; f(term, term) ; c(string, terml) ; n ; n1 ; ml(integer, term) ;
             ll(string, term, term) ; a(string) ; i(integer) ; r(real) ; s(string) ; ch(char) ;
             w(string, string, part, integer) ; e(term) ; le(term) ; p(string*) ;
             fun(string, terml) ; pred(string, terml) ; comm(string, terml) ; no(string, term) ; sck(integer)
      terml = term*
      e = e(string, term) ; fe(string, term)
      env = e*

      % record terms
      rec = r(string, prop**, binary) ; r2(string, recobj, binary)
      recobj = ob(prop*) ; obrf(ref, propval*)
      prop = pr(string, propval, string) ; prr(ref, propval)
      propval = s(string) ; sl(string*) ; rf(ref)
      prnam = prn(string, string)
      prnams = prnam*
      tmpl = tmpl(string, prop**)
      refnum = rf1(ref) ; rf2(ref, ref)
    )");
    return true;
  }();
  (void)declared;
}

}  // namespace lumden
