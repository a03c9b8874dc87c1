#!/usr/bin/env python3
"""Sets two runs of bench_screens_open side by side: the small pharmacy's and
the large one's (TILLORA_BENCH_SCREENS_OUT of each), and prints for every
module the large/small ratio of the UI thread's longest stall, for the
screen's first showing and for its reread after each write.

A screen whose stall grows with the whole history shows it here: the large
pharmacy holds about 20 times the small one's trade. Exits with 1 when a
ratio is over the limit (3) for a row whose large figure is above the noise
floor (10 ms): a screen that goes from 2 ms to 7 ms is not a growth fault,
the few milliseconds of a loaded machine's scheduling are.

    screens_ratio.py small.json large.json [--limit 3] [--floor 10] [--figure stall_ms|cpu_ms]

A single stall on a shared machine swings by tens of milliseconds from run
to run; several runs of each size, joined by commas (small1.json,small2.json),
are set side by side by each row's median.
"""
import argparse
import json
import statistics
import sys


def rows(docs, table, key, fig):
    """Each row's median over the runs, keyed by (module, read_on or write)."""
    seen = {}
    for doc in docs:
        for r in doc.get(table, []):
            seen.setdefault((r["module"], r[key]), []).append(r[fig])
    return {k: statistics.median(v) for k, v in seen.items()}


def load(names):
    docs = []
    for name in names.split(","):
        with open(name, encoding="utf-8") as f:
            doc = json.load(f)
        # Every row must carry what is compared, or the file is not one of
        # bench_screens_open's results.
        tables = (("open", "read_on"), ("after_writes", "write"))
        if not isinstance(doc, dict) or not all(
            isinstance(r, dict) and all(k in r for k in ("module", key, "stall_ms", "cpu_ms"))
            for table, key in tables
            for r in doc.get(table, [])
        ):
            raise ValueError(f"{name}: not a results file of bench_screens_open")
        docs.append(doc)
    return docs


def about(docs):
    loads = ", ".join(f"{d.get('load_at_start', -1):.2f}" for d in docs)
    return f"{docs[0].get('sales', 0):,.0f} sales, {len(docs)} run(s), load at start {loads}"


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("small", help="the small pharmacy's results (several: joined by commas)")
    ap.add_argument("large", help="the large pharmacy's results (several: joined by commas)")
    ap.add_argument("--limit", type=float, default=3.0, help="largest ratio allowed (default 3)")
    ap.add_argument("--floor", type=float, default=10.0,
                    help="large figures at or under this many ms never fail (default 10)")
    ap.add_argument("--figure", choices=["stall_ms", "cpu_ms"], default="stall_ms",
                    help="the wall-time stall (default) or the UI thread's CPU time in it")
    args = ap.parse_args()
    try:
        small, large = load(args.small), load(args.large)
    except (OSError, ValueError) as e:
        print(f"screens_ratio: {e}", file=sys.stderr)
        return 2

    fig = args.figure
    failed = []
    for title, table, key in (("first showing", "open", "read_on"), ("after a write", "after_writes", "write")):
        s_rows, l_rows = rows(small, table, key, fig), rows(large, table, key, fig)
        if not s_rows and not l_rows:
            continue
        print(f"{title} ({fig}; small: {about(small)}; large: {about(large)})")
        print(f"{'module':<14} {key:<9} {'small':>9} {'large':>9} {'ratio':>7}  verdict")
        for k in list(l_rows) + [k for k in s_rows if k not in l_rows]:
            if k not in s_rows or k not in l_rows:
                print(f"{k[0]:<14} {k[1]:<9} {'(only in one run)':>27}")
                continue
            a, b = s_rows[k], l_rows[k]
            # A stall under 1 ms is counted as 1 ms: the ratio of two
            # near-zero figures says nothing.
            ratio = b / max(a, 1.0)
            verdict = "ok"
            if ratio > args.limit:
                verdict = "GROWS" if b > args.floor else f"under the {args.floor:g} ms floor"
            if verdict == "GROWS":
                failed.append(f"{k[0]} ({title}, {k[1]})")
            print(f"{k[0]:<14} {k[1]:<9} {a:9.1f} {b:9.1f} {ratio:7.1f}  {verdict}")
        print()
    if failed:
        print(f"over {args.limit:g}x with the large figure above {args.floor:g} ms: " + ", ".join(failed))
        return 1
    print(f"no ratio over {args.limit:g}x above the {args.floor:g} ms floor")
    return 0


if __name__ == "__main__":
    sys.exit(main())
