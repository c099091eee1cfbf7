// The packed forms of what a database stores: terms as LZ4 blocks that may
// copy from the file's dictionary, and the keys of a tree as keys whose runs
// of spaces take two bytes each.
#define LZ4_STATIC_LINKING_ONLY  // LZ4_attach_dictionary
#include <lz4.h>

#include "runtime/extdb_internal.h"

namespace lumden::extdb::internal {

// ---- Keys
//
// A tree that packs its keys (bt_pack_keys) keeps each run of spaces of a
// key, the padding of its fixed-width fields, as two bytes: a space, then a
// count that sorts the packed keys as the keys themselves sort. Of two keys
// alike up to a run, the one with the longer run is the lesser when the
// shorter run goes on with a byte above the space, and the greater when it
// ends the key or goes on with a byte below it: so a run of n spaces that
// ends the key or goes on with a byte below the space is counted n (1 to
// 127), one that goes on with a byte above it 255 - n. No other byte of a
// packed key is a space.

void pack_key(std::string_view key, std::string& out) {
  assert(key.size() <= kMaxPackedRun);  // so is every run of it
  // Written through a pointer into room made once (every key inserted is
  // packed): a lone space takes two bytes, so twice the key is enough.
  out.resize(2 * key.size());
  char* o = out.data();
  const char* p = key.data();
  const char* const end = p + key.size();
  while (p != end) {
    if (*p != ' ') {
      *o++ = *p++;
      continue;
    }
    const char* const run = p;
    while (p != end && *p == ' ') ++p;  // no key is longer than kMaxPackedRun
    const auto n = static_cast<std::size_t>(p - run);
    const bool above = p != end && static_cast<unsigned char>(*p) > 0x20;
    *o++ = ' ';
    *o++ = static_cast<char>(above ? 255 - n : n);
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

std::string unpack_key(std::string_view packed) {
  std::string out;
  for (std::size_t i = 0; i < packed.size(); ++i) {
    if (packed[i] != ' ' || i + 1 == packed.size()) {
      out.push_back(packed[i]);
      continue;
    }
    const auto c = static_cast<unsigned char>(packed[++i]);
    out.append(c <= kMaxPackedRun ? c : 255 - c, ' ');
  }
  return out;
}

// ---- Terms
//
// Stored terms packed with a dictionary: LZ4 blocks that may copy from
// bytes the terms of the database have in common, so that a short term keeps
// little more than what is its own (a statement of the knowledge base takes
// a third of its encoded size). LZ4 packs and unpacks in a small fraction of
// what storing a term costs: about 2,000 instructions a term, where zlib's
// deflate packed a statement smaller (33 bytes against LZ4's 60) for 30,000
// and zstd took 17,000 for 45. Its static library is linked for
// LZ4_attach_dictionary, which looks into the dictionary's table instead of
// copying it for each term. The dictionary is the file's (term_dict):
// unpacking needs it byte for byte. A packed term is the length of its
// encoded bytes (a variable-length number, as the term codec writes them),
// then the block.

namespace {

[[noreturn]] void cannot_unpack(const std::string& label) {
  throw RunError(err::kDbDamaged, label + " is damaged: a packed term cannot be unpacked");
}

}  // namespace

TermPacker::TermPacker(std::string dictionary) : dict_(std::move(dictionary)) {
  LZ4_initStream(&primed_, sizeof primed_);
  LZ4_loadDict(&primed_, dict_.data(), static_cast<int>(dict_.size()));
  LZ4_initStream(&work_, sizeof work_);
}

bool TermPacker::pack(std::string_view in, std::string& out) {
  if (in.size() < 8 || in.size() > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE)) return false;
  out.clear();
  for (std::size_t v = in.size();; v >>= 7) {
    if (v < 0x80) {
      out.push_back(static_cast<char>(v));
      break;
    }
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
  }
  const std::size_t head = out.size();
  out.resize(in.size() - 1);
  // Each term alone, looking into the dictionary's table (not a copy of it).
  LZ4_resetStream_fast(&work_);
  LZ4_attach_dictionary(&work_, &primed_);
  const int n = LZ4_compress_fast_continue(&work_, in.data(), out.data() + head, static_cast<int>(in.size()),
                                           static_cast<int>(out.size() - head), 1);
  if (n <= 0) return false;  // no shorter
  out.resize(head + static_cast<std::size_t>(n));
  assert(out.size() < in.size());
  return true;
}

void TermPacker::unpack(std::string_view in, std::string& out, const std::string& label) {
  std::size_t size = 0, at = 0;
  for (int shift = 0;; shift += 7) {
    if (at >= in.size() || shift > 28) cannot_unpack(label);
    const auto c = static_cast<unsigned char>(in[at++]);
    size |= static_cast<std::size_t>(c & 0x7F) << shift;
    if (!(c & 0x80)) break;
  }
  if (size > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE)) cannot_unpack(label);
  out.resize(size);
  const int n = LZ4_decompress_safe_usingDict(in.data() + at, out.data(), static_cast<int>(in.size() - at),
                                              static_cast<int>(size), dict_.data(), static_cast<int>(dict_.size()));
  if (n < 0 || static_cast<std::size_t>(n) != size) cannot_unpack(label);
}

}  // namespace lumden::extdb::internal
