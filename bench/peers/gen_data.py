#!/usr/bin/python3
"""Writes the comparison data set as CSV: ROWS rows of 10 columns.

Columns 1-5 hold numbers with decimals (plain decimal text, no exponent), columns 6-10 short
texts. The values come from a fixed linear congruential generator, so a given ROWS always
yields the same bytes. A few texts carry '&', '<' or non-ASCII letters so that the writers'
escaping is exercised; no field needs CSV quoting.

Usage: gen_data.py ROWS OUTPUT.csv
"""

import sys

NAMES = ["Alice", "Bruno", "Chiara", "Dmitri", "Emeka", "Fatima", "Gustav", "Hana",
         "Ingrid", "Jonas", "Kenji", "Laila", "Mateo", "Nadia", "Oskar", "Priya"]
CITIES = ["Lisbon", "Zürich", "Kraków", "Osaka", "Nairobi", "Quito", "Tromsø", "Hobart",
          "Lyon", "Porto", "Tartu", "Cusco", "Bergen", "Dakar", "Perth", "Turin"]
STATES = ["open", "closed", "on hold", "shipped", "returned", "R&D", "billed", "draft"]
NOTES = ["blue widget", "red gadget", "spare part", "a < b check", "gift wrap",
         "express", "bulk order", "sample", "repair", "back order", "no label",
         "fragile", "large box", "left side", "right side", "top shelf"]


def rows(count):
    state = 20240607
    for _ in range(count):
        fields = []
        for _ in range(10):
            # 64-bit LCG (Knuth's MMIX constants); the high bits are the useful ones.
            state = (state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
            fields.append(state >> 33)
        a, b, c, d, e, f, g, h, i, j = fields
        yield (f"{a % 10000000 / 100:.2f},"
               f"{(b % 2000000 - 1000000) / 1000:.3f},"
               f"{c % 10000 / 10000:.4f},"
               f"{d % 1000000 / 10:.1f},"
               f"{(e % 1000000000000) / 1000:.3f},"
               f"{NAMES[f % len(NAMES)]},"
               f"{CITIES[g % len(CITIES)]},"
               f"SKU-{h % 100000:05d},"
               f"{STATES[i % len(STATES)]},"
               f"{NOTES[j % len(NOTES)]}\n")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_data.py ROWS OUTPUT.csv")
    count = int(sys.argv[1])
    with open(sys.argv[2], "w", encoding="utf-8", newline="") as out:
        batch = []
        for line in rows(count):
            batch.append(line)
            if len(batch) == 10000:
                out.write("".join(batch))
                batch.clear()
        out.write("".join(batch))


if __name__ == "__main__":
    main()
