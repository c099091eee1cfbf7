// Writing a whole dictionary: the parts and words databases with their chain
// and trees, as the program's dictionary files hold them. The dictionary
// generator (tools/mkdic) and the tests build their dictionaries with it.
//
//   DicBuilder b("/tmp/x/fdic.prt", "/tmp/x/fdic.dic", Place::in_file);
//   b.add("go", part_term(PartKind::v, {258, 260}), {{2, "went"}, {4, "gone"}});
//   b.add("walk", part_term(PartKind::v));
//   b.finish();
//
// It works on the selectors cdba and tdba, which must be closed while it
// runs; finish() closes them again. The databases are written under names of
// their own beside the targets and take the targets' places only in
// finish(): a builder dropped without it (an error, a refused word) leaves
// the dictionary that was there as it was.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/extdb.h"
#include "runtime/term.h"

namespace lumden {

// Key length and node order of the dictionary trees: long enough for any
// English word (the generator refuses longer ones).
inline constexpr int kDicKeyLen = 64;
inline constexpr int kDicTreeOrder = 32;

struct IrregularForm {
  int number = 0;
  std::string form;
};

class DicBuilder {
 public:
  // Starts both databases, which replace the files or memory databases of
  // those names when finish() succeeds.
  DicBuilder(const std::string& parts_name, const std::string& words_name, Place place);
  // Without finish(): what was written goes and the targets stay as they were.
  ~DicBuilder();
  DicBuilder(const DicBuilder&) = delete;
  DicBuilder& operator=(const DicBuilder&) = delete;

  // One reading of a word: its part (shared with equal parts stored before)
  // and its irregular forms, each stored as a record a(word, part, number,
  // form) under the word in "andic1" and under the form in "andic2".
  // Readings of one word keep the order in which they are added.
  void add(std::string_view word, const Term& part, const std::vector<IrregularForm>& forms = {});
  // Commits and closes both databases and puts them in the targets' places.
  // A failure throws; the targets then stay as they were.
  void finish();

  std::size_t readings() const { return readings_; }
  std::size_t records() const { return records_; }
  std::size_t parts() const { return part_refs_.size(); }

 private:
  // Closes both selectors without committing and removes what was written.
  void drop() noexcept;

  std::string parts_name_, words_name_;
  Place place_;
  std::map<Term, Ref> part_refs_;
  BtSelector ndic_, andic1_, andic2_;
  std::size_t readings_ = 0;
  std::size_t records_ = 0;
  bool open_ = false;
};

}  // namespace lumden
