#!/usr/bin/env bash
# Sets up, builds and starts Tillora Desktop POS.
set -euo pipefail
cd "$(dirname "$0")/.."

extra=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then extra+=(display); fi
bash scripts/setup.sh "${extra[@]}"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILLORA_TESTS=OFF -DTILLORA_BENCH=OFF >/dev/null
cmake --build build/release --target TilloraPOS

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Tillora on a virtual display (xvfb-run)."
  exec xvfb-run -a ./build/release/src/TilloraPOS "$@"
fi
exec ./build/release/src/TilloraPOS "$@"
