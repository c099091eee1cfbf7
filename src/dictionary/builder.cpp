#include "dictionary/builder.h"

#include <stdexcept>

#include "dictionary/dic_types.h"
#include "dictionary/store.h"

namespace lumden {

DicBuilder::DicBuilder(const std::string& parts_name, const std::string& words_name, Place place) {
  declare_dictionary_types();
  extdb::create(DbSelector::cdba, parts_name, place);
  try {
    extdb::create(DbSelector::tdba, words_name, place);
  } catch (...) {
    extdb::close(DbSelector::cdba);
    throw;
  }
  open_ = true;
  ndic_ = extdb::bt_create(DbSelector::tdba, kNdic, kDicKeyLen, kDicTreeOrder);
  andic1_ = extdb::bt_create(DbSelector::tdba, kAndic1, kDicKeyLen, kDicTreeOrder);
  andic2_ = extdb::bt_create(DbSelector::tdba, kAndic2, kDicKeyLen, kDicTreeOrder);
}

DicBuilder::~DicBuilder() {
  if (!open_) return;
  try {
    finish();
  } catch (...) {
  }
}

void DicBuilder::add(std::string_view word, const Term& part, const std::vector<IrregularForm>& forms) {
  if (!open_) throw std::logic_error("DicBuilder::add after finish");
  if (word.empty() || word.size() > static_cast<std::size_t>(kDicKeyLen))
    throw std::invalid_argument("DicBuilder::add: no word, or a word longer than the key length");
  auto it = part_refs_.find(part);
  if (it == part_refs_.end())
    it = part_refs_.emplace(part, extdb::chain_insertz(DbSelector::cdba, kPartsChain, part_type(), part)).first;
  extdb::key_insert(DbSelector::tdba, ndic_, word, it->second);
  ++readings_;
  for (const IrregularForm& f : forms) {
    if (f.form.empty() || f.form.size() > static_cast<std::size_t>(kDicKeyLen))
      throw std::invalid_argument("DicBuilder::add: an empty or over-long form");
    const Ref r = extdb::chain_insertz(DbSelector::tdba, kAnomsChain, anom_type(),
                                       Anom{std::string(word), part, f.number, f.form}.term());
    extdb::key_insert(DbSelector::tdba, andic1_, word, r);
    extdb::key_insert(DbSelector::tdba, andic2_, f.form, r);
    ++records_;
  }
}

void DicBuilder::finish() {
  if (!open_) return;
  open_ = false;
  extdb::close(DbSelector::tdba);
  extdb::close(DbSelector::cdba);
}

}  // namespace lumden
