#pragma once

// The resident memory of this process, for the tests and benchmarks that
// check a server keeps nothing of what an attacker sends.

#include <cstdint>
#include <cstdio>

#include <unistd.h>

namespace tillora::test {

// In bytes; 0 where /proc cannot be read.
inline int64_t residentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE) : 0;
}

} // namespace tillora::test
