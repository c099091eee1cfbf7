// Run errors: one exception type that carries the numeric error code. The
// dialogue driver and the script runner catch it, beep, stop the run and show
// the text that "sarvel.err" gives for the code (code 0 is " Break.").
//
// Ordinary failure (not found, no match, cancelled) is never an exception: an
// operation that can fail returns bool or std::optional.
#pragma once

#include <stdexcept>
#include <string>

namespace lumden {

class RunError : public std::runtime_error {
 public:
  explicit RunError(int code, std::string detail = {})
      : std::runtime_error("run error " + std::to_string(code) + (detail.empty() ? "" : ": " + detail)),
        code_(code),
        detail_(std::move(detail)) {}
  int code() const { return code_; }
  const std::string& detail() const { return detail_; }

 private:
  int code_;
  std::string detail_;
};

// Error codes raised by the run-time layers themselves.
namespace err {
inline constexpr int kBreak = 0;
inline constexpr int kFileNotFound = 1002;       // a file to read does not exist
inline constexpr int kFileOpen = 1003;           // a file cannot be opened or created
inline constexpr int kFileWrite = 1004;          // writing a file failed
inline constexpr int kBadFileName = 1005;        // the file system gave a name cp1251 cannot hold
inline constexpr int kFreeValue = 1040;          // a free value where a number is needed
inline constexpr int kFactSyntax = 1090;         // a malformed line in a fact file
inline constexpr int kDbNotOpen = 1300;          // the database selector is not open
inline constexpr int kDbOpen = 1301;             // the database file cannot be opened or created
inline constexpr int kDbCorrupt = 1302;          // the file is no database of this program
inline constexpr int kDbExists = 1303;           // a memory database of that name exists already
inline constexpr int kNoSuchMemDb = 1304;        // no memory database of that name
inline constexpr int kDbDamaged = 1305;          // the database file is damaged (schema, links, pages)
inline constexpr int kDbReadOnly = 1306;         // the database file (or its directory) is read-only
inline constexpr int kBadRef = 1310;             // no term at this reference
inline constexpr int kTermType = 1311;           // the stored term is not of the expected type
inline constexpr int kTermDepth = 1312;          // a term nests deeper than any walk over terms accepts
inline constexpr int kNoSuchTree = 1320;         // no B+tree of that name in the file
inline constexpr int kTreeExists = 1321;         // a B+tree of that name exists already
inline constexpr int kBadTree = 1322;            // the B+tree selector is not open
inline constexpr int kKeyNotFound = 1324;        // deleting a (key, reference) pair the tree does not hold
inline constexpr int kDbIo = 1330;               // the database engine reported an error
inline constexpr int kDiskFull = 1331;           // the disk is full: what was being stored is not
inline constexpr int kPictureOpen = 6005;        // a picture file that cannot be opened
inline constexpr int kNoPicture = 6101;          // a file that holds no picture
}  // namespace err

}  // namespace lumden
