"""The streaming measurement of bench/compare: kelvane-convert's peak memory against N.

kelvane-convert reads its CSV input once for its shape and again, record by record, while
the output is written (a row-source sheet), so its peak memory should not grow with N.
This runs it at each of --streaming-sizes for the three formats (runs interleaved, the
median kept) and gives the section of compare.md that shows the figures.
"""

import os
import subprocess

FORMATS = [("xml", "SpreadsheetML .xml"), ("ods", "ODS package"), ("xlsx", ".xlsx package")]
MB = 1e6
PEAK_GOAL_MB = 50


def run(args, tools, results, measure, summary, generate, env):
    """Fills results["streaming"]; measure, summary and generate are compare.py's."""
    if not args.streaming_sizes or "convert" not in tools:
        return
    streaming = results.setdefault("streaming", {})
    for size in args.streaming_sizes:
        folder = os.path.join(args.work, f"streaming-n{size}")
        os.makedirs(folder, exist_ok=True)
        csv_path = os.path.join(folder, "data.csv")
        generate(size, csv_path)
        entry = {"csv_bytes": os.path.getsize(csv_path), "formats": {}}
        samples = {kind: [] for kind, _ in FORMATS}
        for _ in range(args.runs):
            for kind, _ in FORMATS:
                output = os.path.join(folder, "data." + kind)
                result = measure([tools["convert"], "--quiet", csv_path, output], output,
                                 args.max_run, env)
                if os.path.exists(output):
                    os.unlink(output)
                if "error" in result:
                    entry["formats"][kind] = {"error": result["error"]}
                    samples[kind] = None
                elif samples[kind] is not None:
                    samples[kind].append(result)
        for kind, runs in samples.items():
            if runs:
                entry["formats"][kind] = {"wall": summary([r["wall"] for r in runs]),
                                          "rss": summary([r["rss"] for r in runs]),
                                          "bytes": runs[-1]["bytes"]}
        streaming[str(size)] = entry
        os.unlink(csv_path)
        subprocess.run(["rm", "-rf", folder], check=False)


def report_lines(results):
    """The compare.md section, empty when the run measured no streaming sizes."""
    streaming = results.get("streaming")
    if not streaming:
        return []
    lines = ["## Streaming: kelvane-convert's peak memory against N", "",
             "The converter keeps no grid: each sheet is a row-source sheet whose rows are read "
             "from the CSV file while the output is written. SpreadsheetML goes straight to the "
             "file. The ODS and .xlsx packages keep each compressed member until the package is "
             "complete, but a member's finished blocks beyond 2 MiB move to an unnamed temporary "
             "file, so their peak stays flat too; the .xlsx package also keeps one copy of each "
             "distinct text for its shared strings. A sheet larger than the .xlsx grid "
             "(1,048,576 rows) is refused (exit 4). Medians of whole-process runs "
             f"(`/usr/bin/time -v`). Goal: a constant peak of a few tens of MB at any N, taken "
             f"here as at most {PEAK_GOAL_MB:g} MB for every format and N.", "",
             "| N rows | CSV MB | " + " | ".join(
                 f"{label} peak MB | {label} s | {label} MB out" for _, label in FORMATS) + " |",
             "|---|---|" + "---|---|---|" * len(FORMATS)]
    for size in sorted(map(int, streaming)):
        entry = streaming[str(size)]
        cells = [f"{size:,}", f"{entry['csv_bytes'] / MB:.1f}"]
        for kind, _ in FORMATS:
            figures = entry["formats"].get(kind)
            if not figures or "error" in figures:
                # "exit 4: ..." from a run that failed; the text of the error is in the log.
                cells += [(figures or {}).get("error", "not run").split(":")[0], "", ""]
                continue
            cells += [f"{figures['rss']['median'] / MB:.1f}", f"{figures['wall']['median']:.2f}",
                      f"{figures['bytes'] / MB:.1f}"]
        lines.append("| " + " | ".join(cells) + " |")
    peaks = [(figures["rss"]["median"] / MB, label, size)
             for size in sorted(map(int, streaming))
             for kind, label in FORMATS
             for figures in [streaming[str(size)]["formats"].get(kind)]
             if figures and "error" not in figures]
    if peaks:
        peak, label, size = max(peaks)
        met = "**yes**" if peak <= PEAK_GOAL_MB else "**no**"
        lines += ["", f"- Highest peak: {peak:.1f} MB ({label}, N = {size:,}); at most "
                      f"{PEAK_GOAL_MB:g} MB at every N: {met}"]
    lines.append("")
    return lines
