"""Loads each .xlsx with openpyxl (formulas and cached values) and reads every cell; prints
each warning and error with its file. Exit 0 when there was none. Usage: openpyxl_warnings.py FILE..."""
import sys
import warnings

import openpyxl


def check(path):
    problems = []
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        try:
            for data_only in (False, True):
                book = openpyxl.load_workbook(path, data_only=data_only)
                for sheet in book.worksheets:
                    for row in sheet.iter_rows():
                        for cell in row:
                            _ = (cell.value, cell.number_format, cell.hyperlink, cell.comment)
        except Exception as error:  # any failure to read is a fault of the file
            problems.append("error: %r" % error)
    problems.extend("warning: %s" % w.message for w in caught)
    return problems


def main(paths):
    failed = False
    for path in paths:
        for problem in check(path):
            print("%s: %s" % (path, problem))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
