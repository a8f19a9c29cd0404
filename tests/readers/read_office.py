"""Prints what LibreOffice holds of the sheet features (panes, autofilters, validations,
conditional formats) of each file, asked through its UNO interface after a hidden load.
Keys are prefixed with the file's name: "name.ods|Sheet!panes".

A SpreadsheetML file (.xml) is also read through LibreOffice's own SpreadsheetML
stylesheet into flat ODF, key prefix "name.xml~": its filter drops the stylesheet's view
settings when it opens a file without a window, so that is where the panes show.
Usage: read_office.py FILE..."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import uno  # noqa: F401 (registers the com.sun.star modules)
from com.sun.star.beans import PropertyValue

from common import column_letters, emit

STYLESHEET = "/usr/lib/libreoffice/share/xslt/import/spreadsheetml/spreadsheetml2ooo.xsl"


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe, office):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(1200):
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            if office.poll() is not None:
                raise RuntimeError("soffice ended with status %d" % office.returncode)
            time.sleep(0.1)
    raise RuntimeError("soffice did not answer")


def read_panes(prefix, controller, sheet):
    if controller.hasFrozenPanes():
        emit(prefix + "panes", "frozen %d,%d" % (controller.getSplitColumn(),
                                                 controller.getSplitRow()))
    elif controller.getIsWindowSplit():
        emit(prefix + "panes", "split %d,%d" % (controller.getSplitHorizontal(),
                                                controller.getSplitVertical()))
    else:
        emit(prefix + "panes", "none")


def range_name(address):
    def cell(column, row):
        return column_letters(column) + str(row + 1)
    return cell(address.StartColumn, address.StartRow) + ":" + cell(address.EndColumn,
                                                                    address.EndRow)


def filter_field_text(field):
    operator = field.Operator
    values = []
    for value in getattr(field, "Values", ()):
        values.append(("%g" % value.NumericValue) if value.IsNumeric else value.StringValue)
    return "%d %s %s" % (field.Field, operator, "|".join(values))


def read_autofilter(prefix, doc, index):
    ranges = doc.getPropertyValue("UnnamedDatabaseRanges")
    database = None
    if ranges.hasByTable(index):
        database = ranges.getByTable(index)
    else:
        # A named database range of the sheet with filter buttons serves as well.
        for name in doc.DatabaseRanges.ElementNames:
            candidate = doc.DatabaseRanges.getByName(name)
            if candidate.DataArea.Sheet == index and candidate.AutoFilter:
                database = candidate
                break
    if database is None:
        emit(prefix + "autofilter", "none")
        return
    emit(prefix + "autofilter", range_name(database.DataArea) +
         (" buttons" if database.AutoFilter else ""))
    fields = database.getFilterDescriptor().getFilterFields3()
    emit(prefix + "autofilter.criteria", "; ".join(filter_field_text(f) for f in fields))


def read_validations(prefix, sheet):
    """Each validated cell of A1:J25: type, operator, formulas, blanks, messages."""
    for row in range(25):
        for column in range(10):
            validation = sheet.getCellByPosition(column, row).Validation
            kind = validation.Type.value
            if kind == "ANY":
                continue
            emit(prefix + column_letters(column) + str(row + 1) + ".validation",
                 "%s %s %s|%s blank=%s list=%s input=%s:%s:%s error=%s:%s:%s:%s" % (
                     kind, validation.getOperator().value, validation.getFormula1(),
                     validation.getFormula2(), validation.IgnoreBlankCells,
                     validation.ShowList, validation.ShowInputMessage, validation.InputTitle,
                     validation.InputMessage, validation.ShowErrorMessage,
                     validation.ErrorAlertStyle.value, validation.ErrorTitle,
                     validation.ErrorMessage))


def read_document(prefix, doc):
    controller = doc.getCurrentController()
    for i in range(doc.Sheets.Count):
        sheet = doc.Sheets.getByIndex(i)
        controller.setActiveSheet(sheet)
        sheet_prefix = prefix + sheet.Name + "!"
        read_panes(sheet_prefix, controller, sheet)
        read_autofilter(sheet_prefix, doc, i)
        read_validations(sheet_prefix, sheet)


def through_stylesheet(path, folder):
    from lxml import etree
    transform = etree.XSLT(etree.parse(STYLESHEET))
    target = os.path.join(folder, os.path.basename(path) + ".fods")
    with open(target, "wb") as out:
        out.write(etree.tostring(transform(etree.parse(path)), xml_declaration=True,
                                 encoding="UTF-8"))
    return target


def main(paths):
    folder = tempfile.mkdtemp()
    pipe = "kelvane-read-office-%d" % os.getpid()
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
        jobs = []
        for path in paths:
            name = os.path.basename(path)
            jobs.append((name + "|", path))
            if path.endswith(".xml"):
                jobs.append((name + "~|", through_stylesheet(path, folder)))
        for prefix, path in jobs:
            doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)),
                                               "_blank", 0, (prop("Hidden", True),))
            if doc is None:
                emit(prefix + "!error", "not loaded")
                continue
            try:
                read_document(prefix, doc)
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
