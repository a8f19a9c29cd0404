"""Prints the column widths LibreOffice reads from each file and the optimal widths it
finds for the same columns, in points: "name.ods|Sheet!B:width", "name.ods|Sheet!B:optimal".
Usage: read_office_widths.py FILE..."""
import os
import shutil
import subprocess
import sys
import tempfile

import uno  # noqa: F401 (registers the com.sun.star modules)

from common import column_letters, emit
from read_office import connect, prop

POINTS_PER_HUNDREDTH_MM = 72 / 2540


def read_widths(prefix, doc):
    for i in range(doc.Sheets.Count):
        sheet = doc.Sheets.getByIndex(i)
        cursor = sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        columns = sheet.Columns
        for c in range(cursor.RangeAddress.EndColumn + 1):
            column = columns.getByIndex(c)
            key = prefix + sheet.Name + "!" + column_letters(c)
            emit(key + ":width", "%.2f" % (column.Width * POINTS_PER_HUNDREDTH_MM))
            column.OptimalWidth = True
            emit(key + ":optimal", "%.2f" % (column.Width * POINTS_PER_HUNDREDTH_MM))


def main(paths):
    folder = tempfile.mkdtemp()
    pipe = "kelvane-read-widths-%d" % os.getpid()
    office = subprocess.Popen(
        ["timeout", "600", "soffice", "-env:UserInstallation=file://" + folder + "/profile",
         "--headless", "--invisible", "--norestore", "--nologo",
         "--accept=pipe,name=%s;urp;" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desktop = None
    try:
        context = connect(pipe, office)
        desktop = context.ServiceManager.createInstanceWithContext(
            "com.sun.star.frame.Desktop", context)
        for path in paths:
            prefix = os.path.basename(path) + "|"
            doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)),
                                               "_blank", 0, (prop("Hidden", True),))
            if doc is None:
                emit(prefix + "!error", "not loaded")
                continue
            try:
                read_widths(prefix, doc)
            finally:
                doc.close(True)
    finally:
        if desktop is not None:
            try:
                desktop.terminate()
            except Exception:
                pass
        try:
            office.wait(60)
        except subprocess.TimeoutExpired:
            office.kill()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1:])
