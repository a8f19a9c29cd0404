"""Prints what Gnumeric holds of a workbook, read from the native file ssconvert writes from
it: each sheet's visibility, view and print scale ("Sheet!visibility", "Sheet!zoom",
"Sheet!hideGrid", "Sheet!scale", ...), and the defined names, workbook-wide as "!name.NAME"
and per sheet as "Sheet!name.NAME". Usage: read_gnumeric.py FILE.gnumeric"""
import gzip
import sys
import xml.etree.ElementTree as ElementTree

from common import emit

NS = {"gnm": "http://www.gnumeric.org/v10.dtd"}


def emit_names(prefix, parent):
    names = parent.find("gnm:Names", NS)
    if names is None:
        return
    for name in names.findall("gnm:Name", NS):
        key = name.findtext("gnm:name", "", NS)
        if key in ("Sheet_Title", "Print_Area") and name.findtext("gnm:value", "", NS) in (
                "#REF!", '"' + prefix.rstrip("!") + '"'):
            continue  # what Gnumeric makes of every sheet itself
        emit(prefix + "name." + key, name.findtext("gnm:value", "", NS))


def main(path):
    with gzip.open(path) as stream:
        root = ElementTree.parse(stream).getroot()
    emit_names("!", root)
    for sheet in root.iter("{%s}Sheet" % NS["gnm"]):
        name = sheet.findtext("gnm:Name", "", NS)
        for key in ("Visibility", "DisplayFormulas", "HideGrid", "HideColHeader",
                    "HideRowHeader"):
            emit(name + "!" + key, sheet.get(key, ""))
        emit(name + "!zoom", sheet.findtext("gnm:Zoom", "", NS))
        scale = sheet.find("gnm:PrintInformation/gnm:Scale", NS)
        if scale is not None:
            emit(name + "!scale", scale.get("percentage") if scale.get("type") == "percentage"
                 else "%s x %s" % (scale.get("cols"), scale.get("rows")))
        emit_names(name + "!", sheet)


if __name__ == "__main__":
    main(sys.argv[1])
