#!/usr/bin/env bash
# The Windows code without Windows: cross-compiles the plain Win32 files of the
# platform layer and the runner, the program's resources and their tests with
# mingw-w64 (warnings are errors), and runs the tests under wine in a prefix
# of its own (build/windows/wineprefix, a 144 DPI desktop with the dark app
# theme). Window cases need a display: a virtual one (xvfb-run) when there is
# none. Called by scripts/test.sh; runs on its own as well.
set -euo pipefail
cd "$(dirname "$0")/.."

# 64-bit wine alone runs the 64-bit test program: no i386 packages needed.
bash scripts/setup.sh windows

cmake -S cmake/windows -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" >/dev/null
cmake --build build/windows -j2

export WINEPREFIX="$PWD/build/windows/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the wine prefix"
  wineboot --init >/dev/null 2>&1 || true
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
  wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' \
    /v AppsUseLightTheme /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
fi

tests=(wine build/windows/platform_windows_tests.exe)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  tests=(xvfb-run -a -s "-screen 0 2560x1600x24" "${tests[@]}")
fi
status=0
timeout 600 "${tests[@]}" 2>&1 | { grep -v "^X connection to" || true; } || status=$?
wineserver -k >/dev/null 2>&1 || true
if [ "$status" -ne 0 ]; then
  echo "The Windows tests failed under wine (exit $status)."
  exit "$status"
fi
