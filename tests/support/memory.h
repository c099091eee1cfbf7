// What the program's memory is, for the tests that check that memory is
// given back: the resident set and the heap in use. Both count only in a
// build whose allocator is the system's: the sanitizers' allocator keeps
// freed blocks in quarantine and counts its heap apart (kPlainHeap false,
// and such tests skip).
#pragma once

#include <cstddef>

namespace lumden::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kPlainHeap = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kPlainHeap = false;
#else
inline constexpr bool kPlainHeap = true;
#endif
#else
inline constexpr bool kPlainHeap = true;
#endif

// The program's resident set, in MB (0 where the system does not say).
double resident_mb();
// The bytes the allocator has handed out and not had back.
std::size_t heap_in_use();

}  // namespace lumden::testing
