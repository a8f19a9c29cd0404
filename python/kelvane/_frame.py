"""DataFrames into sheets: pandas' layout, the columns read from their buffers in C++."""

from __future__ import annotations

import os
import re
from typing import Any, Dict, Mapping, Optional, Tuple

import numpy as np

from . import _kelvane
from ._style import Style

# pandas' default number formats of its Excel writers.
DATE_FORMAT = "YYYY-MM-DD"
DATETIME_FORMAT = "YYYY-MM-DD HH:MM:SS"
# pandas writes durations as a number of days shown as a whole number.
DURATION_FORMAT = "0"

# The largest sheet pandas writes (the .xlsx grid).
MAX_ROWS = 2**20
MAX_COLS = 2**14

_SIMPLE_FLOAT_FORMAT = re.compile(r"%[-+ #0]*\d*(\.\d+)?[eEfFgG]\Z")


def _snake(name: str) -> str:
    return re.sub(r"(?<!^)([A-Z])", r"_\1", name).lower()


def style_from_pandas(spec: Mapping[str, Any]) -> Optional[Style]:
    """The Style of one of pandas' cell style dictionaries (its header style, or what its
    CSS converter makes of a Styler's CSS): font, borders, alignment, fill, number_format."""
    if not spec:
        return None
    kw: Dict[str, Any] = {}
    font = spec.get("font") or {}
    for key, arg in (("bold", "bold"), ("italic", "italic"), ("strike", "strikeout")):
        if font.get(key):
            kw[arg] = True
    if font.get("underline") not in (None, False, "none"):
        kw["underline"] = True
    if font.get("color"):
        kw["font_color"] = font["color"]
    if font.get("size"):
        kw["font_size"] = float(font["size"])
    if font.get("name"):
        kw["font_name"] = str(font["name"])
    borders = spec.get("borders") or {}
    for side in ("top", "right", "bottom", "left"):
        value = borders.get(side)
        if isinstance(value, Mapping):
            line, color = value.get("style"), value.get("color")
        else:
            line, color = value, None
        if line and line != "none":
            kw[side] = _snake(str(line))
            if color:
                kw[side + "_color"] = color
    alignment = spec.get("alignment") or {}
    if alignment.get("horizontal") not in (None, "general"):
        kw["align"] = alignment["horizontal"]
    if alignment.get("vertical"):
        kw["valign"] = alignment["vertical"]
    if alignment.get("wrap_text"):
        kw["wrap"] = True
    fill = spec.get("fill") or {}
    color = fill.get("fgColor") or fill.get("start_color")
    if color:
        kw["bg_color"] = color
    number_format = spec.get("number_format") or {}
    if number_format.get("format_code"):
        kw["num_format"] = number_format["format_code"]
    return Style(**kw)


def _formatter_class():
    """pandas' ExcelFormatter, made to leave the body and a flat index to write_array."""
    from pandas import Index, MultiIndex, PeriodIndex
    from pandas.io.formats.excel import ExcelCell, ExcelFormatter

    class DirectFormatter(ExcelFormatter):
        body: Optional[Tuple[int, int]] = None
        index_values: Optional[Tuple[int, Any]] = None

        def _generate_body(self, coloffset):
            self.body = (self.rowcounter, coloffset)
            return iter(())

        def _format_regular_rows(self):
            # As pandas' own, but the index values are kept for their buffer.
            if self._has_aliases or self.header:
                self.rowcounter += 1
            if self.index:
                if self.index_label and isinstance(self.index_label,
                                                   (list, tuple, np.ndarray, Index)):
                    index_label = self.index_label[0]
                elif self.index_label and isinstance(self.index_label, str):
                    index_label = self.index_label
                else:
                    index_label = self.df.index.names[0]
                if isinstance(self.columns, MultiIndex):
                    self.rowcounter += 1
                if index_label and self.header is not False:
                    yield ExcelCell(self.rowcounter - 1, 0, index_label, self.header_style)
                values = self.df.index
                if isinstance(values, PeriodIndex):
                    values = values.to_timestamp()
                self.index_values = (self.rowcounter, values)
                coloffset = 1
            else:
                coloffset = 0
            yield from self._generate_body(coloffset)

    return DirectFormatter


def _column_array(values: Any) -> Tuple[np.ndarray, str]:
    """A column's (or index's) values as an array write_array reads, and its kind."""
    import pandas as pd
    from pandas.api.types import (is_datetime64_any_dtype, is_extension_array_dtype,
                                  is_timedelta64_dtype)

    dtype = values.dtype
    if is_datetime64_any_dtype(dtype):
        if getattr(dtype, "tz", None) is not None:
            # The formats hold no zone: the wall-clock time in the column's zone.
            values = values.dt.tz_localize(None) if isinstance(values, pd.Series) \
                else values.tz_localize(None)
        array = np.asarray(values, dtype="datetime64[us]").view("i8")
        return array, "datetime"
    if is_timedelta64_dtype(dtype):
        return np.asarray(values, dtype="timedelta64[us]").view("i8"), "timedelta"
    if isinstance(dtype, pd.CategoricalDtype) or is_extension_array_dtype(dtype):
        if isinstance(dtype, pd.CategoricalDtype) and dtype.categories.dtype.kind in "fiub" \
                and not values.isna().any():
            return np.asarray(values), "auto"
        return np.asarray(values, dtype=object), "auto"
    array = np.asarray(values)
    if array.dtype.kind == "f" and array.dtype.itemsize < 4:
        array = array.astype(np.float32)
    elif array.dtype.kind not in "fiubO":
        array = array.astype(object)
    return array, "auto"


def _column(values: Any, options: Dict[str, Any]) -> Tuple[np.ndarray, str, Optional[str]]:
    """The array, kind and float format that write_array and add_column take."""
    array, kind = _column_array(values)
    float_format = options["float_format"]
    if float_format is not None and not _SIMPLE_FLOAT_FORMAT.match(float_format):
        # pandas' own rule for any other format: float(float_format % value).
        if array.dtype.kind == "f" or array.dtype.kind == "O":
            array = np.array([float(float_format % v) if isinstance(v, (float, np.floating))
                              and np.isfinite(v) else v for v in array], dtype=object)
        float_format = None
    return np.ascontiguousarray(array), kind, float_format


class _SheetTarget:
    """Writes a frame's cells into an ordinary sheet's grid."""

    def __init__(self, sheet) -> None:
        self.ref = sheet._sheet
        self.workbook = sheet.workbook

    def reserve(self, columns: int, rows: int) -> None:
        self.ref.reserve(columns, rows)

    def cells(self, cells, startrow, startcol, style_of, options) -> None:
        _kelvane.write_cells(self.ref, cells, startrow, startcol, style_of,
                             options["date_format"], options["datetime_format"], DURATION_FORMAT)

    def column(self, row, col, values, style, options) -> None:
        array, kind, float_format = _column(values, options)
        _kelvane.write_array(self.ref, row, col, array, kind, style, options["na_rep"],
                             options["inf_rep"], float_format, options["date_format"],
                             options["datetime_format"], DURATION_FORMAT)


class _SourceTarget:
    """Keeps a frame's columns for a sheet that reads them while it is saved."""

    def __init__(self, workbook) -> None:
        self.workbook = workbook
        self.source = _kelvane.FrameSource(workbook._book)

    def reserve(self, columns: int, rows: int) -> None:
        pass

    def cells(self, cells, startrow, startcol, style_of, options) -> None:
        self.source.add_cells(cells, startrow, startcol, style_of, options["date_format"],
                              options["datetime_format"], DURATION_FORMAT)

    def column(self, row, col, values, style, options) -> None:
        array, kind, float_format = _column(values, options)
        self.source.add_column(row, col, array, kind, style, options["na_rep"],
                               options["inf_rep"], float_format, options["date_format"],
                               options["datetime_format"], DURATION_FORMAT)


def _lay_out(target, df: Any, startrow: int = 0, startcol: int = 0, *, index: bool = True,
             header: Any = True, na_rep: str = "", float_format: Optional[str] = None,
             columns: Any = None, index_label: Any = None, merge_cells: bool = True,
             inf_rep: str = "inf", date_format: Optional[str] = None,
             datetime_format: Optional[str] = None) -> None:
    """Lays df out as pandas' to_excel does: pandas' formatter makes the header and the
    hierarchical index cells, the body and a flat index go to the target as buffers."""
    import pandas as pd

    if isinstance(df, pd.Series):
        df = df.to_frame()
    if not isinstance(df, pd.DataFrame):
        raise TypeError(f"a frame is a DataFrame or Series, not {type(df).__name__}")
    formatter = _formatter_class()(df, na_rep=na_rep, float_format=float_format, cols=columns,
                                   header=header, index=index, index_label=index_label,
                                   merge_cells=merge_cells, inf_rep=inf_rep)
    nrows, ncols = formatter.df.shape
    if nrows > MAX_ROWS or ncols > MAX_COLS:
        raise ValueError(f"This sheet is too large! Your sheet size is: {nrows}, {ncols} "
                         f"Max sheet size is: {MAX_ROWS}, {MAX_COLS}")
    options = dict(na_rep=na_rep, inf_rep=inf_rep, float_format=float_format,
                   date_format=date_format or DATE_FORMAT,
                   datetime_format=datetime_format or DATETIME_FORMAT)
    workbook = target.workbook
    # Columns first, so that the rows' cells lie side by side.
    levels = formatter.df.index.nlevels if index else 0
    target.reserve(startcol + levels + ncols, 1)

    def style_of(spec):
        return workbook._style_index(style_from_pandas(spec))

    target.cells(formatter.get_formatted_cells(), startrow, startcol, style_of, options)
    if formatter.body is None:
        return
    header_style = style_of(formatter.header_style)
    body_row, coloffset = formatter.body
    target.reserve(startcol + coloffset + ncols, startrow + body_row + nrows)
    if formatter.index_values is not None:
        row, values = formatter.index_values
        target.column(startrow + row, startcol, values, header_style, options)
    frame = formatter.df
    for i in range(ncols):
        target.column(startrow + body_row, startcol + coloffset + i, frame.iloc[:, i], -1,
                      options)


def _panes(sheet, freeze_panes: Optional[Tuple[int, int]]) -> None:
    if freeze_panes is None:
        return
    from pandas.io.excel._util import validate_freeze_panes
    if not validate_freeze_panes(freeze_panes):
        raise ValueError("freeze_panes must be of form (row, column)")
    sheet.freeze_panes(*freeze_panes)


def write_frame(sheet, df: Any, startrow: int = 0, startcol: int = 0, *,
                freeze_panes: Optional[Tuple[int, int]] = None, **kwargs: Any) -> None:
    """Writes df into an ordinary sheet as pandas' DataFrame.to_excel lays it out."""
    _panes(sheet, freeze_panes)
    _lay_out(_SheetTarget(sheet), df, startrow, startcol, **kwargs)


def add_frame_sheet(workbook, name: str, df: Any, startrow: int = 0, startcol: int = 0, *,
                    freeze_panes: Optional[Tuple[int, int]] = None, **kwargs: Any):
    """A sheet that reads df's buffers while it is saved (see Workbook.add_frame_sheet)."""
    from ._workbook import Sheet

    target = _SourceTarget(workbook)
    _lay_out(target, df, startrow, startcol, **kwargs)
    sheet = Sheet(workbook, _kelvane.add_frame_sheet(target.source, str(name)))
    workbook._sheets.append(sheet)
    _panes(sheet, freeze_panes)
    return sheet


def to_excel(df: Any, excel_writer: Any, sheet_name: str = "Sheet1", *, format: Optional[str] = None,
             threads: Optional[int] = None, **kwargs: Any) -> None:
    """Writes a DataFrame, or a dict of sheet name -> DataFrame, to a file or a binary file
    object, as DataFrame.to_excel does, reading each column's buffer in C++.

    Takes to_excel's arguments (na_rep, float_format, columns, header, index, index_label,
    startrow, startcol, merge_cells, inf_rep, freeze_panes) and date_format and
    datetime_format; format ("xlsx", "ods", "xml") follows the file's extension unless
    given (a file object without one gets .xlsx); threads as for Workbook.save.
    """
    from ._workbook import Workbook

    frames = df if isinstance(df, Mapping) else {sheet_name: df}
    book = Workbook()
    for name, frame in frames.items():
        book.add_frame_sheet(str(name), frame, **kwargs)
    if format is None and not isinstance(excel_writer, (str, os.PathLike)):
        format = "xlsx"
    book.save(excel_writer, format, threads=threads)
