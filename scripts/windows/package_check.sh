#!/usr/bin/env bash
# The Windows package in the test command: when the Windows toolchain is on
# this machine (scripts/setup.sh windows-app builds it once; this never
# does), TilloraPOS.exe and its installer are built from this checkout at low
# priority with two jobs, and the ctest case windows/package installs and
# works it under wine. Without the toolchain it says so in one line and the
# case is skipped.
set -euo pipefail
cd "$(dirname "$0")/../.."

# An installer left from an earlier run is never the one tested.
rm -f build/windows-app/TilloraPOS-Setup-*.exe
if ! bash scripts/windows/build-toolchain.sh --print-prefix >/dev/null 2>&1; then
  echo "The Windows package was not checked: the Windows toolchain is not on this machine" \
    "(bash scripts/setup.sh windows-app builds it once, about an hour or more)."
  exit 0
fi
started=$(date +%s)
TILLORA_WIN_JOBS="${TILLORA_WIN_JOBS:-2}" bash scripts/windows/build-app.sh
echo "The Windows program and its installer were built in $(($(date +%s) - started)) s."
