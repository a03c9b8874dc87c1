#!/usr/bin/env bash
# Installs what building and running Tillora needs on Debian 12. Safe to run
# again: it installs only the packages that are missing.
#
#   setup.sh [GROUP...]        the base packages plus those of each group named
#   setup.sh --print-packages  every package any group may install, one a line;
#                              installs nothing
#
# Groups: test (the sanitizer and fuzz build), windows (the cross build and
# wine), windows-app (the Windows program and its installer: the packages, then
# the Windows toolchain built once from Debian's sources by
# scripts/windows/build-toolchain.sh; about an hour or more the first time),
# display (a virtual display where there is none).
set -euo pipefail

base=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libqt6printsupport6 libgl-dev
  qt6-l10n-tools
  libsqlite3-dev nlohmann-json3-dev libsodium-dev libzip-dev zlib1g-dev libxlsxwriter-dev libcups2-dev libzint-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
)
# The acceptance suite: a virtual display with a window manager, keys typed
# through XTest (xdotool), the X11 headers for its screenshots, and tesseract
# with its Swahili model to read a Swahili window off its picture.
group_test=(clang libclang-rt-14-dev openssl poppler-utils zbar-tools python3-openpyxl cups-daemon cups-client chromium
  xvfb xauth openbox xdotool libx11-dev tesseract-ocr tesseract-ocr-swa)
# scripts/test.sh links with lld and compiles through ccache: a second run
# on the same machine, from any clone, compiles only what changed.
group_test+=(lld ccache)
group_windows=(g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth)
# The toolchain's sources come through apt-get source (dpkg-dev unpacks them);
# SQLite's single-file source is generated with tclsh; NSIS makes the
# installer; the package's test drives it under wine like the acceptance suite.
group_windows_app=(g++-mingw-w64-x86-64-posix dpkg-dev tcl nsis python3 wine wine64 xvfb xauth openbox xdotool ccache)
group_display=(xvfb xauth)

if [ "${1:-}" = "--print-packages" ]; then
  printf '%s\n' "${base[@]}" npm "${group_test[@]}" "${group_windows[@]}" "${group_windows_app[@]}" "${group_display[@]}" |
    sort -u
  exit 0
fi

packages=("${base[@]}")
# npm brings the Poppins font package below. A Node.js installed from outside
# Debian carries its own npm (and conflicts with Debian's), so ask only when
# there is none.
if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi
for group in "$@"; do
  case "$group" in
    test) packages+=("${group_test[@]}") ;;
    windows) packages+=("${group_windows[@]}") ;;
    windows-app) packages+=("${group_windows_app[@]}") ;;
    display) packages+=("${group_display[@]}") ;;
    *) echo "setup.sh: unknown group '$group'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Poppins, the font of titles and the brand: the npm package @fontsource/poppins
# installed under assets/fonts (its node_modules folder is not committed) and
# loaded by the program at run time. Skipped when the weights are there.
root="$(cd "$(dirname "$0")/.." && pwd)"
fonts="$root/assets/fonts/node_modules/@fontsource/poppins/files"
for weight in 400 500 600 700 800; do
  if [ ! -f "$fonts/poppins-latin-$weight-normal.woff" ]; then
    echo "Installing the Poppins font (npm @fontsource/poppins)"
    npm install --prefix "$root/assets/fonts" --no-save --no-package-lock --no-audit --no-fund \
      --loglevel=error @fontsource/poppins@5.3.0 ||
      echo "Poppins could not be installed; the program falls back to DejaVu Sans."
    break
  fi
done

# The Windows toolchain (Qt and the libraries, cross-built once into a cache
# outside the checkout; a second run finds it at once).
for group in "$@"; do
  if [ "$group" = windows-app ]; then bash "$root/scripts/windows/build-toolchain.sh"; fi
done
