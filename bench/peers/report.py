"""Turns the comparison's results.json into compare.md and compare.png (see compare.py)."""

import os
import subprocess

from compare import COLUMNS, WRITERS

GOAL_SIZE = 100000
XLSX_GOAL_SIZES = (100000, 1000000)
MB = 1e6

HOW = {
    "kelvane-xml": "`kelvane-convert --quiet data.csv data.xml`",
    "kelvane-ods": "`kelvane-convert --quiet data.csv data.ods`",
    "kelvane-xlsx": "`kelvane-convert --quiet data.csv data.xlsx`",
    "xlsxwriter": "bench/peers/xlsxwriter_csv.c (reads the CSV line by line, "
                  "`worksheet_write_number` / `worksheet_write_string`)",
    "xlsxwriter-cm": "the same program with `constant_memory` set",
    "soffice": "`soffice --headless --infilter=CSV:44,34,76,1 --convert-to ods` with a profile "
               "folder of its own, created by one unmeasured warm-up conversion",
    "ssconvert": "`ssconvert --export-type=Gnumeric_OpenCalc:odf data.csv data.ods`, after one "
                 "unmeasured warm-up conversion",
    "odfpy": "bench/peers/odfpy_csv.py (Python's csv module, one `TableCell` with a `P` per "
             "field)",
}


def num(value):
    """A figure with about three significant digits."""
    if value >= 100:
        return f"{value:,.0f}"
    if value >= 10:
        return f"{value:.1f}"
    if value >= 1:
        return f"{value:.2f}"
    return f"{value:.3f}"


def rate(cells, seconds):
    per_second = cells / seconds
    if per_second >= 1e6:
        return f"{per_second / 1e6:.2f} M"
    return f"{per_second / 1e3:.0f} k"


def wall_text(figure):
    text = num(figure["median"])
    if figure["runs"] > 1:
        text += f" ({num(figure['min'])}–{num(figure['max'])})"
    return text


def size_table(size, entry, runs):
    cells = size * COLUMNS
    lines = [f"## N = {size:,} rows ({cells:,} cells; CSV {num(entry['csv_bytes'] / MB)} MB)",
             "",
             (f"Medians of {runs} runs of the whole process (wall: median, with the range)."
              if runs > 1 else "One run of the whole process."),
             "",
             "| writer | output | wall s | CPU s | peak memory MB | output MB | cells/s "
             "| wall ÷ kelvane ODS |",
             "|---|---|--:|--:|--:|--:|--:|--:|"]
    base = entry["writers"].get("kelvane-ods", {}).get("wall")
    for key, label, kind in WRITERS:
        figures = entry["writers"].get(key)
        if figures is None:
            continue
        if "skipped" in figures or "error" in figures:
            why = ("skipped: " + figures["skipped"]) if "skipped" in figures else \
                  ("failed: " + figures["error"])
            lines.append(f"| {label} | {kind} | {why} | | | | | |")
            continue
        wall = figures["wall"]["median"]
        ratio = f"{wall / base['median']:.2f}×" if base else ""
        lines.append(f"| {label} | {kind} | {wall_text(figures['wall'])} "
                     f"| {num(figures['cpu']['median'])} | {num(figures['rss']['median'] / MB)} "
                     f"| {num(figures['bytes'] / MB)} | {rate(cells, wall)} | {ratio} |")
    lines.append("")

    alone = []
    deflate = entry.get("deflate")
    if deflate:
        alone.append(f"| zlib default-level deflate alone of kelvane's content.xml "
                     f"({num(deflate['input_bytes'] / MB)} MB → "
                     f"{num(deflate['output_bytes'] / MB)} MB) "
                     f"| {num(deflate['wall']['median'])} | |")
    threaded = entry.get("deflate_xlsx")
    if threaded:
        alone.append(f"| the package's deflating stream alone, {threaded['threads']:.0f} threads "
                     f"beside the caller's, on kelvane's xl/worksheets/sheet1.xml "
                     f"({num(threaded['input_bytes'] / MB)} MB → "
                     f"{num(threaded['output_bytes'] / MB)} MB) "
                     f"| {num(threaded['deflate_s'])} | |")
    ods, xml = entry.get("probe_ods"), entry.get("probe_xml")
    xlsx = entry.get("probe_xlsx")
    if xlsx and "error" not in xlsx:
        alone.append(f"| `SaveXLSXToFile` ({num(xlsx['bytes'] / MB)} MB) | {num(xlsx['save_s'])} "
                     f"| model {num(xlsx['model_rss'] / MB)} MB, peak during the save "
                     f"{num(xlsx['save_peak_rss'] / MB)} MB |")
    if ods and "error" not in ods:
        alone.append(f"| `SaveODSToFile` ({num(ods['bytes'] / MB)} MB) | {num(ods['save_s'])} "
                     f"| model {num(ods['model_rss'] / MB)} MB, peak during the save "
                     f"{num(ods['save_peak_rss'] / MB)} MB |")
    if xml and "error" not in xml:
        alone.append(f"| `SaveSpreadsheetMLToFile` ({num(xml['bytes'] / MB)} MB) "
                     f"| {num(xml['save_s'])} | {num(xml['bytes'] / xml['save_s'] / MB)} MB/s "
                     f"of output, peak during the save {num(xml['save_peak_rss'] / MB)} MB |")
    for name, probe in (("ODS", ods), ("SpreadsheetML", xml), (".xlsx", xlsx)):
        if probe and "error" in probe:
            alone.append(f"| {name} save call | failed: {probe['error']} | |")
    empty = entry.get("empty_cells")
    if empty:
        alone.append(f"| a sheet of {size:,} × {COLUMNS} empty cells | | "
                     f"{empty['bytes_per_cell']:.1f} bytes of heap per cell |")
    if alone:
        lines += ["kelvane's parts alone (medians; the save calls are timed inside one process "
                  "by bench/peers/model_probe.cpp, after it has built the same model):", "",
                  "| what | s | memory, rate |", "|---|--:|---|", *alone, ""]
    return lines


def goal_rows(size, entry):
    writers = entry["writers"]

    def ok(key):
        figures = writers.get(key)
        return figures if figures and "wall" in figures else None

    def verdict(condition):
        return "**yes**" if condition else "**no**"

    rows = []
    k_ods, k_xml = ok("kelvane-ods"), ok("kelvane-xml")
    deflate, ods, xml = entry.get("deflate"), entry.get("probe_ods"), entry.get("probe_xml")
    ods = ods if ods and "error" not in ods else None
    xml = xml if xml and "error" not in xml else None
    missing = "not measured"

    if deflate and ods and k_ods:
        limit = deflate["wall"]["median"]
        rows.append(("ODS package at most 1.15 × zlib's deflate alone of the same content.xml",
                     f"`SaveODSToFile` {num(ods['save_s'])} s ÷ deflate {num(limit)} s = "
                     f"{ods['save_s'] / limit:.2f}× (whole kelvane-convert process "
                     f"{num(k_ods['wall']['median'])} s = {k_ods['wall']['median'] / limit:.2f}×; "
                     f"its CPU time {num(k_ods['cpu']['median'])} s = "
                     f"{k_ods['cpu']['median'] / deflate['cpu']['median']:.2f}× the deflate's)",
                     verdict(ods["save_s"] <= 1.15 * limit)))
    else:
        rows.append(("ODS package at most 1.15 × zlib's deflate alone", missing, ""))
    for key, name, factor in (("soffice", "LibreOffice", 5), ("ssconvert", "Gnumeric", 20)):
        peer = ok(key)
        if peer and k_ods:
            speedup = peer["wall"]["median"] / k_ods["wall"]["median"]
            rows.append((f"ODS at least {factor}× faster than {name}",
                         f"{num(peer['wall']['median'])} s ÷ {num(k_ods['wall']['median'])} s"
                         f" = {speedup:.1f}×", verdict(speedup >= factor)))
        else:
            rows.append((f"ODS at least {factor}× faster than {name}", missing, ""))
    peers = [(name, ok(key)) for key, name in (("soffice", "LibreOffice"),
                                                ("ssconvert", "Gnumeric")) if ok(key)]
    if k_ods and peers:
        mine = k_ods["rss"]["median"]
        text = f"{num(mine / MB)} MB against " + ", ".join(
            f"{name} {num(p['rss']['median'] / MB)} MB" for name, p in peers)
        rows.append(("ODS with less peak memory than LibreOffice and Gnumeric", text,
                     verdict(all(mine < p["rss"]["median"] for _, p in peers))))
    else:
        rows.append(("ODS with less peak memory than LibreOffice and Gnumeric", missing, ""))
    xw = ok("xlsxwriter")
    if xw and k_ods:
        cells = size * COLUMNS
        rows.append(("ODS at least as many cells/s as libxlsxwriter's default mode",
                     f"{rate(cells, k_ods['wall']['median'])} against "
                     f"{rate(cells, xw['wall']['median'])} cells/s",
                     verdict(k_ods["wall"]["median"] <= xw["wall"]["median"])))
    else:
        rows.append(("ODS at least as many cells/s as libxlsxwriter's default mode", missing, ""))
    if xml:
        speed = xml["bytes"] / xml["save_s"] / MB
        whole = (f" (whole kelvane-convert process {num(k_xml['bytes'] / k_xml['wall']['median'] / MB)}"
                 " MB/s)") if k_xml else ""
        rows.append(("SpreadsheetML written at 300 MB/s of output or more",
                     f"`SaveSpreadsheetMLToFile` {num(speed)} MB/s{whole}",
                     verdict(speed >= 300)))
    else:
        rows.append(("SpreadsheetML written at 300 MB/s of output or more", missing, ""))
    if ods:
        ratio = ods["save_peak_rss"] / ods["model_rss"]
        rows.append(("ODS save's peak memory at most the model's plus 25%",
                     f"model {num(ods['model_rss'] / MB)} MB (resident, after building), peak "
                     f"during `SaveODSToFile` {num(ods['save_peak_rss'] / MB)} MB = "
                     f"{ratio:.2f}×", verdict(ratio <= 1.25)))
    else:
        rows.append(("ODS save's peak memory at most the model's plus 25%", missing, ""))
    empty = entry.get("empty_cells")
    if empty:
        rows.append(("the model costs at most 96 bytes per empty cell",
                     f"{empty['bytes_per_cell']:.1f} bytes", verdict(empty["bytes_per_cell"] <= 96)))
    else:
        rows.append(("the model costs at most 96 bytes per empty cell", missing, ""))
    return rows


def xlsx_goal_rows(size, entry):
    """The .xlsx goals at one size: speed against both libxlsxwriter modes, peak memory
    against its default mode, the package against the same deflate threads alone."""
    writers = entry["writers"]

    def ok(key):
        figures = writers.get(key)
        return figures if figures and "wall" in figures else None

    def verdict(condition):
        return "**yes**" if condition else "**no**"

    mine = ok("kelvane-xlsx")
    rows = []
    for key, mode, factor in (("xlsxwriter", "default mode", 4),
                              ("xlsxwriter-cm", "`constant_memory` mode", 3)):
        goal = f"N = {size:,}: .xlsx at least {factor}× faster than libxlsxwriter's {mode}"
        peer = ok(key)
        if peer and mine:
            speedup = peer["wall"]["median"] / mine["wall"]["median"]
            rows.append((goal, f"{num(peer['wall']['median'])} s ÷ "
                               f"{num(mine['wall']['median'])} s = {speedup:.2f}×",
                         verdict(speedup >= factor)))
        else:
            rows.append((goal, "not measured", ""))
    goal = f"N = {size:,}: .xlsx with less peak memory than libxlsxwriter's default mode"
    peer = ok("xlsxwriter")
    if peer and mine:
        rows.append((goal, f"{num(mine['rss']['median'] / MB)} MB against "
                           f"{num(peer['rss']['median'] / MB)} MB",
                     verdict(mine["rss"]["median"] < peer["rss"]["median"])))
    else:
        rows.append((goal, "not measured", ""))
    goal = (f"N = {size:,}: the .xlsx package at most 1.15 × the same deflate threads alone on "
            "its largest member")
    threaded, probe = entry.get("deflate_xlsx"), entry.get("probe_xlsx")
    if threaded and probe and "error" not in probe:
        limit = threaded["deflate_s"]
        rows.append((goal, f"`SaveXLSXToFile` {num(probe['save_s'])} s ÷ deflate of "
                           f"sheet1.xml {num(limit)} s ({threaded['threads']:.0f} threads) = "
                           f"{probe['save_s'] / limit:.2f}×",
                     verdict(probe["save_s"] <= 1.15 * limit)))
    else:
        rows.append((goal, "not measured", ""))
    return rows


# ---------------------------------------------------------------------------------------
# Scale: model memory by shape, merged areas, saves on 1, 2 and all cores

SHAPE_GOAL = 48  # bytes of heap per empty cell, for every shape
MERGE_GOAL = 1.25  # "about the time of writing as many cells": at most this ratio
DEFLATE_LIMIT = 1.15  # a package save against its deflate limit at the same CPUs
ONE_CORE_LIMIT = 2.0  # one-core ODS save against the fastest close deflate
SIZE_MARGIN = 1.05  # "within 5% of zlib level 6's size"


def verdict(condition):
    return "**yes**" if condition else "**no**"


def shape_lines(shapes):
    lines = ["## Model memory by sheet shape", "",
             "Heap bytes per cell of one sheet sized to the shape and left empty (bench/peers/"
             f"model_probe.cpp `empty`, malloc's count before and after). Goal: at most "
             f"{SHAPE_GOAL} bytes for every shape.", "",
             "| shape (columns × rows) | bytes per empty cell | at most 48 |", "|---|--:|---|"]
    for shape in shapes:
        label = f"{shape['columns']:,} × {shape['rows']:,}"
        if "error" in shape:
            lines.append(f"| {label} | failed: {shape['error']} | |")
            continue
        per_cell = shape["bytes_per_cell"]
        lines.append(f"| {label} | {per_cell:.1f} | {verdict(per_cell <= SHAPE_GOAL)} |")
    return lines + [""]


def merge_lines(merges, runs):
    lines = ["## Merged areas", "",
             "n one-row areas (two cells each, one per row) added to a sheet and saved as "
             "SpreadsheetML to a file, against n cells of one column filled and saved the same way "
             f"(model_probe `merge` and `cells`, each in a process of its own, run alternately; "
             f"medians of {runs} runs). Goal: the areas in about the time of "
             f"the cells, taken here as at most {MERGE_GOAL}×.", "",
             "| n | areas added s | areas added and saved s | n cells filled and saved s "
             "| ratio | met |", "|--:|--:|--:|--:|--:|---|"]
    for merge in merges:
        if "error" in merge:
            lines.append(f"| {merge['count']:,} | failed: {merge['error']} | | | | |")
            continue
        ratio = merge["add_save_s"] / merge["cells_save_s"]
        lines.append(f"| {merge['count']:,} | {num(merge['add_s'])} | {num(merge['add_save_s'])} "
                     f"| {num(merge['cells_save_s'])} | {ratio:.2f}× "
                     f"| {verdict(ratio <= MERGE_GOAL)} |")
    return lines + [""]


def closest_deflate(single):
    """zlib level 6's figures and the fastest single-threaded deflate within 5% of its size."""
    zlib6 = next((d for d in single if d["method"] == "zlib" and d["level"] == 6), None)
    if zlib6 is None:
        return None, None
    close = [d for d in single if d["bytes"] <= SIZE_MARGIN * zlib6["bytes"]]
    return zlib6, min(close, key=lambda d: d["wall"])


def core_lines(cores, runs):
    rows = cores["rows"]
    lines = [f"## Save threads: 1 core, 2 cores, all cores (N = {rows:,})", "",
             "The save calls alone (model_probe `save`) pinned with `taskset` to the first one, "
             "two and all CPUs this run may use, so the save starts the worker threads those CPUs "
             "allow; beside each, its limit on the same CPUs: the package's deflating stream "
             "alone (model_probe `deflate`, the same threads) on the same member, content.xml "
             "or sheet1.xml; for ODS also `pigz -6 -p T` (T = the save's worker threads, at "
             "least 1), and the ODS limit is the faster of the two. "
             f"Medians of {runs} runs. Goal: with worker threads, each save at most "
             f"{DEFLATE_LIMIT}× its limit; on one core there is no worker, the markup and the "
             "deflate share the CPU, and the goal is the one-core goal below.", "",
             "| CPUs | worker threads | `SaveODSToFile` s | deflating stream alone s "
             "| pigz -6 -p T s | ratio | met "
             "| `SaveXLSXToFile` s | deflating stream alone s | ratio | met |",
             "|---|--:|--:|--:|--:|--:|---|--:|--:|--:|---|"]
    for mask in cores["masks"]:
        cells = [mask["name"] + " (" + ",".join(map(str, mask["cpus"])) + ")",
                 str(mask["threads"])]
        for save, limits in (("ods", ("deflate_ods", "pigz_ods")), ("xlsx", ("deflate_xlsx",))):
            known = [mask[limit] for limit in limits if limit in mask]
            if save in mask and known:
                ratio = mask[save] / min(known)
                met = verdict(ratio <= DEFLATE_LIMIT) if mask["threads"] > 0 else "see below"
                cells += [num(mask[save])]
                cells += [num(mask[limit]) if limit in mask else "" for limit in limits]
                cells += [f"{ratio:.2f}×", met]
            else:
                cells += ["not measured"] + [""] * (len(limits) + 2)
        lines.append("| " + " | ".join(cells) + " |")
    lines.append("")
    zlib6, fastest = closest_deflate(cores.get("single", []))
    one = cores["masks"][0] if cores["masks"] else None
    if zlib6 and fastest and one and "ods" in one:
        ratio = one["ods"] / fastest["wall"]
        lines += [f"One core: `SaveODSToFile` {num(one['ods'])} s against the fastest "
                  f"single-threaded deflate of the same content.xml whose output is within 5% of "
                  f"zlib level 6's, {fastest['method']} level {fastest['level']} "
                  f"{num(fastest['wall'])} s: {ratio:.2f}× (goal at most {ONE_CORE_LIMIT:.0f}×: "
                  f"{verdict(ratio <= ONE_CORE_LIMIT)}).", "",
                  f"Single-threaded deflates of that content.xml "
                  f"({num(one['member_bytes']['ods'] / MB)} MB) on one CPU (bench/peers/"
                  "deflate_time.c, the whole buffer; medians):", "",
                  "| deflate | s | output MB | size against zlib level 6 | within 5% |",
                  "|---|--:|--:|--:|---|"]
        for d in cores["single"]:
            lines.append(f"| {d['method']} level {d['level']} | {num(d['wall'])} "
                         f"| {d['bytes'] / MB:.3f} | {100 * (d['bytes'] / zlib6['bytes'] - 1):+.1f}% "
                         f"| {verdict(d['bytes'] <= SIZE_MARGIN * zlib6['bytes'])} |")
        lines.append("")
    return lines


FLAT_RATIO = 0.85  # "the same MB/s at every N": the lowest at least this share of the highest
MEMORY_RATIO = 0.9  # "the memory target as fast as the file": at least this share at each N


def memory_target_rows(results):
    """(N, output bytes, file seconds, file MB/s, memory seconds, memory MB/s, the system's
    page path or None) per size: from the memory section, or from the save calls of the by-N
    runs in older results."""
    rows = []
    section = results.get("memory")
    if section:
        for size in sorted(map(int, section)):
            entry = section[str(size)]
            to_file, to_memory = entry.get("file"), entry.get("memory")
            if not to_file or not to_memory or "error" in to_file or "error" in to_memory:
                continue
            rows.append((size, to_file["bytes"], to_file["save_s"]["median"],
                         to_file["mb_per_s"]["median"], to_memory["save_s"]["median"],
                         to_memory["mb_per_s"]["median"], entry.get("page_path")))
        return rows
    for size in sorted(map(int, results.get("sizes", {}))):
        entry = results["sizes"][str(size)]
        to_file, to_memory = entry.get("probe_xml"), entry.get("probe_xml_memory")
        if not to_file or not to_memory or "error" in to_file or "error" in to_memory:
            continue
        rows.append((size, to_file["bytes"], to_file["save_s"],
                     to_file["bytes"] / to_file["save_s"] / MB, to_memory["save_s"],
                     to_memory["bytes"] / to_memory["save_s"] / MB, None))
    return rows


def memory_limit(file_rate, page_path):
    """The share of the file's MB/s that a save into memory keeps when it makes its bytes as
    fast as the save to a file does and only the system's page path differs: the file save's
    time per byte less the file's page path, plus fresh memory's page path."""
    per_byte = 1 / file_rate
    making = max(per_byte - 1 / page_path["file_mb_s"], 0)
    return per_byte / (making + 1 / page_path["memory_mb_s"])


def memory_target_lines(results):
    """SpreadsheetML MB/s by N, to a file and into a TMemoryStream, with the two goals."""
    rows = memory_target_rows(results)
    if not rows:
        return []
    lines = ["## SpreadsheetML to a file and into memory, by N", "",
             "The save call alone (model_probe `save`, one save per process, " +
             (f"medians of {results['runs']} runs, " if results.get("runs", 1) > 1 else
              "one run, ") +
             ("the file and the memory run of each round one after the other" if
              results.get("memory") else "the file runs before the memory runs") +
             "): `SaveSpreadsheetMLToFile` and `SaveSpreadsheetMLToStream` into a "
             "`TMemoryStream`, in MB of output per second. Goals: the memory target as fast as "
             f"the file, taken here as at least {MEMORY_RATIO}× the file's MB/s at each N; and "
             f"the same MB/s at every N, taken here as the lowest at least {FLAT_RATIO}× the "
             "highest for each target.", "",
             "| N | output MB | to a file s | MB/s | into memory s | MB/s | memory ÷ file "
             f"| at least {MEMORY_RATIO}× | system alone: memory, file MB/s | the system's limit |",
             "|--:|--:|--:|--:|--:|--:|--:|---|--:|--:|"]
    pages_measured = False
    for size, output, file_s, file_rate, memory_s, memory_rate, page_path in rows:
        ratio = memory_rate / file_rate
        alone = limit = "–"
        if page_path:
            pages_measured = True
            alone = f"{num(page_path['memory_mb_s'])}, {num(page_path['file_mb_s'])}"
            limit = f"{memory_limit(file_rate, page_path):.2f}×"
        lines.append(f"| {size:,} | {num(output / MB)} | {num(file_s)} | {num(file_rate)} "
                     f"| {num(memory_s)} | {num(memory_rate)} | {ratio:.2f}× "
                     f"| {verdict(ratio >= MEMORY_RATIO)} | {alone} | {limit} |")
    lines.append("")
    if pages_measured:
        lines += ["The system alone (page_path, after each round): the same number of bytes, "
                  "without any XML, written in 4 KiB pieces into fresh anonymous memory (pages "
                  "asked for 256 KiB ahead, as the stream does) and in 64 KiB writes into a new "
                  "file in the work folder. The system's limit is the memory ÷ file ratio a "
                  "save would reach if it made its bytes as fast as the save to a file and "
                  "only these page paths differed: the file save's time per byte, less the "
                  "file's page path, plus fresh memory's. A ratio at or above it is as fast as "
                  "this system lets memory be.", ""]
    if len(rows) > 1:
        for name, column in (("to a file", 3), ("into memory", 5)):
            rates = [row[column] for row in rows]
            low, high = min(rates), max(rates)
            lines.append(f"- Flat {name}: lowest {num(low)} MB/s (N = "
                         f"{rows[rates.index(low)][0]:,}) ÷ highest {num(high)} MB/s (N = "
                         f"{rows[rates.index(high)][0]:,}) = {low / high:.2f}× (at least "
                         f"{FLAT_RATIO}×: {verdict(low >= FLAT_RATIO * high)})")
        lines.append("")
    return lines


def scale_lines(results):
    lines = memory_target_lines(results)
    scale = results.get("scale")
    if not scale:
        return lines
    if scale.get("shapes"):
        lines += shape_lines(scale["shapes"])
    if scale.get("merges"):
        lines += merge_lines(scale["merges"], results["runs"])
    if scale.get("cores"):
        lines += core_lines(scale["cores"], results["runs"])
    return lines


def history_lines():
    """The figures measured by hand before this report was generated, kept as written."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "results",
                        "scale-by-hand.md")
    if not os.path.isfile(path):
        return []
    with open(path, encoding="utf-8") as history:
        return history.read().rstrip().splitlines() + [""]


def write_plot(results, folder, work):
    plot_dir = os.path.join(work, "plot")
    os.makedirs(plot_dir, exist_ok=True)
    series = []
    for key, label, kind in WRITERS:
        points = [(int(size), entry["writers"][key]) for size, entry in results["sizes"].items()
                  if "wall" in entry["writers"].get(key, {})]
        if not points:
            continue
        path = os.path.join(plot_dir, key + ".dat")
        with open(path, "w", encoding="utf-8") as data:
            for size, figures in sorted(points):
                data.write(f"{size} {figures['wall']['median']} {figures['rss']['median'] / MB}\n")
        series.append((path, f"{label}, {kind}"))
    deflate = [(int(size), entry["deflate"]["wall"]["median"])
               for size, entry in results["sizes"].items() if "deflate" in entry]
    if not series:
        return False
    deflate_path = os.path.join(plot_dir, "deflate.dat")
    with open(deflate_path, "w", encoding="utf-8") as data:
        for size, wall in sorted(deflate):
            data.write(f"{size} {wall}\n")

    def plots(column):
        items = [f"'{path}' using 1:{column} with linespoints lw 2 pt 7 title '{title}'"
                 for path, title in series]
        if column == 2 and deflate:
            items.append(f"'{deflate_path}' using 1:2 with linespoints dt 2 lw 2 pt 6 "
                         "lc rgb 'gray40' title 'zlib deflate alone of kelvane content.xml'")
        return ", \\\n  ".join(items)

    sizes = sorted(int(size) for size in results["sizes"])
    xmin, xmax = sizes[0] / 1.5, sizes[-1] * 1.5
    script = f"""set terminal pngcairo noenhanced size 1500,650 font 'sans,10'
set output '{os.path.join(folder, "compare.png")}'
set multiplot layout 1,2 title 'Writing N rows x 10 columns from CSV (medians of {results["runs"]} runs)'
set logscale xy
set grid
set key bottom right Left reverse box opaque font ',9'
set xrange [{xmin}:{xmax}]
set xlabel 'rows (N)'
set format x '%.0s%c'
set ylabel 'wall time (s)'
plot {plots(2)}
set ylabel 'peak resident memory (MB), colours as on the left'
unset key
plot {plots(3)}
unset multiplot
"""
    script_path = os.path.join(plot_dir, "compare.gp")
    with open(script_path, "w", encoding="utf-8") as gp:
        gp.write(script)
    subprocess.run(["gnuplot", script_path], check=True)
    return True


def cpu_text(info):
    """The CPUs the run was pinned to, when it was not given the whole machine."""
    allowed = info.get("cpus_allowed")
    if not allowed or len(allowed) == info["cores"]:
        return ""
    return (f"; the run was pinned to CPUs {','.join(map(str, allowed))} (`taskset`), so every "
            f"process it measured ran on those {len(allowed)} CPUs, while other work ran on the "
            "rest of the machine")


def write(results, folder, work):
    os.makedirs(folder, exist_ok=True)
    info = results["machine"]
    sizes = sorted(map(int, results["sizes"]))
    lines = ["# kelvane against other spreadsheet writers", "",
             "Each program writes the same data set from the same CSV file: N rows × 10 columns, "
             "five columns of numbers with decimals and five of short texts, a few of them with "
             "`&`, `<` or non-ASCII letters (bench/peers/gen_data.py, deterministic). Every " +
             (f"figure is the median of {results['runs']} runs of the whole process measured with "
              if results["runs"] > 1 else
              "figure comes from one run of the whole process measured with ") +
             "`/usr/bin/time -v`: wall time, CPU time (user + system), peak resident memory, "
             "output size. The runs of all writers are interleaved, so ratios compare figures "
             "taken side by side.", "",
             f"Produced by `{results['command']}` on {info['date']}, kelvane commit "
             f"{info['commit']}. A writer is left out at a size when one run at the previous size "
             f"took more than {results['skip_after']:.0f} s, when a run would take more than "
             f"{results['max_run']:.0f} s by linear projection, or when it would need more than "
             "80% of the machine's memory; the table says which.", "",
             f"Machine: {info.get('cpu', '?')}, {info['cores']} cores, "
             f"{info['mem_total'] / 2**30:.0f} GiB, Debian {info['debian']}, Linux "
             f"{info['kernel']}" + cpu_text(info) + ". Versions (Debian packages): " +
             ", ".join(f"{p} {v}" for p, v in info["versions"].items() if v) + ".", "",
             "How each writer runs:", ""]
    lines += [f"- {label}, {kind}: {HOW[key]}" for key, label, kind in WRITERS
              if key in results["writers"]]
    lines += ["", "![wall time and peak memory against N, log scales](compare.png)", ""]

    goal_size = GOAL_SIZE if GOAL_SIZE in sizes else (sizes[-1] if sizes else None)
    if goal_size is not None:
        lines += [f"## Goals at N = {goal_size:,}", ""]
        if goal_size != GOAL_SIZE:
            lines += [f"(N = {GOAL_SIZE:,} was not measured in this run; the goals are checked at "
                      f"the largest size measured.)", ""]
        lines += ["| goal | measured | met |", "|---|---|---|"]
        lines += [f"| {goal} | {text} | {met} |"
                  for goal, text, met in goal_rows(goal_size, results["sizes"][str(goal_size)])]
        lines.append("")
    xlsx_sizes = [size for size in XLSX_GOAL_SIZES if size in sizes and
                  "kelvane-xlsx" in results["sizes"][str(size)]["writers"]]
    if xlsx_sizes:
        lines += ["## .xlsx goals", "", "| goal | measured | met |", "|---|---|---|"]
        for size in xlsx_sizes:
            lines += [f"| {goal} | {text} | {met} |"
                      for goal, text, met in xlsx_goal_rows(size, results["sizes"][str(size)])]
        lines.append("")
    for size in sizes:
        lines += size_table(size, results["sizes"][str(size)], results["runs"])
    lines += scale_lines(results)
    import streaming_peak  # pylint: disable=import-outside-toplevel
    lines += streaming_peak.report_lines(results)
    lines += history_lines()

    has_plot = write_plot(results, folder, work)
    if not has_plot:
        lines = [line for line in lines if "compare.png" not in line]
    with open(os.path.join(folder, "compare.md"), "w", encoding="utf-8") as md:
        md.write("\n".join(lines).rstrip() + "\n")
