#!/usr/bin/env bash
# Installs what building and running Tillora needs on Debian 12. Safe to run
# again: it installs only the packages that are missing.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libsqlite3-dev nlohmann-json3-dev libsodium-dev libzip-dev libxlsxwriter-dev libcups2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
)
# npm brings the Poppins font package below. A Node.js installed from outside
# Debian carries its own npm (and conflicts with Debian's), so ask only when
# there is none.
if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi
packages+=("$@")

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
