#!/usr/bin/env python3
"""bench/screens_ratio.py: which growth it calls a fault, and its exit codes."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench", "screens_ratio.py")


def run_doc(sales, opened, writes=()):
    return {
        "sales": sales,
        "load_at_start": 1.0,
        "open": [{"module": m, "read_on": "worker", "stall_ms": w, "cpu_ms": c, "load": 1.0} for m, w, c in opened],
        "after_writes": [{"module": m, "write": k, "stall_ms": w, "cpu_ms": c, "load": 1.0} for m, k, w, c in writes],
    }


class ScreensRatio(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, doc):
        path = os.path.join(self.dir.name, name)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(doc, f)
        return path

    def ratio(self, small, large, *extra):
        return subprocess.run([sys.executable, SCRIPT, small, large, *extra], capture_output=True, text=True)

    def test_verdict_of_one_screen(self):
        # (small stall, large stall, exit code): over 3x fails only above the
        # 10 ms floor; a stall under 1 ms counts as 1 ms.
        cases = [
            (10.0, 29.0, 0),   # under 3x
            (10.0, 31.0, 1),   # over 3x, above the floor
            (2.0, 7.0, 0),     # over 3x, under the floor
            (0.1, 2.9, 0),     # near-zero small figure, under 3 ms
            (0.0, 12.0, 1),    # nothing on the small pharmacy, 12 ms on the large
            (40.0, 20.0, 0),   # faster on the large one
        ]
        for small_ms, large_ms, code in cases:
            with self.subTest(small=small_ms, large=large_ms):
                small = self.write("s.json", run_doc(15000, [("credit", small_ms, small_ms)]))
                large = self.write("l.json", run_doc(300000, [("credit", large_ms, large_ms)]))
                out = self.ratio(small, large)
                self.assertEqual(out.returncode, code, out.stdout + out.stderr)

    def test_a_write_that_grows_fails_and_is_named(self):
        small = self.write("s.json", run_doc(15000, [("sales", 10, 10)], [("sales", "sale", 5, 5)]))
        large = self.write("l.json", run_doc(300000, [("sales", 12, 12)], [("sales", "sale", 40, 40)]))
        out = self.ratio(small, large)
        self.assertEqual(out.returncode, 1)
        self.assertIn("sales (after a write, sale)", out.stdout)

    def test_the_median_of_several_runs_is_compared(self):
        # One slow large run among three does not make a screen grow.
        small = ",".join(self.write(f"s{i}.json", run_doc(15000, [("debts", 20, 20)])) for i in range(3))
        large = ",".join(
            self.write(f"l{i}.json", run_doc(300000, [("debts", w, w)])) for i, w in enumerate((30, 150, 35))
        )
        out = self.ratio(small, large)
        self.assertEqual(out.returncode, 0, out.stdout)

    def test_limit_floor_and_cpu_figure_are_chosen(self):
        small = self.write("s.json", run_doc(15000, [("reports", 10, 10)]))
        large = self.write("l.json", run_doc(300000, [("reports", 25, 12)]))
        self.assertEqual(self.ratio(small, large).returncode, 0)
        self.assertEqual(self.ratio(small, large, "--limit", "2").returncode, 1)
        self.assertEqual(self.ratio(small, large, "--limit", "2", "--floor", "30").returncode, 0)
        self.assertEqual(self.ratio(small, large, "--limit", "2", "--figure", "cpu_ms").returncode, 0)

    def test_a_screen_in_one_run_only_is_reported_not_failed(self):
        small = self.write("s.json", run_doc(15000, [("a", 10, 10)]))
        large = self.write("l.json", run_doc(300000, [("a", 10, 10), ("b", 90, 90)]))
        out = self.ratio(small, large)
        self.assertEqual(out.returncode, 0)
        self.assertIn("only in one run", out.stdout)

    def test_unreadable_input_is_a_message_not_a_trace(self):
        good = self.write("s.json", run_doc(15000, [("a", 10, 10)]))
        broken = os.path.join(self.dir.name, "broken.json")
        with open(broken, "w", encoding="utf-8") as f:
            f.write("{not json")
        other = self.write("other.json", {"open": [{"module": "a"}]})
        for large in (broken, os.path.join(self.dir.name, "missing.json"), other, good + "," + broken):
            with self.subTest(large=large):
                out = self.ratio(good, large)
                self.assertEqual(out.returncode, 2)
                self.assertIn("screens_ratio:", out.stderr)
                self.assertNotIn("Traceback", out.stderr)


if __name__ == "__main__":
    unittest.main()
