// Catalogue benchmarks.
#include "bench_support.h"
