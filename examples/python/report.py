#!/usr/bin/python3
"""A small sales report with styles: a title, a bold bordered header, money and dates,
a total with its formula, a merged note and a frozen header. Writes report.xlsx and
report.ods into the current folder (or the folder given)."""

import datetime
import os
import sys

import kelvane

TITLE = kelvane.Style(bold=True, font_size=16, font_color="#1F4E79")
HEADER = kelvane.Style(bold=True, bg_color="#DDEBF7", border="thin", align="center",
                       valign="center", wrap=True)
MONEY = kelvane.Style(num_format="#,##0.00", border="thin")
DATE = kelvane.Style(num_format="yyyy-mm-dd", border="thin", align="center")
TEXT = kelvane.Style(border="thin")
TOTAL = MONEY.replace(bold=True, top="double")

SALES = [
    ("Tea, green", datetime.date(2024, 3, 1), 12, 4.5),
    ("Coffee beans", datetime.date(2024, 3, 4), 3, 18.9),
    ("Cocoa & sugar", datetime.date(2024, 3, 9), 7, 6.25),
    ("Ceramic mug", datetime.date(2024, 3, 15), 2, 11.0),
]


def build() -> kelvane.Workbook:
    book = kelvane.Workbook(author="Sales desk", company="Example Traders")
    sheet = book.add_sheet("March")
    sheet.write(0, 0, "Sales in March 2024", TITLE)
    sheet.set_row(0, height=24)
    sheet.write_row(2, 0, ["Item", "Date", "Quantity", "Unit price", "Amount"], HEADER)
    for offset, (item, day, quantity, price) in enumerate(SALES):
        row = 3 + offset
        sheet.write(row, 0, item, TEXT)
        sheet.write(row, 1, day, DATE)
        sheet.write(row, 2, quantity, TEXT)
        sheet.write(row, 3, price, MONEY)
        sheet.write_formula(row, 4, f"=C{row + 1}*D{row + 1}", quantity * price, MONEY)
    last = 3 + len(SALES)
    sheet.write(last, 3, "Total", TEXT.replace(bold=True))
    total = sum(q * p for _, _, q, p in SALES)
    sheet.write_formula(last, 4, f"=SUM(E4:E{last})", total, TOTAL)
    sheet.merge(last + 2, 0, last + 2, 4, "Prices include tax.",
                kelvane.Style(italic=True, align="center"))
    sheet.comment(3, 0, "Our best seller", author="Sales desk")
    sheet.link(last + 3, 0, "https://example.org/catalogue", "Catalogue")
    sheet.set_column(0, width=110)
    sheet.set_column(1, 4, width=70)
    sheet.freeze_panes(3, 0)
    sheet.page_setup(landscape=True, header="Sales report", footer="Page &P")
    return book


def main() -> None:
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    book = build()
    for name in ("report.xlsx", "report.ods"):
        book.save(os.path.join(folder, name))
        print("wrote", os.path.join(folder, name))


if __name__ == "__main__":
    main()
