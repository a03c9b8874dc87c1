#!/usr/bin/env bash
# Fails when a source folder includes a header of a layer above it, or of a
# sibling subsystem. Layers, lowest first:
#   platform < store < desk (the view kit inside) <
#   {till, stock, purchasing, pharmacy, office, admin} < app < runner
# A subsystem reaches another one only through navigation by module id, so
# the six subsystem folders may not include each other.
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    platform) echo 0 ;;
    store) echo 1 ;;
    desk) echo 2 ;;
    till | stock | purchasing | pharmacy | office | admin) echo 3 ;;
    app) echo 4 ;;
    runner) echo 5 ;;
    *) echo "" ;;
  esac
}

status=0
while IFS= read -r line; do
  file=${line%%:*}
  rest=${line#*:}
  rest=${rest#*:}
  target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^/"]+)\/.*$/\1/' <<<"$rest")
  from=$(cut -d/ -f2 <<<"$file")
  from_rank=$(rank "$from")
  to_rank=$(rank "$target")
  [ -n "$from_rank" ] && [ -n "$to_rank" ] || continue
  if [ "$to_rank" -gt "$from_rank" ] || { [ "$to_rank" -eq "$from_rank" ] && [ "$target" != "$from" ]; }; then
    echo "$file includes \"$target/...\": $from may not reach $target" >&2
    status=1
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' src --include='*.h' --include='*.cpp' || true)

if [ "$status" -ne 0 ]; then
  echo "Layer check failed: a lower folder includes a higher one." >&2
fi
exit "$status"
