#!/usr/bin/env bash
# The Windows installer on a fresh Debian 12 machine, in one command:
# installs what is missing, builds the Windows toolchain once (Qt and the
# libraries from Debian's sources, into a cache outside the checkout), then
# TilloraPOS.exe and build/windows-app/TilloraPOS-Setup-<version>.exe.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/setup.sh windows-app
bash scripts/windows/build-app.sh
