/*
 * Reads the process's memory figures from Linux's proc file system and glibc's allocator.
 */
#include "support/memory.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

namespace lumden::testing {

double resident_mb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  // statm counts in pages: 2560 resident pages of 4096 bytes give 10 MB.
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

std::size_t heap_in_use() { return mallinfo2().uordblks; }

}  // namespace lumden::testing
