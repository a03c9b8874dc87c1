#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs every test with ctest. The benchmarks are not built (bench/README.md
# says how). Before the tests, the router's fuzz target runs for a bounded
# time (TILLORA_FUZZ_SECONDS, 120 by default; 0 skips it).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test

# No folder may include a header of a layer above it.
bash scripts/check_layers.sh

# Line tables only (-g1): the sanitizers' stack traces keep their files and
# lines, and the build spends about a quarter less time compiling and linking
# than with full debug information (which matters on a two-core machine).
# lld (TILLORA_LLD) links the many sanitized programs in about half GNU ld's time.
# Through ccache (the set-up installs it), with the paths named relative to
# the checkout: a later run, of this clone or of another, compiles only what
# differs. The cache is ccache's own folder of this user.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fi
# Unity builds: each target's files are compiled eight to a translation unit
# (TILLORA_UNITY_BATCH; CI takes 32), so the Qt, JSON and GoogleTest headers
# are read and their templates compiled once per eight files instead of once
# per file: about half the CPU; 32 to a unit saves a quarter more, and a
# change to one file then compiles 31 others again. A name that two files of
# one target define apart is a compile error: shared helpers live in one
# header, file-local ones have names of their own.
batch="${TILLORA_UNITY_BATCH:-8}"
# The benchmarks are not built here: no test runs them (bench/README.md says
# how to build them).
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
  -DTILLORA_SANITIZE=ON -DTILLORA_TESTS=ON -DTILLORA_BENCH=OFF -DTILLORA_LLD=ON -DCMAKE_UNITY_BUILD=ON \
  -DCMAKE_UNITY_BUILD_BATCH_SIZE="$batch" "${launcher[@]}" >/dev/null
cmake --build build/test

# The Windows code: cross-compiled with mingw-w64 and tested under wine; then
# the Windows program and its installer, when the Windows toolchain is on this
# machine (ctest's windows/package installs and works it under wine). It
# runs beside the fuzz build and the fuzz run (the fuzzer keeps one core
# busy, wine mostly waits); its output is shown when it ends.
# In a session of its own, so that a failure here ends it with all its processes.
windows_log=$(mktemp)
setsid bash -c 'bash scripts/windows_check.sh && bash scripts/windows/package_check.sh' >"$windows_log" 2>&1 &
windows_pid=$!
trap 'kill -- -"$windows_pid" 2>/dev/null || true' EXIT
windows_done() {
  local status=0
  wait "$windows_pid" || status=$?
  trap - EXIT
  cat "$windows_log"
  rm -f "$windows_log"
  if [ "$status" -ne 0 ]; then
    echo "The Windows check failed (exit $status)."
    exit "$status"
  fi
}

export QT_QPA_PLATFORM=offscreen
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"

fuzz_seconds="${TILLORA_FUZZ_SECONDS:-120}"
if [ "$fuzz_seconds" -gt 0 ]; then
  # -O1 with line tables instead of RelWithDebInfo's -O2 -g: the fuzz build
  # takes about a sixth less CPU, and the fuzzer runs as many inputs a second
  # (most of each one's time is in SQLite, which is not rebuilt here). A
  # crash's stack trace keeps its files and lines; NDEBUG as in RelWithDebInfo,
  # so the fuzzed code is the shipped one.
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" -DTILLORA_LLD=ON \
    -DTILLORA_SANITIZE=ON -DTILLORA_FUZZ=ON -DTILLORA_TESTS=OFF -DTILLORA_BENCH=OFF -DCMAKE_UNITY_BUILD=ON \
    -DCMAKE_UNITY_BUILD_BATCH_SIZE="$batch" "${launcher[@]}" >/dev/null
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
windows_done

# A quarantine of 16 MB instead of 256: freed memory is still poisoned
# while the next 16 MB are freed, which catches a use after free as it
# happens in practice, and the allocator reuses warm pages instead of
# faulting in new ones: the tests take about a third less CPU.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:quarantine_size_mb=16"
cd build/test
ctest --output-on-failure --timeout 900 -j "$(nproc)"
