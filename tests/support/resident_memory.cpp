// SPDX-License-Identifier: MIT
#include "support/resident_memory.h"

#include <unistd.h>

#include <fstream>

namespace quor::test {

// Reads the second number of /proc/self/statm, the resident page count, and multiplies it by the
// page size to get bytes.
int64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

}  // namespace quor::test
