#!/usr/bin/python3
"""Runs the writer comparison and writes bench/results/compare.md and compare.png.

Called by bench/compare once the Debian packages are in place; see `bench/compare --help`.
Every figure is the median of several runs of the whole process under /usr/bin/time -v; the
runs of all writers are interleaved (run 1 of every writer, then run 2, ...) so that a slow
spell of the machine touches them alike.
"""

import argparse
import datetime
import json
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PYTHON = "/usr/bin/python3"  # Debian's, where python3-odf lives
COLUMNS = 10

# key, label, output kind; the order is the table's order.
WRITERS = [
    ("kelvane-xml", "kelvane-convert", "SpreadsheetML .xml"),
    ("kelvane-ods", "kelvane-convert", "ODS package"),
    ("kelvane-xlsx", "kelvane-convert", ".xlsx package"),
    ("xlsxwriter", "libxlsxwriter (default)", ".xlsx"),
    ("xlsxwriter-cm", "libxlsxwriter (constant_memory)", ".xlsx"),
    ("soffice", "LibreOffice soffice --convert-to", "ODS"),
    ("ssconvert", "Gnumeric ssconvert", "ODS"),
    ("odfpy", "odfpy", "ODS"),
]
WRITER_KEYS = [w[0] for w in WRITERS]
KELVANE_KEYS = ("kelvane-xml", "kelvane-ods", "kelvane-xlsx")
EXTENSION = {"kelvane-xml": ".xml", "kelvane-xlsx": ".xlsx", "xlsxwriter": ".xlsx",
             "xlsxwriter-cm": ".xlsx"}
# The largest member of each kelvane package, whose compression limits the package.
LARGEST_MEMBER = {"kelvane-ods": "content.xml", "kelvane-xlsx": "xl/worksheets/sheet1.xml"}


def log(message):
    print(f"[compare {time.strftime('%H:%M:%S')}] {message}", file=sys.stderr, flush=True)


def run_checked(command, **kwargs):
    log("$ " + " ".join(command))
    subprocess.run(command, check=True, **kwargs)


def parse_args():
    parser = argparse.ArgumentParser(
        prog="bench/compare",
        description="Writes one CSV data set of N rows x 10 columns with kelvane-convert and "
        "with other writers, and tabulates wall time, CPU time, peak memory and size.")
    parser.add_argument("--sizes", default="10000,100000,1000000",
                        help="comma-separated row counts (default: %(default)s)")
    parser.add_argument("--runs", type=int, default=int(os.environ.get("COMPARE_RUNS", "3")),
                        help="runs per figure, the median is reported (default: $COMPARE_RUNS "
                        "or 3)")
    parser.add_argument("--writers", default=",".join(WRITER_KEYS),
                        help="comma-separated subset of: " + ", ".join(WRITER_KEYS))
    parser.add_argument("--skip-after", type=float, default=120.0, metavar="SECONDS",
                        help="skip a writer at a size once one run at the previous size took "
                        "longer than this (default: %(default)s)")
    parser.add_argument("--max-run", type=float, default=900.0, metavar="SECONDS",
                        help="stop a run that takes longer, and skip a writer whose run would "
                        "take longer by linear projection from the previous size (default: "
                        "%(default)s)")
    parser.add_argument("--work", default=os.path.join(ROOT, "build-compare"),
                        help="build and scratch folder (default: %(default)s)")
    parser.add_argument("--results", default=os.path.join(ROOT, "bench", "results"),
                        help="folder for compare.md and compare.png (default: %(default)s)")
    parser.add_argument("--no-scale", action="store_true",
                        help="leave out the model shapes, the merged areas and the save threads "
                        "on 1, 2 and all cores")
    parser.add_argument("--streaming-sizes", default="10000,100000,1000000,3000000",
                        help="row counts for the streaming measurement, kelvane-convert's "
                        "peak memory against N (empty: none; default: %(default)s)")
    parser.add_argument("--memory-sizes", default="10000,100000,1000000,3000000",
                        help="row counts for the SpreadsheetML save call alone, to a file and "
                        "into a TMemoryStream (empty: none; default: %(default)s)")
    parser.add_argument("--only", choices=["memory"],
                        help="run only this section (memory: the SpreadsheetML save call to a "
                        "file and into memory at --memory-sizes); the report then holds only it, "
                        "so give --work and --results folders of their own")
    parser.add_argument("--report-only", action="store_true",
                        help="only rewrite the report from the last run's results.json")
    args = parser.parse_args()
    args.sizes = sorted({int(s.replace("_", "")) for s in args.sizes.split(",") if s})
    args.streaming_sizes = sorted({int(s.replace("_", "")) for s in
                                   args.streaming_sizes.split(",") if s})
    args.memory_sizes = sorted({int(s.replace("_", "")) for s in
                                args.memory_sizes.split(",") if s})
    args.writers = [w for w in args.writers.split(",") if w]
    unknown = [w for w in args.writers if w not in WRITER_KEYS]
    if unknown or not args.writers:
        parser.error("unknown writer: " + ", ".join(unknown) if unknown else "no writer")
    if args.runs < 1 or not args.sizes or min(args.sizes + args.memory_sizes) < 1:
        parser.error("--runs, --sizes and --memory-sizes need positive numbers")
    if args.only == "memory" and not args.memory_sizes:
        parser.error("--only memory needs --memory-sizes")
    args.work = os.path.abspath(args.work)
    args.results = os.path.abspath(args.results)
    return args


# ---------------------------------------------------------------------------------------
# Building


def build(args):
    """Builds kelvane (Release) and the peers' programs; returns the paths of the programs."""
    tools = {}
    os.makedirs(args.work, exist_ok=True)
    wants_kelvane = args.only == "memory" or any(w in KELVANE_KEYS for w in args.writers)
    if wants_kelvane:
        build_dir = os.path.join(args.work, "build")
        prefix = os.path.join(args.work, "prefix")
        run_checked(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release",
                     "-DKELVANE_BUILD_TESTS=OFF", "-DKELVANE_BUILD_DEMO=OFF",
                     "-DKELVANE_BUILD_BENCH=OFF"], stdout=subprocess.DEVNULL)
        jobs = os.environ.get("COMPARE_JOBS", str(os.cpu_count() or 2))  # build jobs
        run_checked(["cmake", "--build", build_dir, "-j", jobs],
                    stdout=subprocess.DEVNULL)
        run_checked(["cmake", "--install", build_dir, "--prefix", prefix],
                    stdout=subprocess.DEVNULL)
        convert = os.path.join(build_dir, "tools", "kelvane-convert")
        if not os.access(convert, os.X_OK):
            sys.exit("compare: the build made no tools/kelvane-convert")
        tools["convert"] = convert
        libzip = subprocess.run(["pkg-config", "--libs", "libzip"], check=True,
                                capture_output=True, text=True).stdout.split()
        probe = os.path.join(args.work, "model_probe")
        # The source tree too: the probe's deflate mode uses the package's deflating stream.
        run_checked(["c++", "-std=c++20", "-O2", "-DNDEBUG", "-I", os.path.join(prefix, "include"),
                     "-I", ROOT, os.path.join(HERE, "model_probe.cpp"),
                     os.path.join(prefix, "lib", "libkelvane.a"), *libzip, "-ldeflate", "-lz",
                     "-o", probe])
        tools["probe"] = probe
        deflate = os.path.join(args.work, "deflate_time")
        run_checked(["cc", "-O2", os.path.join(HERE, "deflate_time.c"), "-ldeflate", "-lz", "-o",
                     deflate])
        tools["deflate"] = deflate
        page_path = os.path.join(args.work, "page_path")
        run_checked(["cc", "-O2", os.path.join(HERE, "page_path.c"), "-o", page_path])
        tools["page_path"] = page_path
    if args.only is None and any(w.startswith("xlsxwriter") for w in args.writers):
        xw = os.path.join(args.work, "xlsxwriter_csv")
        run_checked(["cc", "-O2", os.path.join(HERE, "xlsxwriter_csv.c"), "-lxlsxwriter", "-o",
                     xw])
        tools["xlsxwriter"] = xw
    return tools


# ---------------------------------------------------------------------------------------
# Measuring


def parse_time_report(path):
    fields = {}
    with open(path, encoding="utf-8", errors="replace") as report:
        for line in report:
            name, _, value = line.strip().rpartition(": ")
            fields[name] = value
    return {
        "cpu": float(fields["User time (seconds)"]) + float(fields["System time (seconds)"]),
        "rss": int(fields["Maximum resident set size (kbytes)"]) * 1024,
        "exit": int(fields.get("Exit status", "0")),
    }


def measure(command, output, timeout, env):
    """Runs command once under /usr/bin/time -v; returns the figures or an 'error' entry."""
    with tempfile.NamedTemporaryFile(prefix="time-", suffix=".txt", delete=False) as tmp:
        report = tmp.name
    try:
        start = time.perf_counter()
        # A session of its own, so that a run past the limit is stopped with everything it
        # started (soffice's launcher starts the office process as a child).
        process = subprocess.Popen(["/usr/bin/time", "-v", "-o", report, *command],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   env=env, start_new_session=True)
        try:
            _, stderr = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            return {"error": f"stopped after {timeout:.0f} s", "timeout": True}
        wall = time.perf_counter() - start
        figures = parse_time_report(report)
    finally:
        os.unlink(report)
    message = stderr.decode("utf-8", "replace").strip().splitlines()
    if process.returncode != 0 or figures["exit"] != 0:
        return {"error": f"exit {process.returncode}: " + " ".join(message[-2:])[:200]}
    if not os.path.isfile(output) or os.path.getsize(output) == 0:
        return {"error": "no output written: " + " ".join(message[-2:])[:200]}
    figures.update(wall=wall, bytes=os.path.getsize(output))
    return figures


def writer_command(key, tools, csv_path, out_dir, profile):
    """Returns (command, output path) for one run of a writer."""
    if key in KELVANE_KEYS:
        output = os.path.join(out_dir, "data" + EXTENSION.get(key, ".ods"))
        return [tools["convert"], "--quiet", csv_path, output], output
    if key == "xlsxwriter":
        output = os.path.join(out_dir, "data.xlsx")
        return [tools["xlsxwriter"], csv_path, output], output
    if key == "xlsxwriter-cm":
        output = os.path.join(out_dir, "data.xlsx")
        return [tools["xlsxwriter"], "--constant-memory", csv_path, output], output
    if key == "soffice":
        # Comma separated, double quotes, UTF-8 (76), from line 1.
        return (["soffice", "-env:UserInstallation=file://" + profile, "--headless",
                 "--norestore", "--infilter=CSV:44,34,76,1", "--convert-to", "ods",
                 "--outdir", out_dir, csv_path], os.path.join(out_dir, "data.ods"))
    if key == "ssconvert":
        output = os.path.join(out_dir, "data.ods")
        return ["ssconvert", "--export-type=Gnumeric_OpenCalc:odf", csv_path, output], output
    if key == "odfpy":
        output = os.path.join(out_dir, "data.ods")
        return [PYTHON, os.path.join(HERE, "odfpy_csv.py"), csv_path, output], output
    raise ValueError(key)


def parse_words(text):
    return {k: float(v) for k, v in (word.split("=", 1) for word in text.split())}


def warm_up(writers, tools, scratch, profile, env):
    """One unmeasured tiny conversion per office program: creates LibreOffice's profile and
    Gnumeric's settings, so that the measured runs do not pay for a first start."""
    tiny = os.path.join(scratch, "warm", "data.csv")
    os.makedirs(os.path.dirname(tiny), exist_ok=True)
    subprocess.run([PYTHON, os.path.join(HERE, "gen_data.py"), "10", tiny], check=True)
    for key in ("soffice", "ssconvert"):
        if key in writers:
            command, output = writer_command(key, tools, tiny, os.path.dirname(tiny), profile)
            result = measure(command, output, 600, env)
            if "error" in result:
                log(f"warm-up of {key} failed: {result['error']}")


def skip_reason(key, size, previous, args, mem_total):
    """Why a writer is left out at size, judged from its figures at the previous size."""
    if previous is None:
        return None
    prev_size, entry = previous
    if entry.get("skipped"):
        return entry["skipped"]
    if entry.get("error"):
        return f"failed at {prev_size:,} rows"
    wall = entry["wall"]["median"]
    scale = size / prev_size
    if wall > args.skip_after:
        return f"one run at {prev_size:,} rows took {wall:.0f} s (> {args.skip_after:.0f} s)"
    if wall * scale > args.max_run:
        return f"one run would take about {wall * scale:.0f} s (> {args.max_run:.0f} s)"
    if entry["rss"]["median"] * scale > 0.8 * mem_total:
        return (f"would need about {entry['rss']['median'] * scale / 2**30:.0f} GiB "
                f"(machine: {mem_total / 2**30:.0f} GiB)")
    return None


def summary(values):
    return {"median": statistics.median(values), "min": min(values), "max": max(values),
            "runs": len(values)}


def generate_csv(size, csv_path):
    log(f"generating {size:,} rows")
    subprocess.run([PYTHON, os.path.join(HERE, "gen_data.py"), str(size), csv_path], check=True)


def measure_size(size, args, tools, results, mem_total, profile, env):
    folder = os.path.join(args.work, f"n{size}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    csv_path = os.path.join(folder, "data.csv")
    generate_csv(size, csv_path)
    entry = {"csv_bytes": os.path.getsize(csv_path), "writers": {}}
    results["sizes"][str(size)] = entry

    active, samples, errors = [], {}, {}
    for key in args.writers:
        previous = None
        for prev_size in sorted(map(int, results["sizes"]), reverse=True):
            if prev_size < size and key in results["sizes"][str(prev_size)]["writers"]:
                previous = (prev_size, results["sizes"][str(prev_size)]["writers"][key])
                break
        reason = skip_reason(key, size, previous, args, mem_total)
        if reason:
            log(f"{key}: skipped at {size:,} rows: {reason}")
            entry["writers"][key] = {"skipped": reason}
        else:
            active.append(key)
            samples[key] = []

    members = {}  # writer key -> its largest member, extracted from the first run's package
    for run in range(args.runs):
        for key in list(active):
            out_dir = os.path.join(folder, key)
            os.makedirs(out_dir, exist_ok=True)
            command, output = writer_command(key, tools, csv_path, out_dir, profile)
            log(f"{size:,} rows, run {run + 1}/{args.runs}: {key}")
            result = measure(command, output, args.max_run, env)
            if "error" in result:
                log(f"{key}: {result['error']}")
                errors[key] = result["error"]
                active.remove(key)
            else:
                samples[key].append(result)
                if key in LARGEST_MEMBER and key not in members:
                    members[key] = os.path.join(folder, key + "-member.xml")
                    with zipfile.ZipFile(output) as package, \
                            package.open(LARGEST_MEMBER[key]) as member, \
                            open(members[key], "wb") as target:
                        shutil.copyfileobj(member, target, 1 << 20)
            shutil.rmtree(out_dir, ignore_errors=True)

    for key, runs in samples.items():
        if key in errors and not runs:
            entry["writers"][key] = {"error": errors[key]}
            continue
        entry["writers"][key] = {
            "wall": summary([r["wall"] for r in runs]),
            "cpu": summary([r["cpu"] for r in runs]),
            "rss": summary([r["rss"] for r in runs]),
            "bytes": runs[-1]["bytes"],
        }
        if key in errors:
            entry["writers"][key]["note"] = errors[key]

    if members:
        measure_kelvane_alone(size, args, tools, entry, folder, csv_path, members)
        for path in members.values():
            os.unlink(path)
    os.unlink(csv_path)


def measure_kelvane_alone(size, args, tools, entry, folder, csv_path, members):
    """zlib's deflate of the packages' largest members, and kelvane's save calls without the
    tool."""
    if "kelvane-ods" in members:
        measure_deflate(args, tools, entry, size, members["kelvane-ods"])
    if "kelvane-xlsx" in members:
        measure_threaded_deflate(args, tools, entry, size, members["kelvane-xlsx"])
    probe = tools["probe"]
    for kind in ("ods", "xml", "xlsx"):
        if kind == "xlsx" and "kelvane-xlsx" not in members:
            continue
        runs = []
        output = os.path.join(folder, "probe." + kind)
        for run in range(args.runs):
            log(f"{size:,} rows, run {run + 1}/{args.runs}: save call alone ({kind})")
            done = subprocess.run([probe, "save", csv_path, output], capture_output=True,
                                  text=True)
            if done.returncode != 0:
                entry["probe_" + kind] = {"error": done.stderr.strip()[:200]}
                break
            words = parse_words(done.stdout)
            words["bytes"] = os.path.getsize(output)
            runs.append(words)
            os.unlink(output)
        if runs:
            entry["probe_" + kind] = {name: statistics.median(r[name] for r in runs)
                                      for name in runs[0]}
    done = subprocess.run([probe, "empty", str(size), str(COLUMNS)], capture_output=True,
                          text=True)
    if done.returncode == 0:
        entry["empty_cells"] = parse_words(done.stdout)


def measure_memory_target(args, tools, results):
    """The SpreadsheetML save call alone at each of --memory-sizes, to a file and into a
    TMemoryStream, the two runs of each round one after the other, then the system's own
    page path for as many bytes (page_path); results["memory"]."""
    memory = results.setdefault("memory", {})
    for size in args.memory_sizes:
        folder = os.path.join(args.work, f"memory-n{size}")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        csv_path = os.path.join(folder, "data.csv")
        generate_csv(size, csv_path)
        output = os.path.join(folder, "probe.xml")
        samples = {"file": [], "memory": []}
        pages = []
        entry = {}
        try:
            for run in range(args.runs):
                for target, destination in (("file", output), ("memory", "-")):
                    log(f"{size:,} rows, run {run + 1}/{args.runs}: SpreadsheetML save call "
                        f"({'to a file' if target == 'file' else 'into memory'})")
                    words = probe_words(tools, ["save", csv_path, destination])
                    if target == "file" and os.path.exists(output):
                        words.setdefault("bytes", os.path.getsize(output))
                        os.unlink(output)
                    if "error" in words:
                        entry[target] = words
                    elif target not in entry:
                        samples[target].append(words)
                if samples["memory"]:
                    log(f"{size:,} rows, run {run + 1}/{args.runs}: the system's page path")
                    done = subprocess.run([tools["page_path"],
                                           str(int(samples["memory"][-1]["bytes"])), folder],
                                          capture_output=True, text=True)
                    if done.returncode == 0:
                        pages.append(parse_words(done.stdout))
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        for target, runs in samples.items():
            if runs and target not in entry:
                rates = [r["bytes"] / r["save_s"] / 1e6 for r in runs]
                entry[target] = {"save_s": summary([r["save_s"] for r in runs]),
                                 "mb_per_s": summary(rates), "bytes": runs[-1]["bytes"],
                                 "save_peak_rss": statistics.median(r["save_peak_rss"]
                                                                    for r in runs)}
        if pages:
            entry["page_path"] = {name: statistics.median(p[name] for p in pages)
                                  for name in pages[0]}
        memory[str(size)] = entry


def measure_threaded_deflate(args, tools, entry, size, member):
    """The package's own deflating stream, with the save threads, alone on a member."""
    runs = []
    for run in range(args.runs):
        log(f"{size:,} rows, run {run + 1}/{args.runs}: threaded deflate alone (.xlsx)")
        done = subprocess.run([tools["probe"], "deflate", member], check=True,
                              capture_output=True, text=True)
        runs.append(parse_words(done.stdout))
    entry["deflate_xlsx"] = {name: statistics.median(r[name] for r in runs) for name in runs[0]}


def measure_deflate(args, tools, entry, size, content_xml):
    """zlib's deflate alone of kelvane's content.xml."""
    walls, cpus = [], []
    for run in range(args.runs):
        log(f"{size:,} rows, run {run + 1}/{args.runs}: deflate alone")
        out = subprocess.run([tools["deflate"], content_xml], check=True, capture_output=True,
                             text=True).stdout.split()
        walls.append(float(out[0]))
        cpus.append(float(out[1]))
        entry["deflate"] = {"input_bytes": int(out[2]), "output_bytes": int(out[3])}
    entry["deflate"].update(wall=summary(walls), cpu=summary(cpus))


# ---------------------------------------------------------------------------------------
# Scale: model memory by shape, merged areas, and the saves on 1, 2 and all cores

# Sheet shapes as columns x rows, for the model's bytes per empty cell.
SHAPES = [(1000, 1000), (10, 1000000), (1, 1000000), (16384, 10), (16384, 1)]
# Counts of one-row merged areas, added and saved against as many cells.
MERGE_COUNTS = [80000, 1000000]
# Single-threaded deflates that could stand for zlib's level 6 (the one-core reference is
# the fastest of them whose output is within 5% of zlib level 6's).
SINGLE_DEFLATES = [("zlib", 4), ("zlib", 5), ("zlib", 6), ("libdeflate", 5), ("libdeflate", 6),
                   ("libdeflate", 7), ("libdeflate", 8)]
SCALE_SIZE = 100000  # rows of the data set for the runs on 1, 2 and all cores


def pinned(cpus, command):
    return ["taskset", "-c", ",".join(map(str, cpus)), *command]


def probe_words(tools, arguments, cpus=None):
    command = [tools["probe"], *arguments]
    done = subprocess.run(pinned(cpus, command) if cpus else command, capture_output=True,
                          text=True)
    if done.returncode != 0:
        return {"error": (done.stderr.strip() or f"exit {done.returncode}")[:200]}
    return parse_words(done.stdout)


def measure_scale(args, tools, results):
    """The figures of the scale section; results["scale"] holds them."""
    scale = results.setdefault("scale", {})
    cpus = sorted(os.sched_getaffinity(0))
    scale["cpus"] = cpus
    scale["shapes"] = measure_shapes(tools)
    scale["merges"] = measure_merges(args, tools)
    if any(w in ("kelvane-ods", "kelvane-xlsx") for w in args.writers):
        scale["cores"] = measure_cores(args, tools, cpus)


def measure_shapes(tools):
    shapes = []
    for columns, rows in SHAPES:
        log(f"model memory: {columns} x {rows} empty cells")
        words = probe_words(tools, ["empty", str(rows), str(columns)])
        shapes.append({"columns": columns, "rows": rows, **words})
    return shapes


def measure_merges(args, tools):
    merges = []
    output = os.path.join(args.work, "merge-probe.xml")
    for count in MERGE_COUNTS:
        runs = []
        for run in range(args.runs):
            log(f"merged areas: {count:,}, run {run + 1}/{args.runs}")
            # The areas and their yardstick in processes of their own, alternately.
            words = probe_words(tools, ["merge", str(count), output])
            if "error" not in words:
                cells = probe_words(tools, ["cells", str(count), output])
                words = cells if "error" in cells else {**words, **cells}
            if "error" in words:
                runs = [words]
                break
            runs.append(words)
        if os.path.exists(output):
            os.unlink(output)
        if "error" in runs[0]:
            merges.append({"count": count, "error": runs[0]["error"]})
        else:
            merges.append({"count": count, **{name: statistics.median(r[name] for r in runs)
                                              for name in runs[0]}})
    return merges


def single_deflates(tools, member, cpu, runs):
    """Single-threaded deflates of member on one CPU: time (median) and size of each."""
    figures = []
    for method, level in SINGLE_DEFLATES:
        walls, size = [], None
        for _ in range(runs):
            out = subprocess.run(pinned([cpu], [tools["deflate"], member, method, str(level)]),
                                 check=True, capture_output=True, text=True).stdout.split()
            walls.append(float(out[0]))
            size = int(out[3])
        figures.append({"method": method, "level": level, "wall": statistics.median(walls),
                        "bytes": size})
    return figures


def pigz_seconds(member, cpus, threads, runs):
    walls = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(pinned(cpus, ["pigz", "-6", "-p", str(threads), "-c", member]), check=True,
                       stdout=subprocess.DEVNULL)
        walls.append(time.perf_counter() - start)
    return statistics.median(walls)


def measure_cores(args, tools, cpus):
    """ODS and .xlsx saves of the SCALE_SIZE data set pinned to 1, 2 and all CPUs of this
    process, each beside its limit at the same CPUs: the package's deflating stream alone on
    the same member (content.xml, sheet1.xml), for ODS also pigz -6 with the save's thread
    count, and on one CPU the fastest single-threaded deflate within 5% of zlib level 6's
    size."""
    folder = os.path.join(args.work, "cores")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    csv_path = os.path.join(folder, "data.csv")
    log(f"save threads: generating {SCALE_SIZE:,} rows")
    subprocess.run([PYTHON, os.path.join(HERE, "gen_data.py"), str(SCALE_SIZE), csv_path],
                   check=True)
    members = {}
    for kind, member in (("ods", "content.xml"), ("xlsx", "xl/worksheets/sheet1.xml")):
        package = os.path.join(folder, "data." + kind)
        subprocess.run([tools["probe"], "save", csv_path, package], check=True,
                       stdout=subprocess.DEVNULL)
        members[kind] = os.path.join(folder, kind + "-member.xml")
        with zipfile.ZipFile(package) as archive, archive.open(member) as source, \
                open(members[kind], "wb") as target:
            shutil.copyfileobj(source, target, 1 << 20)
        os.unlink(package)
    masks = [("1 core", cpus[:1])]
    if len(cpus) >= 2:
        masks.append(("2 cores", cpus[:2]))
    if len(cpus) > 2:
        masks.append((f"all {len(cpus)} cores", cpus))
    cores = {"rows": SCALE_SIZE, "masks": []}
    for name, mask in masks:
        threads = int(probe_words(tools, ["threads"], mask).get("threads", 0))
        entry = {"name": name, "cpus": mask, "threads": threads}
        saves = {"ods": [], "xlsx": [], "deflate_ods": [], "deflate_xlsx": []}
        for run in range(args.runs):
            for kind in ("ods", "xlsx"):
                log(f"save threads: {name}, run {run + 1}/{args.runs}: {kind}")
                output = os.path.join(folder, "probe." + kind)
                words = probe_words(tools, ["save", csv_path, output], mask)
                if os.path.exists(output):
                    entry[kind + "_bytes"] = os.path.getsize(output)
                    os.unlink(output)
                if "save_s" in words:
                    saves[kind].append(words["save_s"])
            for kind in ("ods", "xlsx"):
                words = probe_words(tools, ["deflate", members[kind]], mask)
                if "deflate_s" in words:
                    saves["deflate_" + kind].append(words["deflate_s"])
        for key, walls in saves.items():
            if walls:
                entry[key] = statistics.median(walls)
        log(f"save threads: {name}: pigz")
        entry["pigz_threads"] = max(threads, 1)
        entry["pigz_ods"] = pigz_seconds(members["ods"], mask, entry["pigz_threads"], args.runs)
        entry["member_bytes"] = {kind: os.path.getsize(path) for kind, path in members.items()}
        cores["masks"].append(entry)
    log("save threads: single-threaded deflates of content.xml")
    cores["single"] = single_deflates(tools, members["ods"], cpus[0], args.runs)
    shutil.rmtree(folder, ignore_errors=True)
    return cores


# ---------------------------------------------------------------------------------------
# Describing the machine


def command_output(command):
    try:
        return subprocess.run(command, capture_output=True, text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return ""


def machine():
    info = {}
    for line in command_output(["lscpu"]).splitlines():
        name, _, value = line.partition(":")
        if name.strip() == "Model name":
            info["cpu"] = value.strip()
    info["cores"] = os.cpu_count()
    info["cpus_allowed"] = sorted(os.sched_getaffinity(0))
    with open("/proc/meminfo", encoding="ascii") as meminfo:
        for line in meminfo:
            if line.startswith("MemTotal:"):
                info["mem_total"] = int(line.split()[1]) * 1024
    info["kernel"] = platform.release()
    try:
        with open("/etc/debian_version", encoding="ascii") as version:
            info["debian"] = version.read().strip()
    except OSError:
        info["debian"] = "?"
    versions = {}
    for package in ("libxlsxwriter-dev", "libreoffice-calc-nogui", "gnumeric", "python3-odf",
                    "zlib1g", "libzip4", "libdeflate0", "pigz", "g++"):
        versions[package] = command_output(["dpkg-query", "-W", "-f=${Version}", package])
    info["versions"] = versions
    commit = command_output(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"])
    dirty = command_output(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no"])
    info["commit"] = commit + (" (with uncommitted changes)" if dirty else "")
    info["date"] = datetime.date.today().isoformat()
    return info


def main():
    args = parse_args()
    results_json = os.path.join(args.work, "results.json")
    if args.report_only:
        with open(results_json, encoding="utf-8") as saved:
            results = json.load(saved)
    else:
        tools = build(args)
        info = machine()
        results = {"machine": info, "runs": args.runs, "skip_after": args.skip_after,
                   "max_run": args.max_run,
                   "writers": [] if args.only else args.writers,
                   "command": " ".join(["bench/compare", *sys.argv[1:]]), "sizes": {}}
        env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
        env.pop("DISPLAY", None)
        scratch = tempfile.mkdtemp(prefix="compare-", dir=args.work)
        profile = os.path.join(scratch, "office-profile")
        try:
            if args.only == "memory":
                measure_memory_target(args, tools, results)
                with open(results_json, "w", encoding="utf-8") as saved:
                    json.dump(results, saved, indent=1)
                return finish(results, args)
            warm_up(args.writers, tools, scratch, profile, env)
            for size in args.sizes:
                measure_size(size, args, tools, results, info["mem_total"], profile, env)
                with open(results_json, "w", encoding="utf-8") as saved:
                    json.dump(results, saved, indent=1)
            if "probe" in tools:
                measure_memory_target(args, tools, results)
                with open(results_json, "w", encoding="utf-8") as saved:
                    json.dump(results, saved, indent=1)
            if not args.no_scale and "probe" in tools:
                measure_scale(args, tools, results)
                with open(results_json, "w", encoding="utf-8") as saved:
                    json.dump(results, saved, indent=1)
            # One measurement of its own: the converter's peak memory against N.
            sys.path.insert(0, HERE)
            import streaming_peak  # pylint: disable=import-outside-toplevel
            streaming_peak.run(args, tools, results, measure, summary, generate_csv, env)
            with open(results_json, "w", encoding="utf-8") as saved:
                json.dump(results, saved, indent=1)
        finally:
            shutil.rmtree(scratch, ignore_errors=True)
    return finish(results, args)


def finish(results, args):
    sys.path.insert(0, HERE)
    import report  # pylint: disable=import-outside-toplevel
    report.write(results, args.results, args.work)


if __name__ == "__main__":
    main()
