#!/usr/bin/python3
"""Writes a CSV file as one ODS sheet with odfpy, typing the cells the way kelvane-convert
does: a plain decimal number (optional sign, digits, optional dot and digits, optional
exponent) becomes a float cell, anything else a string cell; empty fields are empty cells.

Usage: odfpy_csv.py INPUT.csv OUTPUT.ods
"""

import csv
import re
import sys

from odf.opendocument import OpenDocumentSpreadsheet
from odf.table import Table, TableCell, TableRow
from odf.text import P

NUMBER = re.compile(r"[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: odfpy_csv.py INPUT.csv OUTPUT.ods")
    document = OpenDocumentSpreadsheet()
    table = Table(name="data")
    with open(sys.argv[1], encoding="utf-8", newline="") as source:
        for fields in csv.reader(source):
            row = TableRow()
            for field in fields:
                if not field:
                    row.addElement(TableCell())
                    continue
                if NUMBER.fullmatch(field):
                    cell = TableCell(valuetype="float", value=field)
                else:
                    cell = TableCell(valuetype="string")
                cell.addElement(P(text=field))
                row.addElement(cell)
            table.addElement(row)
    document.spreadsheet.addElement(table)
    document.save(sys.argv[2])


if __name__ == "__main__":
    main()
