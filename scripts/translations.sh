#!/usr/bin/env bash
# The Swahili translation file, translations/tillora_sw.ts, through Qt's own
# tools. Every text the program shows is marked in the sources with TLT("...")
# (a QString) or QT_TRID_NOOP("...") (a plain text in a table); the English
# text is the message's id.
#
#   scripts/translations.sh          collects the marked texts into the file:
#                                    new ones come in unfinished for a
#                                    translator (Qt Linguist opens the file),
#                                    texts no longer marked leave it
#   scripts/translations.sh check    fails when a marked text is missing from
#                                    the file or the file holds one no longer
#                                    marked (the tests run this)
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || true)
[ -n "$lupdate" ] || lupdate=/usr/lib/qt6/bin/lupdate
ts=translations/tillora_sw.ts

collect() {
  # Ids without an English source text are how this file is kept, so lupdate's
  # note about each is dropped; anything else it says is shown.
  "$lupdate" -silent -locations none -no-obsolete -target-language sw \
    -tr-function-alias QT_TRID_NOOP+=TLT -extensions cpp,h src -ts "$1" 2>&1 |
    { grep -v "has no source" || true; }
  # lupdate writes a message's id into its attribute as it stands, so an id
  # with a quote, an ampersand or a less-than sign would leave a file no XML
  # reader (lrelease, Linguist, lupdate's next run) can open: escape them.
  perl -CSD -i -pe 's{^(\s*<message id=")(.*)(">)$}{ my ($a, $id, $b) = ($1, $2, $3); $id =~ s/&(?!(?:amp|quot|lt|gt|apos|#\d+|#x[0-9a-fA-F]+);)/&amp;/g; $id =~ s/"/&quot;/g; $id =~ s/</&lt;/g; "$a$id$b" }e' "$1"
}

ids() { grep -o '<message id="[^"]*"' "$1" | sort; }

case "${1:-update}" in
  update) collect "$ts" ;;
  check)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$ts" "$work/fresh.ts"
    collect "$work/fresh.ts"
    if ! diff <(ids "$ts") <(ids "$work/fresh.ts") > "$work/diff"; then
      echo "translations/tillora_sw.ts differs from the texts marked in the sources"
      echo "(< only in the file, > marked but missing from it); run scripts/translations.sh:"
      cat "$work/diff"
      exit 1
    fi
    echo "translations/tillora_sw.ts holds every marked text" ;;
  *) echo "usage: $0 [check]" >&2; exit 2 ;;
esac
