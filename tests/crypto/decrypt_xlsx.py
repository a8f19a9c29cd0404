#!/usr/bin/python3
"""decrypt_xlsx.py FILE PASSWORD [zip]: decrypts FILE with msoffcrypto-tool, checking the data
integrity HMAC, and loads the package with openpyxl. Prints "refused" when the password is
not accepted; otherwise one line per cell of the first sheet, "A1<TAB>value", and a line
"!warning<TAB>text" for each warning openpyxl gave. With "zip", only the package is checked:
"zip<TAB>N entries<TAB>the first bad one or None"."""
import io
import sys
import warnings
import zipfile

import msoffcrypto
import openpyxl
from openpyxl.utils import get_column_letter


def main():
    path, password = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        office = msoffcrypto.OfficeFile(f)
        try:
            office.load_key(password=password, verify_password=True)
        except Exception:
            print("refused")
            return
        plain = io.BytesIO()
        office.decrypt(plain, verify_integrity=True)
    if len(sys.argv) > 3 and sys.argv[3] == "zip":
        package = zipfile.ZipFile(plain)
        print("zip\t%d entries\t%s" % (len(package.namelist()), package.testzip()))
        return
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        workbook = openpyxl.load_workbook(plain)
    for warning in caught:
        print("!warning\t%s" % warning.message)
    sheet = workbook.worksheets[0]
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                print("%s%d\t%r" % (get_column_letter(cell.column), cell.row, cell.value))


if __name__ == "__main__":
    main()
