#pragma once

// The pharmacy the store benchmarks share: a working copy of the file
// TILLORA_BENCH_DB names (made by bench_make_pharmacy), or, without it, the
// small pharmacy made on the spot. Benchmarks that write (sales, returns,
// purchases) write into the copy, never into the file.
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace tillora::bench {

class BenchPharmacy {
public:
    // Points the program at the pharmacy's data folder (made on first use),
    // opens the database, signs in and sets the clock to noon of the
    // benchmark day. Cheap when the pharmacy is already the open one.
    static void enter();
    // The untouched file the working copy was made from.
    static QString sourceFile();
    // Its number of sales, shown beside each benchmark.
    static int64_t sales();
    // Names the pharmacy in the benchmark's output.
    static void label(benchmark::State& state);
};

} // namespace tillora::bench
