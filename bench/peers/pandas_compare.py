#!/usr/bin/python3
"""Compares the Python package with pandas' Excel engines on one frame and writes
bench/results/python.md. Called by `bench/compare --python`; see --help.

The frame is the comparison data set (gen_data.py) read by pandas: N rows of 5 float and 5
text columns. Each write runs in a process of its own (bench/peers/pandas_write.py) under
/usr/bin/time -v; the figure is the write call's own time (the interpreter's start and the
frame's loading are left out), the median of --runs runs interleaved across the writers.
kelvane-convert writes the same cells from the CSV file, measured as a whole process.
"""

import argparse
import datetime
import json
import os
import platform
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PYTHON = "/usr/bin/python3"

# key, label, extension
WRITERS = [
    ("pandas-xlsxwriter", "DataFrame.to_excel, engine xlsxwriter", ".xlsx"),
    ("pandas-openpyxl", "DataFrame.to_excel, engine openpyxl", ".xlsx"),
    ("pandas-odf", "DataFrame.to_excel, engine odf", ".ods"),
    ("pandas-kelvane-xlsx", "DataFrame.to_excel, engine kelvane", ".xlsx"),
    ("pandas-kelvane-ods", "DataFrame.to_excel, engine kelvane", ".ods"),
    ("kelvane-to_excel-xlsx", "kelvane.to_excel", ".xlsx"),
    ("kelvane-to_excel-ods", "kelvane.to_excel", ".ods"),
    ("convert-xlsx", "kelvane-convert (CSV, whole process)", ".xlsx"),
    ("convert-ods", "kelvane-convert (CSV, whole process)", ".ods"),
]


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=100000, help="rows of the frame")
    parser.add_argument("--runs", type=int, default=3, help="runs per writer (median)")
    parser.add_argument("--odf-runs", type=int, default=1,
                        help="runs of pandas' odf engine, which takes over a minute")
    parser.add_argument("--writers", default=",".join(w[0] for w in WRITERS))
    parser.add_argument("--work", default=os.path.join(ROOT, "build-compare", "python"))
    parser.add_argument("--results", default=os.path.join(ROOT, "bench", "results"))
    return parser.parse_args()


def build(work):
    build_dir = os.path.join(work, "build")
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                    "-DKELVANE_BUILD_TESTS=OFF", "-DKELVANE_BUILD_DEMO=OFF",
                    "-DKELVANE_BUILD_BENCH=OFF", "-DKELVANE_BUILD_PYTHON=ON",
                    "-DKELVANE_BUILD_TOOLS=ON"], check=True, stdout=subprocess.DEVNULL)
    jobs = os.environ.get("COMPARE_JOBS", str(os.cpu_count() or 2))
    subprocess.run(["cmake", "--build", build_dir, "-j", jobs], check=True,
                   stdout=subprocess.DEVNULL)
    return build_dir


def time_report(path):
    fields = {}
    with open(path, encoding="utf-8", errors="replace") as report:
        for line in report:
            name, _, value = line.strip().rpartition(": ")
            fields[name] = value
    return {"rss": int(fields["Maximum resident set size (kbytes)"]) * 1024,
            "wall_process": fields.get("Elapsed (wall clock) time (h:mm:ss or m:ss)", "")}


def elapsed_seconds(text):
    parts = [float(p) for p in text.split(":")]
    seconds = 0.0
    for part in parts:
        seconds = seconds * 60 + part
    return seconds


def run_once(key, build_dir, frame, csv_path, out_dir, env):
    extension = dict((k, e) for k, _, e in WRITERS)[key]
    output = os.path.join(out_dir, key + extension)
    if os.path.exists(output):
        os.unlink(output)
    if key.startswith("convert-"):
        command = [os.path.join(build_dir, "tools", "kelvane-convert"), "--quiet", csv_path,
                   output]
    else:
        writer = key.rsplit("-", 1)[0] if key.startswith("pandas-kelvane") or \
            key.startswith("kelvane-to_excel") else key
        command = [PYTHON, os.path.join(HERE, "pandas_write.py"), writer, frame, output]
    with tempfile.NamedTemporaryFile(suffix=".time", delete=False) as tmp:
        report = tmp.name
    try:
        done = subprocess.run(["/usr/bin/time", "-v", "-o", report, *command], env=env,
                              capture_output=True, text=True)
        if done.returncode != 0:
            return {"error": done.stderr.strip().splitlines()[-1:]}
        figures = time_report(report)
    finally:
        os.unlink(report)
    if key.startswith("convert-"):
        figures["seconds"] = elapsed_seconds(figures.pop("wall_process"))
    else:
        figures.update(json.loads(done.stdout.strip().splitlines()[-1]))
    figures["bytes"] = os.path.getsize(output)
    return figures


def model_size(frame, out_dir, env):
    output = os.path.join(out_dir, "model.txt")
    done = subprocess.run([PYTHON, os.path.join(HERE, "pandas_write.py"), "kelvane-model",
                           frame, output], env=env, capture_output=True, text=True, check=True)
    return json.loads(done.stdout.strip().splitlines()[-1])["model"]


def main():
    args = parse_args()
    keys = [k for k in args.writers.split(",") if k]
    os.makedirs(args.work, exist_ok=True)
    build_dir = build(args.work)
    env = dict(os.environ, PYTHONPATH=os.path.join(build_dir, "python"))
    csv_path = os.path.join(args.work, f"data-{args.rows}.csv")
    frame = os.path.join(args.work, f"data-{args.rows}.pkl")
    subprocess.run([PYTHON, os.path.join(HERE, "gen_data.py"), str(args.rows), csv_path],
                   check=True)
    subprocess.run([PYTHON, "-c", "import pandas, sys; pandas.read_csv(sys.argv[1], "
                    "header=None).to_pickle(sys.argv[2])", csv_path, frame], check=True)
    out_dir = os.path.join(args.work, "out")
    os.makedirs(out_dir, exist_ok=True)
    results = {k: [] for k in keys}
    for run in range(args.runs):
        for key in keys:
            if key == "pandas-odf" and run >= args.odf_runs:
                continue
            print(f"pandas_compare: run {run + 1}, {key}", file=sys.stderr, flush=True)
            results[key].append(run_once(key, build_dir, frame, csv_path, out_dir, env))
    model = model_size(frame, out_dir, env)
    write_report(args, keys, results, model)


def median(runs, field):
    values = [r[field] for r in runs if field in r]
    return statistics.median(values) if values else None


def write_report(args, keys, results, model):
    labels = {k: (label, ext) for k, label, ext in WRITERS}
    cells = args.rows * 10
    rows = []
    seconds = {k: median(results[k], "seconds") for k in keys}
    for key in keys:
        label, extension = labels[key]
        runs = [r for r in results[key] if "error" not in r]
        if not runs:
            rows.append(f"| {label} | {extension} | failed: {results[key][0].get('error')} "
                        "| | | |")
            continue
        s = seconds[key]
        rows.append(f"| {label} | {extension} | {s:.3f} | {cells / s / 1e3:,.0f} k | "
                    f"{median(runs, 'rss') / 1e6:.0f} | {median(runs, 'bytes') / 1e6:.2f} |")

    def ratio(slow, fast):
        if seconds.get(slow) and seconds.get(fast):
            return seconds[slow] / seconds[fast]
        return None

    goals = []

    def goal(text, value, target, lower_is_better=False):
        if value is None:
            goals.append(f"| {text} | not measured | |")
            return
        met = value <= target if lower_is_better else value >= target
        goals.append(f"| {text} | {value:.1f}× | **{'yes' if met else 'no'}** |")

    goal("to_excel(engine=\"kelvane\") at least 3× the xlsxwriter engine (.xlsx)",
         ratio("pandas-xlsxwriter", "pandas-kelvane-xlsx"), 3)
    goal("to_excel(engine=\"kelvane\") at least 30× the odf engine (.ods)",
         ratio("pandas-odf", "pandas-kelvane-ods"), 30)
    goal("kelvane.to_excel at least 15× the xlsxwriter engine (.xlsx)",
         ratio("pandas-xlsxwriter", "kelvane-to_excel-xlsx"), 15)
    goal("kelvane.to_excel within 2× of kelvane-convert (.xlsx; time ÷ kelvane-convert's)",
         ratio("kelvane-to_excel-xlsx", "convert-xlsx"), 2, lower_is_better=True)
    goal("kelvane.to_excel within 2× of kelvane-convert (.ods; time ÷ kelvane-convert's)",
         ratio("kelvane-to_excel-ods", "convert-ods"), 2, lower_is_better=True)
    memory = ""
    runs = [r for r in results.get("kelvane-to_excel-xlsx", []) if "error" not in r]
    if runs:
        before, peak = median(runs, "before"), median(runs, "rss")
        frame_bytes = runs[0]["frame_bytes"]
        met = peak - before <= model
        memory = (f"| peak memory of kelvane.to_excel (.xlsx) at most the frame's plus the "
                  f"model's | {before / 1e6:.0f} MB with the frame loaded (the frame "
                  f"{frame_bytes / 1e6:.0f} MB), peak {peak / 1e6:.0f} MB: "
                  f"{(peak - before) / 1e6:.0f} MB more, the model {model / 1e6:.0f} MB "
                  f"| **{'yes' if met else 'no'}** |")
    versions = subprocess.run(
        ["dpkg-query", "-W", "-f", "${Package} ${Version}, ",
         "python3-pandas", "python3-numpy", "python3-xlsxwriter", "python3-openpyxl",
         "python3-odf", "python3"], capture_output=True, text=True).stdout.strip(", ")
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"],
                            capture_output=True, text=True).stdout.strip()
    text = f"""# kelvane for Python against pandas' Excel engines

One frame of {args.rows:,} rows × 10 columns (5 float, 5 text: bench/peers/gen_data.py read by
`pandas.read_csv`), written without its index. Figures: the write call's own wall time in a
process of its own (median of {args.runs} runs, the odf engine {args.odf_runs}), the
process's peak resident memory, the file's size. kelvane-convert writes the same cells from
the CSV file and is timed as a whole process. Produced by `bench/compare --python` on
{datetime.date.today().isoformat()}, kelvane commit {commit}, {platform.machine()},
{os.cpu_count()} CPUs. Packages: {versions}.

| writer | output | write s | cells/s | peak MB | output MB |
|---|---|--:|--:|--:|--:|
""" + "\n".join(rows) + """

## Goals

| goal | measured | met |
|---|---|---|
""" + "\n".join(goals + ([memory] if memory else [])) + "\n"
    os.makedirs(args.results, exist_ok=True)
    with open(os.path.join(args.results, "python.md"), "w", encoding="utf-8") as out:
        out.write(text)
    print(text)


if __name__ == "__main__":
    main()
