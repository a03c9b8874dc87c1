#!/usr/bin/env bash
# Fails when a source folder includes a header of a layer above it, or of a
# sibling subsystem. Layers, lowest first:
#   platform < store < desk (the view kit inside) <
#   {till, stock, purchasing, pharmacy, office, admin} < app < runner
# A subsystem reaches another one only through navigation by module id, so
# the six subsystem folders may not include each other. Inside desk, the view
# kit (desk/kit) sits below the desk's own folders: kit code may include the
# desk's top-level headers (state, formats, worker) but no sub-folder of desk
# other than the kit (desk/session/..., desk/printing/...).
# One grep and one awk over the whole tree: a second or so.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' src --include='*.h' --include='*.cpp' |
  awk '
    BEGIN {
      rank["platform"] = 0; rank["store"] = 1; rank["desk"] = 2
      rank["till"] = 3; rank["stock"] = 3; rank["purchasing"] = 3
      rank["pharmacy"] = 3; rank["office"] = 3; rank["admin"] = 3
      rank["app"] = 4; rank["runner"] = 5
      status = 0
    }
    {
      file = $0; sub(/:.*/, "", file)
      split(file, part, "/"); from = part[2]
      target = $0; sub(/^[^"]*"/, "", target); sub(/\/.*/, "", target)
      if (file ~ /^src\/desk\/kit\//) {
        path = $0; sub(/^[^"]*"/, "", path); sub(/".*/, "", path)
        if (path ~ /^desk\/[^\/]+\// && path !~ /^desk\/kit\//) {
          printf "%s includes \"%s\": the kit may not reach the desk folders above it\n", file, path > "/dev/stderr"
          status = 1
        }
      }
      if (!(from in rank) || !(target in rank)) next
      if (rank[target] > rank[from] || (rank[target] == rank[from] && target != from)) {
        printf "%s includes \"%s/...\": %s may not reach %s\n", file, target, from, target > "/dev/stderr"
        status = 1
      }
    }
    END {
      if (status) print "Layer check failed: a lower folder includes a higher one." > "/dev/stderr"
      exit status
    }' || status=1

# Transactions are the store's: the screens write through its routes on the
# database writer (DbWriter), whose connection is the only one that writes.
# A transaction opened anywhere else would run on the window's read-only
# connection.
if grep -rnE 'Db::Transaction' src --include='*.h' --include='*.cpp' | grep -v '^src/store/' >&2; then
  echo "Layer check failed: a Db::Transaction outside src/store (write through a route or DbWriter)." >&2
  status=1
fi
exit $status
