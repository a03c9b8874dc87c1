#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs every test with ctest. The benchmarks are built, not run. Before the
# tests, the router's fuzz target runs for a bounded time (TILLORA_FUZZ_SECONDS,
# 120 by default; 0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test

# No folder may include a header of a layer above it.
bash scripts/check_layers.sh

# Line tables only (-g1): the sanitizers' stack traces keep their files and
# lines, and the build spends about a quarter less time compiling and linking
# than with full debug information (which matters on a two-core machine).
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
  -DTILLORA_SANITIZE=ON -DTILLORA_TESTS=ON -DTILLORA_BENCH=ON >/dev/null
cmake --build build/test

# The Windows code: cross-compiled with mingw-w64 and tested under wine.
bash scripts/windows_check.sh

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"

fuzz_seconds="${TILLORA_FUZZ_SECONDS:-120}"
if [ "$fuzz_seconds" -gt 0 ]; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTILLORA_SANITIZE=ON -DTILLORA_FUZZ=ON -DTILLORA_TESTS=OFF -DTILLORA_BENCH=OFF >/dev/null
  cmake --build build/fuzz --target request_fuzzer
  rm -f build/fuzz/crash-* build/fuzz/leak-* build/fuzz/timeout-*
  corpus=$(mktemp -d)
  cp tests/fuzz/corpus/* "$corpus/"
  echo "Fuzzing the request router for ${fuzz_seconds} s"
  ASAN_OPTIONS="detect_leaks=0" ./build/fuzz/tests/fuzz/request_fuzzer -max_total_time="$fuzz_seconds" \
    -rss_limit_mb=4096 -max_len=4096 -print_final_stats=1 -artifact_prefix=build/fuzz/ "$corpus" 2>&1 |
    grep -E "^(#[0-9]+ *DONE|Done|==|SUMMARY|artifact|stat::number_of_executed_units)" || true
  if ls build/fuzz/crash-* build/fuzz/leak-* build/fuzz/timeout-* >/dev/null 2>&1; then
    echo "The fuzzer found a failing input (see build/fuzz/)."
    exit 1
  fi
  rm -rf "$corpus"
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
cd build/test
ctest --output-on-failure --timeout 900 -j "$(nproc)"
