#!/usr/bin/python3
"""A sheet streamed from a generator: rows are made while the file is written, so a sheet of
any length costs the memory of one row. Here a million rows of a running account.

Usage: streamed_sheet.py [ROWS]   (default 1,000,000)"""

import datetime
import sys

import kelvane


def account(rows: int):
    balance = 0.0
    day = datetime.date(2020, 1, 1)
    for i in range(rows):
        amount = ((i * 7919) % 2000 - 1000) / 10
        balance += amount
        yield [i + 1, day + datetime.timedelta(days=i // 500), f"entry {i + 1}", amount,
               round(balance, 2)]


def main() -> None:
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 1_000_000
    book = kelvane.Workbook()
    header = book.add_sheet("About")
    header.write(0, 0, f"{rows:,} account entries, on the next sheet",
                 kelvane.Style(bold=True))
    money = kelvane.Style(num_format="#,##0.00")
    sheet = book.add_streamed_sheet("Entries", account(rows), nrows=rows,
                                    column_styles=[None, kelvane.Style(num_format="yyyy-mm-dd"),
                                                   None, money, money])
    sheet.set_column(1, 4, width=80)
    book.save("streamed_sheet.xlsx")
    print(f"wrote streamed_sheet.xlsx with {rows:,} rows")


if __name__ == "__main__":
    main()
