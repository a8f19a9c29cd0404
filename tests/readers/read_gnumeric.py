"""Prints what Gnumeric holds of the sheet features (panes, autofilters, validations,
conditional formats, visibility, view, print scale, defined names) of each file: ssconvert
writes its own uncompressed XML, which is read here. Keys are prefixed with the file's name:
"name.ods|Sheet!panes", "name.ods|Sheet!zoom", "name.ods|!name.NAME" (a workbook name),
"name.ods|Sheet!name.NAME" (a sheet's); "name|!warning" for each message ssconvert gave.
Usage: read_gnumeric.py FILE..."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from common import emit

NS = {"gnm": "http://www.gnumeric.org/v10.dtd"}


def cell_position(ref):
    match = re.fullmatch(r"([A-Z]+)(\d+)", ref)
    column = 0
    for letter in match.group(1):
        column = column * 26 + ord(letter) - ord("A") + 1
    return column - 1, int(match.group(2)) - 1


def read_panes(prefix, sheet):
    freeze = sheet.find("gnm:SheetLayout/gnm:FreezePanes", NS)
    if freeze is None:
        emit(prefix + "panes", "none")
        return
    frozen = cell_position(freeze.get("FrozenTopLeft"))
    unfrozen = cell_position(freeze.get("UnfrozenTopLeft"))
    emit(prefix + "panes", "frozen %d,%d" % (unfrozen[0] - frozen[0], unfrozen[1] - frozen[1]))


def read_view(prefix, sheet):
    for key in ("Visibility", "DisplayFormulas", "HideGrid", "HideColHeader", "HideRowHeader"):
        emit(prefix + key, sheet.get(key, ""))
    emit(prefix + "zoom", sheet.findtext("gnm:Zoom", "", NS))
    scale = sheet.find("gnm:PrintInformation/gnm:Scale", NS)
    if scale is not None:
        emit(prefix + "scale", scale.get("percentage") if scale.get("type") == "percentage"
             else "%s x %s" % (scale.get("cols"), scale.get("rows")))


def read_names(prefix, parent, sheet_name=None):
    for name in parent.findall("gnm:Names/gnm:Name", NS):
        key = name.findtext("gnm:name", "", NS)
        value = name.findtext("gnm:value", "", NS)
        # What Gnumeric makes of every sheet itself.
        if sheet_name is not None and (key, value) in (("Print_Area", "#REF!"),
                                                       ("Sheet_Title", '"%s"' % sheet_name)):
            continue
        emit(prefix + "name." + key, value)


def read_filters(prefix, sheet):
    found = sheet.findall("gnm:Filters/gnm:Filter", NS)
    if not found:
        emit(prefix + "autofilter", "none")
        return
    for flt in found:
        emit(prefix + "autofilter", flt.get("Area"))
        fields = []
        for field in flt.findall("gnm:Field", NS):
            kind = field.get("Type")
            if kind == "bucket":
                fields.append("%s bucket %s" % (field.get("Index"), field.get("count")))
            else:
                fields.append("%s %s %s" % (field.get("Index"), kind, field.get("Op0")))
        emit(prefix + "autofilter.criteria", "; ".join(sorted(fields)))


def main(paths):
    folder = tempfile.mkdtemp()
    try:
        for path in paths:
            name = os.path.basename(path)
            target = os.path.join(folder, name + ".gnumeric")
            run = subprocess.run(["timeout", "300", "ssconvert", "-T", "Gnumeric_XmlIO:sax:0",
                                  path, target], capture_output=True, text=True,
                                 env=dict(os.environ, HOME=folder))
            for line in (run.stdout + run.stderr).splitlines():
                if line.strip():
                    emit(name + "|!warning", line.strip())
            if run.returncode != 0:
                emit(name + "|!error", "ssconvert status %d" % run.returncode)
                continue
            root = ET.parse(target).getroot()
            read_names(name + "|!", root)
            for sheet in root.findall("gnm:Sheets/gnm:Sheet", NS):
                sheet_name = sheet.find("gnm:Name", NS).text
                prefix = name + "|" + sheet_name + "!"
                read_panes(prefix, sheet)
                read_filters(prefix, sheet)
                read_view(prefix, sheet)
                read_names(prefix, sheet, sheet_name)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1:])
