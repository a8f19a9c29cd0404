"""Prints the images and charts openpyxl reads from an .xlsx, and every warning it gave.
Keys: "Sheet!image.N" -> "format,anchor,column,row,width x height"; "Sheet!chart.N" ->
"type,grouping,series count"; "Sheet!chart.N.title"; "Sheet!chart.N.series.K" -> the
values reference, "...series.K.cat" the categories', "...series.K.name" the name's
reference or text. Usage: read_openpyxl_drawings.py FILE"""
import sys
import warnings

import openpyxl

from common import emit


def anchor_text(anchor):
    kind = type(anchor).__name__
    if kind == "AbsoluteAnchor":
        return "%s,%d,%d" % (kind, anchor.pos.x, anchor.pos.y)
    start = anchor._from
    return "%s,%d,%d" % (kind, start.col, start.row)


def rich_text(title):
    if title is None or title.tx is None or title.tx.rich is None:
        return ""
    return "".join(run.t for paragraph in title.tx.rich.p for run in (paragraph.r or []))


def reference(data):
    if data is None:
        return ""
    for attr in ("numRef", "strRef"):
        ref = getattr(data, attr, None)
        if ref is not None:
            return ref.f
    return ""


def main(path):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        workbook = openpyxl.load_workbook(path)
    for warning in caught:
        emit("!warning", str(warning.message))
    for sheet in workbook.worksheets:
        name = sheet.title
        for i, image in enumerate(sheet._images, 1):
            emit("%s!image.%d" % (name, i), "%s,%s,%dx%d" % (
                image.format, anchor_text(image.anchor), image.width, image.height))
        for i, chart in enumerate(sheet._charts, 1):
            key = "%s!chart.%d" % (name, i)
            emit(key, "%s,%s,%d" % (chart.tagname, getattr(chart, "grouping", None),
                                    len(chart.series)))
            emit(key + ".anchor", anchor_text(chart.anchor))
            emit(key + ".title", rich_text(chart.title))
            for k, series in enumerate(chart.series, 1):
                values = series.val if series.val is not None else series.yVal
                emit("%s.series.%d" % (key, k), reference(values))
                categories = series.cat if series.cat is not None else series.xVal
                emit("%s.series.%d.cat" % (key, k), reference(categories))
                tx = series.tx
                if tx is not None:
                    emit("%s.series.%d.name" % (key, k),
                         tx.strRef.f if tx.strRef is not None else tx.v)


if __name__ == "__main__":
    main(sys.argv[1])
