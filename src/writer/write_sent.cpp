// The writer's frame: whole sentences, single sentence parts, end marks.
#include "analyser/phrases.h"
#include "terms/shared_state.h"
#include "writer/write_util.h"
#include "writer/writer.h"

namespace lumden {

namespace writer {

// One count is shared by every Nest object, whichever writer opens it, so a sentence inside an
// expression inside a command adds up against the same bound.
int Nest::depth_ = 0;

Nest::Nest() {
  // The check stands before the increment because a constructor left by an exception gets no
  // destructor call. Counting first would leave depth_ one too high for good.
  if (depth_ >= kMaxTermDepth) throw_term_too_deep();
  ++depth_;
}

bool q_flag() { return dialogue_state().exists(fact::write_q_flag); }

}  // namespace writer

using namespace writer;

// The mark is added without a blank in front. A question gives "?" whatever its tag; an unknown
// type or kind gives false and leaves the text as it was.
bool write_senttype(const Term& type, std::string& text) {
  if (type.is(alt::q, 1) || type.is(alt::o, 0)) {
    text += type.is(alt::o, 0) ? '.' : '?';
    return true;
  }
  if (!type.is(alt::s, 1)) return false;
  const std::string& kind = type.arg(0).as_str();
  if (kind == "n")
    text += '.';
  else if (kind == "e")
    text += '!';
  else
    return false;
  return true;
}

// On false the text may already hold the parts written before the failure, so a caller that goes
// on with it must keep its own copy, as write_q_g does with its attempts.
bool write_sent(const Term& sent, std::string& text) {
  Nest nest;
  // Every sentence starts without a moved modal, also one not written.
  dialogue_state().clear(fact::modal_do_flag);
  if (sent.is(alt::s, 3)) {
    const Term& type = sent.arg(2);
    // Questions leave before the passive is looked up here, since write_q_g and write_q_spec make
    // that call themselves, each with the mode it needs.
    if (type.is(alt::q, 1)) return write_q(sent.arg(0), sent.arg(1), type.arg(0).as_str(), text);
    // In mode 0 the passive order is given back, or the pair unchanged.
    auto sp = chk_pred_form_passive(0, sent.arg(0), sent.arg(1));
    // These references point into sp or into the sentence, so sp has to live until the return
    // below.
    const Term& subjp = sp ? sp->subjp : sent.arg(0);
    const Term& predp = sp ? sp->predp : sent.arg(1);
    return write_subjp(subjp, text) && write_predp(predp, text) && write_senttype(type, text);
  }
  if (sent.is(alt::l, 1)) return write_logexp(sent.arg(0), text);
  if (sent.is(alt::fun, 2)) return write_fun(sent.arg(0).as_str(), sent.arg(1), text);
  if (sent.is(alt::comm, 2)) return write_comm(sent.arg(0).as_str(), sent.arg(1), text);
  if (sent.is(alt::comm1, 2)) return write_comm1(sent.arg(0).as_str(), sent.arg(1), text);
  if (sent.is(alt::comm2, 2)) return write_comm2(sent.arg(0).as_str(), sent.arg(1), text);
  if (sent.is(alt::c, 2)) {
    text += " <Rule>";
    return true;
  }
  if (sent.is(alt::b, 1)) {
    text += " <Compound sentence>";
    return true;
  }
  return false;  // n, pred(...)
}

std::optional<std::string> write_sent(const Term& sent) {
  std::string text;
  if (!write_sent(sent, text)) return std::nullopt;
  return text;
}

// The wrapper's name picks the writer for its one argument. The arity test comes first because
// arg(0) is read before the name is known.
bool write_sentterm(const Term& part, std::string& text) {
  if (!part.is_compound() || part.arity() != 1) return false;
  const Term& x = part.arg(0);
  const Name kind = part.name();
  if (kind == alt::stsent) return write_sent(x, text);
  if (kind == alt::stsubjp) return write_subjp(x, text);
  if (kind == alt::stpredp) return write_predp(x, text);
  // The leading 0 stands where write_element passes the verb's own is_modal result; a lone part
  // has no verb to ask.
  if (kind == alt::stdirobj) return write_dirobj(0, x, text);
  if (kind == alt::stindirobj) return write_indirobj(x, text);
  if (kind == alt::stadv_m) return write_advm("", x, text);
  if (kind == alt::stnounp) return write_nounp(0, x, text);
  if (kind == alt::stdeterm) return write_determ(x, text);
  if (kind == alt::stword) {
    // A lone string is shown as it is, where a sentence would quote it.
    if (x.is(alt::s, 1) && x.arg(0).is_str()) {
      put(text, x.arg(0).as_str());
      return true;
    }
    return write_word(x, text);
  }
  return false;
}

std::optional<std::string> write_sentterm(const Term& part) {
  std::string text;
  if (!write_sentterm(part, text)) return std::nullopt;
  return text;
}

}  // namespace lumden
