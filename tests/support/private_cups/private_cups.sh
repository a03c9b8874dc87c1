#!/usr/bin/env bash
# A print scheduler of the tests' own: real queues in a folder of the build
# tree, with no system printer or system CUPS touched.
#
#   private_cups.sh start DIR   start cupsd in DIR with the queues TestDrawer
#                               (raw, captured to DIR/out/drawer.bin) and
#                               TestReceipt (captured to DIR/out/receipt.pdf)
#                               and TestRoll (a driver of A4 and Letter only,
#                               captured to DIR/out/roll.pdf)
#   private_cups.sh stop DIR    stop it and remove DIR
#
# Where cupsd cannot start (not installed, not root) `start` writes the reason
# to DIR/unavailable and exits 77, so the tests that need it skip and say why.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
cmd="${1:-}"
dir="${2:-}"
[ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }

unavailable() {
  echo "$1" > "$dir/unavailable"
  echo "private CUPS unavailable: $1"
  exit 77
}

case "$cmd" in
start)
  if [ -f "$dir/cupsd.pid" ]; then kill "$(cat "$dir/cupsd.pid")" 2>/dev/null; fi
  rm -rf "$dir"
  mkdir -p "$dir"/{cache,state,spool,log,run,out,bin/backend}
  chmod 755 "$dir"/{cache,state,spool,log,run}
  chmod 777 "$dir/out"
  command -v cupsd >/dev/null 2>&1 || [ -x /usr/sbin/cupsd ] || unavailable "cupsd is not installed (cups-daemon)"
  command -v lpadmin >/dev/null 2>&1 || [ -x /usr/sbin/lpadmin ] || unavailable "lpadmin is not installed (cups-client)"
  [ "$(id -u)" -eq 0 ] || unavailable "cupsd runs the capture backend only as root"
  for f in cupsd.conf cups-files.conf; do sed "s|@D@|$dir|g" "$here/$f.in" > "$dir/$f"; done
  for entry in /usr/lib/cups/*; do
    [ "$(basename "$entry")" = backend ] || ln -s "$entry" "$dir/bin/"
  done
  for backend in /usr/lib/cups/backend/*; do ln -s "$backend" "$dir/bin/backend/"; done
  install -m 0700 "$here/capture" "$dir/bin/backend/capture"
  PATH="$PATH:/usr/sbin" cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" > "$dir/log/cupsd.out" 2>&1 &
  pid=$!
  echo "$pid" > "$dir/cupsd.pid"
  # Ready when its socket is there; a cupsd that stops first failed. A
  # busy machine only makes this slower: the limit is against a hang.
  for _ in $(seq 1 1800); do
    [ -S "$dir/run/cups.sock" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -S "$dir/run/cups.sock" ] || unavailable "cupsd did not start: $(tail -n 3 "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null | tr '\n' ' ')"
  export CUPS_SERVER="$dir/run/cups.sock"
  PATH="$PATH:/usr/sbin" lpadmin -p TestDrawer -E -v "capture:$dir/out/drawer.bin" || unavailable "lpadmin failed for TestDrawer"
  PATH="$PATH:/usr/sbin" lpadmin -p TestReceipt -E -v "capture:$dir/out/receipt.pdf" || unavailable "lpadmin failed for TestReceipt"
  PATH="$PATH:/usr/sbin" lpadmin -p TestRoll -E -v "capture:$dir/out/roll.pdf" -P "$here/a4_only.ppd" || unavailable "lpadmin failed for TestRoll"
  echo "private CUPS at $CUPS_SERVER"
  ;;
stop)
  if [ -f "$dir/cupsd.pid" ]; then
    pid="$(cat "$dir/cupsd.pid")"
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 1800); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
