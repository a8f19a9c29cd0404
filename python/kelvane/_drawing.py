"""Pictures and charts: the Chart description that Sheet.insert_chart places, and the
reading of the ranges and options both take."""

from __future__ import annotations

import os
from typing import Any, List, Optional, Tuple, Union

from ._style import color_value

# The library's enumerations, by the names Python takes.
_CHART_TYPES = {"column": 0, "bar": 1, "line": 2, "area": 3, "pie": 4, "doughnut": 5,
                "scatter": 6}
_GROUPINGS = {"clustered": 0, "stacked": 1, "percent_stacked": 2, None: 0}
_LEGENDS = {None: 0, "none": 0, "right": 1, "left": 2, "top": 3, "bottom": 4}
_MOVE_AND_SIZE, _MOVE, _ABSOLUTE = 0, 1, 2


def anchor_mode(move_with_cells: bool, size_with_cells: bool) -> int:
    if not move_with_cells:
        return _ABSOLUTE
    return _MOVE_AND_SIZE if size_with_cells else _MOVE


def image_bytes(image: Union[str, os.PathLike, bytes, bytearray, Any]) -> bytes:
    """The bytes of a picture given as a path, as bytes or as a binary file object."""
    if isinstance(image, (bytes, bytearray, memoryview)):
        return bytes(image)
    if isinstance(image, (str, os.PathLike)):
        with open(image, "rb") as file:
            return file.read()
    if hasattr(image, "read"):
        return image.read()
    raise TypeError("give a picture as a path, bytes or a binary file object")


class Chart:
    """A chart of sheet ranges, placed with ``Sheet.insert_chart``.

    ``type`` is "column", "bar", "line", "area", "pie", "doughnut" or "scatter";
    ``subtype`` "clustered" (the default), "stacked" or "percent_stacked" for column, bar,
    line and area charts. ``legend`` is "right" (the default), "left", "top", "bottom" or
    None. The axes take ``title``, ``num_format``, ``min``, ``max``, ``major_gridlines``
    and ``minor_gridlines``::

        chart = kelvane.Chart("column", title="Sales", y_axis={"title": "Units"})
        chart.add_series(values="B2:B7", categories="A2:A7", name_cell="B1", color="#C03030")
        sheet.insert_chart("E2", chart)
    """

    def __init__(self, type: str = "column", *, subtype: Optional[str] = None,
                 title: str = "", legend: Optional[str] = "right", data_labels: bool = False,
                 markers: bool = True, lines: bool = False,
                 x_axis: Optional[dict] = None, y_axis: Optional[dict] = None) -> None:
        if type not in _CHART_TYPES:
            raise ValueError(f"no chart type {type!r}: one of {', '.join(_CHART_TYPES)}")
        if subtype not in _GROUPINGS:
            raise ValueError(f"no subtype {subtype!r}: clustered, stacked or percent_stacked")
        if legend not in _LEGENDS:
            raise ValueError(f"no legend position {legend!r}: right, left, top, bottom or None")
        self.type = type
        self.subtype = subtype
        self.title = title
        self.legend = legend
        self.data_labels = data_labels
        self.markers = markers
        self.lines = lines
        self.x_axis = dict(x_axis or {})
        self.y_axis = dict(y_axis or {})
        self._series: List[tuple] = []

    def add_series(self, values: Any, categories: Any = None, *, name: Optional[str] = None,
                   name_cell: Any = None, color: Any = None, sheet: Any = None) -> None:
        """One series: its values ("B2:B7" or (first_row, first_col, last_row, last_col)),
        its categories (a scatter chart's x values) the same way, its name as text or from
        a cell ("B1" or (row, col)), its colour, and the sheet the ranges lie on (a Sheet
        of the same workbook or its index; the chart's own by default)."""
        index = -1 if sheet is None else _sheet_index(sheet)
        nameRange = None
        if name_cell is not None:
            row, col = _cell(name_cell)
            nameRange = (row, col, row, col, index)
        self._series.append((_range(values, index),
                             None if categories is None else _range(categories, index),
                             name, nameRange, color_value(color, "series colour")))

    def _axis(self, axis: dict) -> tuple:
        unknown = set(axis) - {"title", "num_format", "min", "max", "major_gridlines",
                               "minor_gridlines"}
        if unknown:
            raise ValueError(f"unknown axis options: {', '.join(sorted(unknown))}")
        return (axis.get("title", ""), axis.get("num_format", ""), axis.get("min"),
                axis.get("max"), bool(axis.get("major_gridlines", False)),
                bool(axis.get("minor_gridlines", False)))

    def _arguments(self) -> tuple:
        y_axis = dict(self.y_axis)
        y_axis.setdefault("major_gridlines", True)
        return (_CHART_TYPES[self.type], _GROUPINGS[self.subtype], self.title,
                _LEGENDS[self.legend], self.data_labels, self.markers, self.lines,
                self._axis(self.x_axis), self._axis(y_axis), self._series)


def _sheet_index(sheet: Any) -> int:
    if isinstance(sheet, int) and not isinstance(sheet, bool):
        return sheet
    index = getattr(sheet, "_index", None)
    if index is None:
        raise TypeError("give the sheet of a range as a Sheet or its index")
    return index()


def _cell(reference: Any) -> Tuple[int, int]:
    from ._workbook import _parse_reference
    if isinstance(reference, str):
        return _parse_reference(reference)
    row, col = reference
    return int(row), int(col)


def _range(reference: Any, sheet: int) -> Tuple[int, int, int, int, int]:
    """(first_row, first_col, last_row, last_col, sheet) of "B2:B7" or of a 4-tuple."""
    if isinstance(reference, str):
        first, _, last = reference.partition(":")
        top, left = _cell(first)
        bottom, right = _cell(last) if last else (top, left)
    else:
        top, left, bottom, right = (int(v) for v in reference)
    return (top, left, bottom, right, sheet)
