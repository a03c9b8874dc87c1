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
# It also refuses the old ways the one formatter and the rights replaced:
# - a right named by its stored text ("view_profit") anywhere but the one
#   table that maps DeskRight to that text (src/desk/session/perms.h); code
#   names a right by its DeskRight constant. The keys that are also everyday
#   words ("discount", "returns", "export", "approve") are refused where
#   they are asked of or compared as rights;
# - a literal "yyyy-MM-dd" anywhere but the stored-date formatter
#   (src/store/formats.cpp);
# - a dialog made outside the kit (a QDialog built or derived from, a
#   QMessageBox, a QInputDialog), but for the exceptions listed with it.
# Comments are not checked. A folder given as the first argument is checked
# in place of this checkout (the tests feed it a planted tree).
# One grep and one awk per rule over the whole tree: a second or so.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
status=0

{ grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' src --include='*.h' --include='*.cpp' || true; } |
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

# The code of a line: what comes before a // comment (a line that is all
# comment gives nothing).
code='{ line = $0; sub(/^[^:]*:[0-9]+:/, "", line); sub(/(^|[[:space:]])\/\/.*$/, "", line) }'

rights='price_change|price_level|credit_sales|delete_sale|view_profit|receive_stock|edit_medicines|adjust_stock|delete_records|manage_customers|open_drawer|day_end|send_sms'
words='discount|returns|export|approve'
{ grep -rnE "\"($rights|$words)\"" src --include='*.h' --include='*.cpp' || true; } |
  { grep -v '^src/desk/session/perms\.h:' || true; } |
  awk -v rights="$rights" -v words="$words" "$code"'
    line ~ "\"(" rights ")\"" ||
    (line ~ "\"(" words ")\"" && line ~ /(can|check|contains|removeAll|indexOf)\(|[=!]=/) {
      file = $0; sub(/:[0-9]+:.*/, "", file)
      printf "%s names a right by its stored text; use its DeskRight constant: %s\n", file, line > "/dev/stderr"
      bad = 1
    }
    END { exit bad }' || status=1

{ grep -rn '"yyyy-MM-dd' src --include='*.h' --include='*.cpp' || true; } |
  { grep -v '^src/store/formats\.cpp:' || true; } |
  awk "$code"'
    line ~ /"yyyy-MM-dd/ {
      file = $0; sub(/:[0-9]+:.*/, "", file)
      printf "%s writes a stored date pattern; use storedDay/storedTime (store/formats.h): %s\n", file, line > "/dev/stderr"
      bad = 1
    }
    END { exit bad }' || status=1

# Transactions are the store's: the screens write through its routes on the
# database writer (DbWriter), whose connection is the only one that writes.
# A transaction opened anywhere else would run on the window's read-only
# connection; `qstr(asText(` is spelt textOf.
{ grep -rnE 'Db::Transaction|qstr\(asText\(' src --include='*.h' --include='*.cpp' || true; } |
  { grep -v '^src/store/[^:]*:[0-9]*:.*Db::Transaction' || true; } |
  awk "$code"'
    line ~ /Db::Transaction/ {
      file = $0; sub(/:[0-9]+:.*/, "", file)
      printf "%s opens a Db::Transaction outside src/store; write through a route or DbWriter: %s\n", file, line > "/dev/stderr"
      bad = 1
    }
    line ~ /qstr\(asText\(/ {
      file = $0; sub(/:[0-9]+:.*/, "", file)
      printf "%s spells qstr(asText(...)); use textOf: %s\n", file, line > "/dev/stderr"
      bad = 1
    }
    END { exit bad }' || status=1

# Every dialog is the kit's: built through deskDialog / deskConfirm, or a
# DeskSheet (src/desk/kit/sheet.h), which gives it Enter and Esc from its
# construction and never lets Enter press a destructive button. A QDialog
# made or derived from, a QMessageBox or a QInputDialog anywhere but the kit
# is refused, except in the files listed here with their reason.
dialog_exceptions='
src/app/window.cpp|the start failure is shown before the kit and its theme exist
'
{ grep -rnE '\bQ(Dialog|MessageBox|InputDialog)\b' src --include='*.h' --include='*.cpp' || true; } |
  { grep -v '^src/desk/kit/' || true; } |
  awk -v allowed="$dialog_exceptions" "$code"'
    BEGIN {
      n = split(allowed, rows, "\n")
      for (i = 1; i <= n; i++) if (rows[i] != "") { split(rows[i], f, "|"); exempt[f[1]] = 1 }
    }
    {
      file = $0; sub(/:[0-9]+:.*/, "", file)
      if (file in exempt) next
    }
    line ~ /(^|[^A-Za-z0-9_])Q(MessageBox|InputDialog)([^A-Za-z0-9_]|$)/ {
      printf "%s uses a Qt stock dialog; ask through deskConfirm or deskDialog: %s\n", file, line > "/dev/stderr"
      bad = 1
      next
    }
    line ~ /new[[:space:]]+QDialog([^A-Za-z0-9_]|$)/ ||
    line ~ /make_(unique|shared)<[[:space:]]*QDialog[[:space:]]*>/ ||
    line ~ /(^|[^A-Za-z0-9_:])QDialog[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*[({;=]/ ||
    line ~ /(public|protected|private)[[:space:]]+QDialog([^A-Za-z0-9_]|$)/ ||
    line ~ /(class|struct)[[:space:]][^;]*:[^:;]*(^|[^A-Za-z0-9_:])QDialog([^A-Za-z0-9_]|$)/ ||
    line ~ /:[[:space:]]*QDialog[[:space:]]*\(/ {
      printf "%s builds a QDialog of its own; use deskDialog, deskConfirm or a DeskSheet (desk/kit/sheet.h): %s\n", file, line > "/dev/stderr"
      bad = 1
    }
    END { exit bad }' || status=1

[ "$status" -eq 0 ] || echo "Layer check failed." >&2
exit "$status"
