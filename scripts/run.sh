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
  echo "No display found: Tillora starts on a virtual display (xvfb-run, 1440x900), where nothing can be seen."
  echo "It keeps running until stopped: press Ctrl+C here to stop it. Run this command on a desktop to use the program."
  exec xvfb-run -a -s "-screen 0 1440x900x24" ./build/release/src/TilloraPOS "$@"
fi
exec ./build/release/src/TilloraPOS "$@"
