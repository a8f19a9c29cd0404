#!/usr/bin/python3
"""Measures how wide LibreOffice Calc renders each character of its default font.

LibreOffice's CSV import sizes every column to its optimal width. A CSV with one column
per character (the character 60 times) and two of "a" (30 and 60 times) gives, per
character, its width and the margin LibreOffice keeps around a cell's text. Prints the
table in hundredths of a point, in the form kelvane/save/charwidths.cpp holds it.
Usage: tools/measure-header-widths.py   (needs soffice on PATH)
"""
import re
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

COUNT = 60
EXTRA = "€–—‘’“”…•™ŁłŒœŠšŽžŸ" "ЖДдж" "ΩΣαω" "中日本語" "한"


def characters():
    chars = [chr(c) for c in range(0x20, 0x7F)] + [chr(c) for c in range(0xA0, 0x100)]
    return chars + [c for c in EXTRA if c not in chars]


def column_widths(csv_text, columns, work):
    source = Path(work) / "widths.csv"
    source.write_text(csv_text, encoding="utf-8")
    # Comma, double quote, UTF-8, from line 1, every column text (no numbers, no formulas).
    types = "/".join(f"{i}/2" for i in range(1, columns + 1))
    subprocess.run(["soffice", f"-env:UserInstallation=file://{work}/profile", "--headless",
                    f"--infilter=CSV:44,34,76,1,{types}", "--convert-to", "ods", "--outdir",
                    work, str(source)], check=True, capture_output=True, timeout=300)
    content = zipfile.ZipFile(Path(work) / "widths.ods").read("content.xml").decode()
    styles = dict(re.findall(r'style:name="(co\d+)"[^>]*>\s*<style:table-column-properties'
                             r'[^>]*style:column-width="([0-9.]+)in"', content))
    widths = []
    for match in re.finditer(r'<table:table-column table:style-name="(co\d+)"'
                             r'(?: table:number-columns-repeated="(\d+)")?', content):
        widths += [float(styles[match.group(1)]) * 72] * int(match.group(2) or 1)
    return widths[:columns]


def main():
    chars = characters()
    fields = ["a" * 30, "a" * COUNT] + [("a" + c * COUNT + "a") if c == " " else c * COUNT
                                        for c in chars]
    csv = ",".join('"' + f.replace('"', '""') + '"' for f in fields) + "\n"
    with tempfile.TemporaryDirectory() as work:
        widths = column_widths(csv, len(fields), work)
    margin = 2 * widths[0] - widths[1]
    per_a = (widths[1] - margin) / COUNT
    print(f"// margin {margin:.2f} pt")
    for c, width in zip(chars, widths[2:]):
        text = width - margin - (2 * per_a if c == " " else 0)
        print(f"{{0x{ord(c):04X}, {round(100 * text / COUNT)}}},")
    return 0


if __name__ == "__main__":
    sys.exit(main())
