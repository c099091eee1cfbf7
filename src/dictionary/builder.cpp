#include "dictionary/builder.h"

#include <stdexcept>

#include "dictionary/dic_types.h"
#include "dictionary/store.h"
#include "runtime/errors.h"
#include "runtime/paths.h"

namespace lumden {

namespace {

// The name a database is written under until it takes the target's place.
std::string building(const std::string& target) { return target + "~"; }

}  // namespace

DicBuilder::DicBuilder(const std::string& parts_name, const std::string& words_name, Place place)
    : parts_name_(parts_name), words_name_(words_name), place_(place) {
  declare_dictionary_types();
  // What a builder that never finished left behind.
  extdb::delete_db(building(parts_name_), place_);
  extdb::delete_db(building(words_name_), place_);
  extdb::create(DbSelector::cdba, building(parts_name_), place_);
  open_ = true;
  try {
    extdb::create(DbSelector::tdba, building(words_name_), place_);
    ndic_ = extdb::bt_create(DbSelector::tdba, kNdic, kDicKeyLen, kDicTreeOrder);
    andic1_ = extdb::bt_create(DbSelector::tdba, kAndic1, kDicKeyLen, kDicTreeOrder);
    andic2_ = extdb::bt_create(DbSelector::tdba, kAndic2, kDicKeyLen, kDicTreeOrder);
  } catch (...) {
    drop();
    throw;
  }
}

DicBuilder::~DicBuilder() {
  if (open_) drop();
}

void DicBuilder::drop() noexcept {
  open_ = false;
  extdb::discard(DbSelector::tdba);
  extdb::discard(DbSelector::cdba);
  for (const std::string* target : {&parts_name_, &words_name_}) {
    try {
      extdb::delete_db(building(*target), place_);
    } catch (const RunError&) {
      // Open elsewhere: the next builder of that name removes it.
    }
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
  const bool in_file = place_ == Place::in_file;
  try {
    // A memory database is copied over its target; a file is committed
    // whole first and then renamed over it, which no full disk can stop
    // half way.
    if (!in_file) {
      extdb::copy(DbSelector::cdba, parts_name_, place_);
      extdb::copy(DbSelector::tdba, words_name_, place_);
    }
    extdb::close(DbSelector::tdba);
    extdb::close(DbSelector::cdba);
  } catch (...) {
    drop();
    throw;
  }
  open_ = false;
  for (const std::string* target : {&parts_name_, &words_name_}) {
    if (!in_file) {
      extdb::delete_db(building(*target), place_);
      continue;
    }
    // A journal left by a killed writer of the old file must not be played
    // into the new one.
    delete_file(*target + "-journal");
    if (!rename_file(building(*target), *target))
      throw RunError(err::kDbOpen, "cannot put the new dictionary database in the place of " + *target);
  }
}

}  // namespace lumden
