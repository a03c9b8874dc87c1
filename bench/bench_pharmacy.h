#pragma once

// The pharmacy the store benchmarks share: a working copy of the file
// TILLORA_BENCH_DB names (made by bench_make_pharmacy), or, without it, the
// small pharmacy made on the spot. Benchmarks that write (sales, returns,
// purchases) write into the working copy, never into the file; those that
// only read use a copy of their own.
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
    // As enter, on a second copy of the file that no benchmark writes to:
    // the reports and lists read the pharmacy as it was made, whatever the
    // sales, returns and deliveries benchmarks posted before them.
    static void enterUntouched();
    // The untouched file the working copy was made from.
    static QString sourceFile();
    // Its number of sales, shown beside each benchmark.
    static int64_t sales();
    // Names the pharmacy in the benchmark's output.
    static void label(benchmark::State& state);
};

} // namespace tillora::bench
