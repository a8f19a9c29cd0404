#!/usr/bin/python3
"""A large DataFrame written fast: kelvane.to_excel reads the frame's column buffers while
the file is written, so neither a cell object per value nor a copy of the frame is made.
Compares the time with pandas' own to_excel engine when --compare is given.

Usage: large_frame.py [ROWS] [--compare]   (default 200,000 rows x 8 columns)"""

import sys
import time

import numpy as np
import pandas as pd

import kelvane


def make_frame(rows: int) -> pd.DataFrame:
    rng = np.random.default_rng(1)
    return pd.DataFrame({
        "when": pd.date_range("2024-01-01", periods=rows, freq="min"),
        "sensor": pd.Categorical(rng.choice(["north", "south", "east", "west"], rows)),
        "reading": rng.normal(20, 5, rows),
        "count": rng.integers(0, 1000, rows),
        "ok": rng.random(rows) > 0.1,
        "label": [f"batch {i // 1000}" for i in range(rows)],
        "ratio": rng.random(rows),
        "delta": rng.normal(0, 1, rows),
    })


def main() -> None:
    arguments = [a for a in sys.argv[1:] if not a.startswith("--")]
    rows = int(arguments[0]) if arguments else 200_000
    frame = make_frame(rows)
    start = time.perf_counter()
    kelvane.to_excel(frame, "large_frame.xlsx", index=False, freeze_panes=(1, 0))
    ours = time.perf_counter() - start
    print(f"kelvane.to_excel: {rows:,} rows in {ours:.2f} s")
    if "--compare" in sys.argv:
        start = time.perf_counter()
        frame.to_excel("large_frame_pandas.xlsx", index=False)
        print(f"DataFrame.to_excel: {time.perf_counter() - start:.2f} s")


if __name__ == "__main__":
    main()
