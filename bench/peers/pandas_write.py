#!/usr/bin/python3
"""One measured write of the comparison frame, for pandas_compare.py.

Usage: pandas_write.py WRITER FRAME.pkl OUTPUT
WRITER: pandas-xlsxwriter, pandas-openpyxl, pandas-odf, pandas-kelvane (the engine, by the
output's extension), kelvane-to_excel, kelvane-model (builds the workbook, saves nothing).
Prints one JSON line: the write's wall seconds, the resident memory before it and after
building the workbook (kelvane-model), and the frame's own size.
"""

import json
import resource
import sys
import time


def resident():
    with open("/proc/self/statm") as statm:
        return int(statm.read().split()[1]) * resource.getpagesize()


def main():
    writer, frame_path, output = sys.argv[1:4]
    import pandas as pd
    frame = pd.read_pickle(frame_path)
    figures = {"frame_bytes": int(frame.memory_usage(index=True, deep=True).sum())}
    import kelvane  # every writer runs with the same modules loaded (and the engine known)
    figures["before"] = resident()
    start = time.perf_counter()
    if writer.startswith("pandas-"):
        frame.to_excel(output, engine=writer[len("pandas-"):], index=False)
    elif writer == "kelvane-to_excel":
        kelvane.to_excel(frame, output, index=False)
    elif writer == "kelvane-model":
        book = kelvane.Workbook()
        book.add_sheet("Sheet1").write_frame(frame, index=False)
        figures["model"] = resident() - figures["before"]
        with open(output, "wb") as out:
            out.write(b"model")
    else:
        sys.exit(f"pandas_write: unknown writer {writer}")
    figures["seconds"] = time.perf_counter() - start
    print(json.dumps(figures))


if __name__ == "__main__":
    main()
