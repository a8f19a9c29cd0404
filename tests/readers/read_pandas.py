"""Prints what pandas.read_excel reads from a workbook: "Sheet!A1<TAB>type:value" for every
non-empty cell, positions as pandas gives them (header=None). Usage: read_pandas.py FILE"""
import math
import sys
import warnings

import pandas

from common import column_letters, emit, typed


def main(path):
    engine = "odf" if path.endswith((".ods", ".fods")) else "openpyxl"
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        sheets = pandas.read_excel(path, sheet_name=None, header=None, engine=engine)
    for warning in caught:
        emit("!warning", str(warning.message))
    for name, frame in sheets.items():
        emit(name + "!shape", "%dx%d" % frame.shape)
        for row in range(frame.shape[0]):
            for column in range(frame.shape[1]):
                value = frame.iat[row, column]
                if value is None or (isinstance(value, float) and math.isnan(value)):
                    continue
                emit("%s!%s%d" % (name, column_letters(column), row + 1), typed(value))


if __name__ == "__main__":
    main(sys.argv[1])
