"""Prints what openpyxl reads of the sheet features (panes, autofilters, validations,
conditional formats) of each .xlsx file, and every warning load_workbook gave. Keys are
prefixed with the file's name: "name.xlsx|Sheet!panes". Usage: read_openpyxl_features.py FILE..."""
import os
import sys
import warnings

import openpyxl

from common import emit


def read_panes(prefix, sheet):
    view = sheet.sheet_view
    pane = view.pane
    if pane is None:
        emit(prefix + "panes", "none")
    else:
        emit(prefix + "panes", "%s %g,%g top-left %s active %s" % (
            pane.state, pane.xSplit or 0, pane.ySplit or 0, pane.topLeftCell, pane.activePane))
        emit(prefix + "freeze_panes", sheet.freeze_panes)
    for selection in view.selection:
        emit(prefix + "selection", "%s %s" % (selection.pane, selection.activeCell))


def read_autofilter(prefix, sheet):
    autofilter = sheet.auto_filter
    if not autofilter.ref:
        emit(prefix + "autofilter", "none")
        return
    emit(prefix + "autofilter", autofilter.ref)
    criteria = []
    for column in autofilter.filterColumn:
        if column.filters is not None:
            criteria.append("%d values %s" % (column.colId, "|".join(column.filters.filter)))
        if column.customFilters is not None:
            criteria.append("%d custom %s" % (column.colId, "|".join(
                "%s %s" % (f.operator, f.val) for f in column.customFilters.customFilter)))
        if column.top10 is not None:
            criteria.append("%d top10 top=%s percent=%s val=%g" % (
                column.colId, column.top10.top, column.top10.percent, column.top10.val))
    emit(prefix + "autofilter.criteria", "; ".join(criteria))


def read_validations(prefix, sheet):
    for validation in sheet.data_validations.dataValidation:
        emit(prefix + "validation." + str(validation.sqref),
             "%s %s %s|%s blank=%s input=%s:%s error=%s:%s:%s" % (
                 validation.type, validation.operator, validation.formula1,
                 validation.formula2, validation.allow_blank, validation.promptTitle,
                 validation.prompt, validation.errorStyle, validation.errorTitle,
                 validation.error))


def main(paths):
    for path in paths:
        name = os.path.basename(path)
        with warnings.catch_warnings(record=True) as caught:
            warnings.simplefilter("always")
            workbook = openpyxl.load_workbook(path)
        for warning in caught:
            emit(name + "|!warning", str(warning.message))
        for sheet in workbook.worksheets:
            prefix = name + "|" + sheet.title + "!"
            read_panes(prefix, sheet)
            read_autofilter(prefix, sheet)
            read_validations(prefix, sheet)


if __name__ == "__main__":
    main(sys.argv[1:])
