"""Prints what openpyxl reads from an .xlsx: cached values, formulas, number formats, fonts,
comments, links, merges, sizes, hidden rows and columns, page set-up, sheet states, views
and printing, defined names ("!name.N", "Sheet!name.N"), document properties and every warning load_workbook gave. Usage: read_openpyxl.py FILE"""
import sys
import warnings

import openpyxl

from common import emit, typed


def font_text(font):
    parts = []
    if font.b:
        parts.append("bold")
    if font.i:
        parts.append("italic")
    if font.u:
        parts.append("underline")
    if font.strike:
        parts.append("strike")
    if font.name:
        parts.append("name=" + font.name)
    if font.sz:
        parts.append("size=%g" % font.sz)
    if font.color is not None and font.color.rgb is not None and isinstance(font.color.rgb, str):
        parts.append("color=" + font.color.rgb)
    return ",".join(parts)


def main(path):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        formulas = openpyxl.load_workbook(path)
        values = openpyxl.load_workbook(path, data_only=True)
    for warning in caught:
        emit("!warning", str(warning.message))
    props = formulas.properties
    for key in ("title", "subject", "creator", "keywords", "description", "lastModifiedBy",
                "category", "created", "modified"):
        value = getattr(props, key, None)
        if value is not None:
            emit("!props." + key, value.isoformat() if hasattr(value, "isoformat") else value)
    emit("!active", formulas.active.title if formulas.active is not None else "")
    sheet_titles = [sheet.title for sheet in formulas.worksheets]
    for defined in formulas.defined_names.definedName:
        scope = "!" if defined.localSheetId is None else sheet_titles[int(defined.localSheetId)] + "!"
        emit(scope + "name." + defined.name, defined.attr_text)
        if defined.hidden:
            emit(scope + "name." + defined.name + ".hidden", "true")
    for sheet in formulas.worksheets:
        name = sheet.title
        cached = values[name]
        for row in sheet.iter_rows():
            for cell in row:
                key = name + "!" + cell.coordinate
                value = cached[cell.coordinate].value
                if value is not None:
                    emit(key, typed(value))
                if cell.data_type == "f":
                    emit(key + ".f", cell.value)
                if cell.number_format and cell.number_format != "General":
                    emit(key + ".z", cell.number_format)
                if cell.has_style:
                    text = font_text(cell.font)
                    if text:
                        emit(key + ".font", text)
                    if cell.fill is not None and cell.fill.fill_type:
                        emit(key + ".fill", "%s,%s" % (cell.fill.fill_type, cell.fill.fgColor.rgb))
                    align = cell.alignment
                    if align.horizontal or align.vertical or align.wrap_text:
                        emit(key + ".align", "%s,%s,%s" % (align.horizontal, align.vertical,
                                                            "wrap" if align.wrap_text else ""))
                    border = cell.border
                    sides = [side + "=" + getattr(border, side).style
                             for side in ("left", "right", "top", "bottom")
                             if getattr(border, side) is not None and getattr(border, side).style]
                    if sides:
                        emit(key + ".border", ",".join(sides))
                if cell.comment is not None:
                    emit(key + ".c", cell.comment.text)
                    emit(key + ".ca", cell.comment.author)
                if cell.hyperlink is not None:
                    emit(key + ".l", cell.hyperlink.target or cell.hyperlink.location or "")
                    if cell.hyperlink.tooltip:
                        emit(key + ".tip", cell.hyperlink.tooltip)
        emit(name + "!merges", " ".join(sorted(str(r) for r in sheet.merged_cells.ranges)))
        for letter, dimension in sorted(sheet.column_dimensions.items()):
            if dimension.hidden:
                emit("%s!%s:hidden" % (name, letter), "true")
            if dimension.customWidth and dimension.width is not None:
                emit("%s!%s:width" % (name, letter), "%g" % dimension.width)
        for index, dimension in sorted(sheet.row_dimensions.items()):
            if dimension.hidden:
                emit("%s!%d:hidden" % (name, index), "true")
            if dimension.ht is not None:
                emit("%s!%d:height" % (name, index), "%g" % dimension.ht)
        setup = sheet.page_setup
        for key in ("orientation", "paperSize", "firstPageNumber", "scale"):
            value = getattr(setup, key, None)
            if value is not None:
                emit(name + "!page." + key, value)
        margins = sheet.page_margins
        for key in ("left", "right", "top", "bottom", "header", "footer"):
            emit(name + "!margin." + key, "%g" % getattr(margins, key))
        if sheet.oddHeader.center.text:
            emit(name + "!header", sheet.oddHeader.center.text)
        if sheet.oddFooter.center.text:
            emit(name + "!footer", sheet.oddFooter.center.text)
        if sheet.sheet_properties.tabColor is not None:
            emit(name + "!tab", sheet.sheet_properties.tabColor.rgb)
        if sheet.sheet_view.rightToLeft:
            emit(name + "!rtl", "true")
        if sheet.protection.sheet:
            emit(name + "!protected", "true")
        if sheet.print_area:
            emit(name + "!print.area", sheet.print_area)
        if sheet.print_title_rows:
            emit(name + "!print.titleRows", sheet.print_title_rows)
        if sheet.print_title_cols:
            emit(name + "!print.titleColumns", sheet.print_title_cols)
        if sheet.sheet_state != "visible":
            emit(name + "!state", sheet.sheet_state)
        view = sheet.sheet_view
        if view.zoomScale is not None and view.zoomScale != 100:
            emit(name + "!view.zoom", view.zoomScale)
        for key in ("showGridLines", "showRowColHeaders"):
            if getattr(view, key) is False:
                emit(name + "!view." + key, "false")
        if view.showFormulas:
            emit(name + "!view.showFormulas", "true")
        setup_properties = sheet.sheet_properties.pageSetUpPr
        if setup_properties is not None and setup_properties.fitToPage:
            emit(name + "!page.fit", "%s x %s" % (setup.fitToWidth, setup.fitToHeight))
        for key in ("gridLines", "headings"):
            if getattr(sheet.print_options, key):
                emit(name + "!print." + key, "true")


if __name__ == "__main__":
    main(sys.argv[1])
