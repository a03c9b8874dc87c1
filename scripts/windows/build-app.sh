#!/usr/bin/env bash
# Cross-builds TilloraPOS.exe from this checkout with the Windows toolchain
# that scripts/windows/build-toolchain.sh made (the same CMake project as the
# Linux program, with cmake/mingw-w64.cmake), gathers the package folder
# (the program and its assets) and makes the installer with NSIS:
#   build/windows-app/TilloraPOS-Setup-<version>.exe
#
# Exit 3 when the toolchain is not there (it is never built here).
# TILLORA_WIN_JOBS sets the parallel jobs (default 2); it runs at low priority.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"

if ! prefix=$(bash scripts/windows/build-toolchain.sh --print-prefix 2>/dev/null); then
  echo "No Windows toolchain (bash scripts/setup.sh windows-app builds it)."
  exit 3
fi
build="$root/build/windows-app"
jobs="${TILLORA_WIN_JOBS:-2}"
started=$(date +%s)
mkdir -p "$build"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # The compiled objects are kept beside the toolchain, outside the checkout,
  # and named relative to it: a later build of another checkout (a clean
  # clone) compiles only what differs.
  cache_root="${TILLORA_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tillora/windows-toolchain}"
  export CCACHE_DIR="${TILLORA_WIN_CCACHE:-$cache_root/ccache}" CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
fi
nice -n 15 cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_PREFIX_PATH="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DTILLORA_TESTS=OFF -DTILLORA_BENCH=OFF "${launcher[@]}" >"$build/configure.log" 2>&1 ||
  { tail -30 "$build/configure.log"; exit 1; }
nice -n 15 cmake --build "$build" -j "$jobs" --target TilloraPOS

# The package folder: the program and the assets it reads beside itself.
stage="$build/package"
rm -rf "$stage"
mkdir -p "$stage/assets"
x86_64-w64-mingw32-strip -o "$stage/TilloraPOS.exe" "$build/src/TilloraPOS.exe"
cp -r assets/seed "$stage/assets/"
fonts=assets/fonts/node_modules/@fontsource/poppins/files
mkdir -p "$stage/$fonts"
for weight in 400 500 600 700 800; do
  woff="$fonts/poppins-latin-$weight-normal.woff"
  if [ ! -f "$woff" ]; then
    echo "Poppins is missing ($woff): bash scripts/setup.sh installs it." >&2
    exit 1
  fi
  cp "$woff" "$stage/$woff"
  # Windows reads no WOFF: a TrueType copy, which the program takes first.
  python3 scripts/windows/woff_to_ttf.py "$woff" "$stage/${woff%.woff}.ttf"
done

# The body text's font, as on Linux (Debian's DejaVu Sans): the same
# measures on both systems, where Windows' own interface font would differ.
mkdir -p "$stage/assets/fonts/dejavu"
for face in DejaVuSans.ttf DejaVuSans-Bold.ttf; do
  cp "/usr/share/fonts/truetype/dejavu/$face" "$stage/assets/fonts/dejavu/"
done
cp /usr/share/doc/fonts-dejavu-core/copyright "$stage/assets/fonts/dejavu/LICENSE.txt"
# Poppins' licence (SIL Open Font License) beside its files.
cp assets/fonts/node_modules/@fontsource/poppins/LICENSE "$stage/assets/fonts/node_modules/@fontsource/poppins/"

version=$(sed -nE 's/^#define TILLORA_VERSION_(MAJOR|MINOR|PATCH) ([0-9]+)$/\2/p' src/desk/product/app_version.h | paste -sd.)
setup="$build/TilloraPOS-Setup-$version.exe"
bash scripts/windows/pack.sh "$stage" "$version" "$setup"
echo "Made $setup ($(du -h "$setup" | cut -f1)) in $(($(date +%s) - started)) s"
