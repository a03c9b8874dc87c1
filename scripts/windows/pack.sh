#!/usr/bin/env bash
# The installer from a package folder (build-app.sh gathers it):
#   pack.sh <package folder> <version> <setup.exe>
# with the program's picture drawn from its mark and the licences of the
# fonts it carries on the installer's first page. The package test also
# makes a later version's installer of the same folder with it.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
stage="$1" version="$2" setup="$3"
work="$(dirname "$setup")/installer-parts"
mkdir -p "$work"
python3 "$root/scripts/windows/installer_bitmaps.py" "$work"
poppins="$stage/assets/fonts/node_modules/@fontsource/poppins/LICENSE"
dejavu="$stage/assets/fonts/dejavu/LICENSE.txt"
for licence in "$poppins" "$dejavu"; do
  [ -f "$licence" ] || { echo "A font's licence is missing from the package: $licence" >&2; exit 1; }
done
{
  printf '%s\r\n\r\n' "Tillora Desktop POS carries two font families, under their own licences:" \
    "Poppins: SIL Open Font License, Version 1.1" "DejaVu Sans: the DejaVu fonts licence (Bitstream Vera)"
  printf '%s\r\n\r\n' "==== Poppins ===="
  sed 's/$/\r/' "$poppins"
  printf '\r\n%s\r\n\r\n' "==== DejaVu Sans ===="
  sed 's/$/\r/' "$dejavu"
} >"$work/licences.txt"
build_number=$(sed -nE 's/^#define TILLORA_VERSION_BUILD ([0-9]+)$/\1/p' "$root/src/desk/product/app_version.h")
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DFILE_VERSION="$version.${build_number:-0}" \
  -DSTAGE="$stage" -DICON="$root/assets/windows/tillora.ico" -DSIDE_BITMAP="$work/side.bmp" \
  -DLICENCE="$work/licences.txt" -DSIZE_KB="$(du -sk "$stage" | cut -f1)" \
  -DOUTFILE="$setup" "$root/scripts/windows/installer.nsi"
