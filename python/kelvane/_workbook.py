"""Workbooks and sheets."""

from __future__ import annotations

import datetime as _dt
import os
from typing import Any, Dict, Iterable, List, Optional, Sequence, Tuple, Union

from . import _kelvane
from . import _drawing
from ._style import Style, color_value

_FORMATS = {".xlsx": "xlsx", ".ods": "ods", ".xml": "xml"}
_FORMAT_NAMES = {"xlsx": "xlsx", "ods": "ods", "xml": "xml", "spreadsheetml": "xml",
                 "ods-folder": "ods-folder"}

StyleArg = Optional[Style]


def _cell_position(row: Any, col: Any) -> Tuple[int, int]:
    """(row, col) from two indexes or from an "A1" reference given as row."""
    if isinstance(row, str) and col is None:
        return _parse_reference(row)
    if col is None:
        raise TypeError("give a row and a column, or one reference such as 'B3'")
    return _index(row, "row"), _index(col, "column")


def _index(value: Any, what: str) -> int:
    if isinstance(value, bool) or not hasattr(value, "__index__"):
        raise TypeError(f"{what} {value!r} is not an integer")
    return value.__index__()


def _parse_reference(reference: str) -> Tuple[int, int]:
    text = reference.strip().upper().replace("$", "")
    letters = "".join(c for c in text if c.isalpha())
    digits = text[len(letters):]
    if not letters or not digits.isdigit() or not text.startswith(letters) or int(digits) < 1:
        raise ValueError(f"{reference!r} is no cell reference such as 'B3'")
    column = 0
    for c in letters:
        column = column * 26 + (ord(c) - ord("A") + 1)
    return int(digits) - 1, column - 1


class Sheet:
    """A sheet of a Workbook, made with ``Workbook.add_sheet``.

    Cells are addressed as (row, col), both from 0, or by one reference such as "B3".
    Values are Python values: None, bool, int, float (NaN and infinities leave the cell
    empty), str, datetime, date, time, timedelta, Decimal, numpy scalars and pandas'
    Timestamp and NaT. ``sheet[row, col] = value`` and ``sheet[row, col]`` write and read
    one cell.
    """

    __slots__ = ("_workbook", "_sheet")

    def __init__(self, workbook: "Workbook", sheet: "_kelvane.SheetRef") -> None:
        self._workbook = workbook
        self._sheet = sheet

    def _style(self, style: StyleArg) -> int:
        return self._workbook._style_index(style)

    @property
    def workbook(self) -> "Workbook":
        """The workbook the sheet belongs to."""
        return self._workbook

    @property
    def name(self) -> str:
        """The name on the sheet's tab."""
        return self._sheet.name

    @name.setter
    def name(self, value: str) -> None:
        self._sheet.name = value

    @property
    def nrows(self) -> int:
        """The number of rows the sheet has."""
        return self._sheet.row_count

    @property
    def ncols(self) -> int:
        """The number of columns the sheet has."""
        return self._sheet.column_count

    def write(self, row: Any, col: Any = None, value: Any = None, style: StyleArg = None,
              ) -> None:
        """Writes value into the cell at (row, col), or at a reference: write("B3", 1.5)."""
        if isinstance(row, str):
            if col is not None:
                value, style = col, (value if style is None else style)
            row, col = _parse_reference(row)
        self._sheet.write(_index(row, "row"), _index(col, "column"), value, self._style(style))

    def write_row(self, row: int, col: int, values: Iterable[Any], style: StyleArg = None,
                  ) -> None:
        """Writes values into the cells of row from column col on."""
        self._sheet.write_line(_index(row, "row"), _index(col, "column"), values,
                               self._style(style), True)

    def write_column(self, row: int, col: int, values: Iterable[Any], style: StyleArg = None,
                     ) -> None:
        """Writes values into the cells of column col from row on."""
        self._sheet.write_line(_index(row, "row"), _index(col, "column"), values,
                               self._style(style), False)

    def write_rows(self, row: int, col: int, rows: Iterable[Sequence[Any]],
                   style: StyleArg = None) -> None:
        """Writes each of rows (sequences of values) into the rows from (row, col) on."""
        index = self._style(style)
        for offset, values in enumerate(rows):
            self._sheet.write_line(_index(row, "row") + offset, _index(col, "column"), values,
                                   index, True)

    def write_formula(self, row: int, col: int, formula: str, value: Any = None,
                      style: StyleArg = None) -> None:
        """Writes a formula ("=SUM(A1:A9)"; the "=" may be left out) with an optional cached
        value, which readers that do not compute show."""
        self._sheet.write_formula(_index(row, "row"), _index(col, "column"), str(formula),
                                  value, self._style(style))

    def write_frame(self, df: Any, startrow: int = 0, startcol: int = 0, **kwargs: Any) -> None:
        """Writes a pandas DataFrame (or Series) as DataFrame.to_excel does, reading its
        columns' buffers directly. Takes to_excel's arguments: index, header, na_rep,
        float_format, columns, index_label, merge_cells, inf_rep, freeze_panes,
        date_format, datetime_format."""
        from ._frame import write_frame
        write_frame(self, df, startrow=startrow, startcol=startcol, **kwargs)

    def __setitem__(self, key: Tuple[int, int], value: Any) -> None:
        row, col = key if isinstance(key, tuple) else (key, None)
        self.write(*_cell_position(row, col), value)

    def __getitem__(self, key: Tuple[int, int]) -> Any:
        row, col = key if isinstance(key, tuple) else (key, None)
        return self.value(*_cell_position(row, col))

    def value(self, row: int, col: int) -> Any:
        """The value of a cell as written: int or float, bool, str, datetime or date; None
        for an empty cell or one outside the sheet. Times and durations read as numbers of
        days."""
        return self._sheet.value(_index(row, "row"), _index(col, "column"))

    def formula(self, row: int, col: int) -> Optional[str]:
        """The formula of a cell, or None."""
        return self._sheet.formula(_index(row, "row"), _index(col, "column"))

    def merge(self, first_row: int, first_col: int, last_row: int, last_col: int,
              value: Any = None, style: StyleArg = None) -> None:
        """Merges the cells from (first_row, first_col) to (last_row, last_col), both
        included; value and style, when given, go into the first cell."""
        self._sheet.merge(_index(first_row, "first_row"), _index(first_col, "first_col"),
                          _index(last_row, "last_row"), _index(last_col, "last_col"))
        if value is not None or style is not None:
            self.write(min(first_row, last_row), min(first_col, last_col), value, style)

    @property
    def merged_ranges(self) -> List[Tuple[int, int, int, int]]:
        """The merged ranges as (first_row, first_col, last_row, last_col)."""
        return list(self._sheet.merged_ranges)

    def comment(self, row: int, col: int, text: str, author: str = "",
                visible: bool = False) -> None:
        """Gives a cell a comment; visible shows it always, not only under the pointer."""
        self._sheet.set_comment(_index(row, "row"), _index(col, "column"), str(text),
                                str(author), bool(visible))

    def link(self, row: int, col: int, url: str, text: Any = None, tip: str = "",
             style: StyleArg = None) -> None:
        """Makes a cell a hyperlink to url, showing text (the url when None)."""
        self.write(row, col, url if text is None else text, style)
        self._sheet.set_link(_index(row, "row"), _index(col, "column"), str(url), str(tip))

    def set_column(self, first_col: int, last_col: Optional[int] = None,
                   width: Optional[float] = None, hidden: Optional[bool] = None,
                   style: StyleArg = None) -> None:
        """Sets the width (points), visibility or style of columns first_col..last_col."""
        last = first_col if last_col is None else last_col
        index = None if style is None else self._style(style)
        for col in range(_index(first_col, "first_col"), _index(last, "last_col") + 1):
            self._sheet.set_column(col, width, hidden, index)

    def set_row(self, row: int, height: Optional[float] = None, hidden: Optional[bool] = None,
                style: StyleArg = None, page_break: Optional[bool] = None) -> None:
        """Sets the height (points), visibility, style or page break before a row."""
        index = None if style is None else self._style(style)
        self._sheet.set_row(_index(row, "row"), height, hidden, index, page_break)

    def column_width(self, col: int) -> float:
        """The width of a column in points (0 outside the sheet)."""
        return self._sheet.column_width(col)

    def row_height(self, row: int) -> float:
        """The height of a row in points (0 outside the sheet)."""
        return self._sheet.row_height(row)

    def page_setup(self, *, landscape: Optional[bool] = None, paper_size: Optional[int] = None,
                   margins: Optional[Tuple[int, int, int, int]] = None,
                   header: Optional[str] = None, footer: Optional[str] = None,
                   header_margin: Optional[int] = None, footer_margin: Optional[int] = None,
                   center_horizontally: Optional[bool] = None,
                   center_vertically: Optional[bool] = None,
                   first_page_number: Optional[int] = None, scale: Optional[int] = None,
                   fit_to: Optional[Tuple[int, int]] = None,
                   print_grid_lines: Optional[bool] = None,
                   print_headings: Optional[bool] = None) -> None:
        """Sets the page set-up: orientation, paper size (9 is A4), margins in millimetres
        as (left, top, right, bottom), header and footer texts with their margins, centring,
        the first page number, the print scale in percent or a fit to (pages wide, pages
        tall; 0 for as many as needed), and whether grid lines and headings are printed.
        Arguments left out keep their values."""
        s = self._sheet
        if scale is not None:
            s.print_scale = scale
        if fit_to is not None:
            s.fit_to_pages(*fit_to)
        if print_grid_lines is not None:
            s.print_grid_lines = bool(print_grid_lines)
        if print_headings is not None:
            s.print_headings = bool(print_headings)
        if landscape is not None:
            s.portrait = not landscape
        if paper_size is not None:
            s.paper_size = paper_size
        if margins is not None:
            s.margin_left, s.margin_top, s.margin_right, s.margin_bottom = margins
        for name, value in (("header", header), ("footer", footer),
                            ("header_margin", header_margin), ("footer_margin", footer_margin),
                            ("center_horizontally", center_horizontally),
                            ("center_vertically", center_vertically),
                            ("first_page_number", first_page_number)):
            if value is not None:
                setattr(s, name, value)

    @property
    def tab_color(self) -> Optional[int]:
        """The tab's colour as 0xRRGGBB, or None; set it like a Style's colours."""
        color = self._sheet.tab_color
        if color is None:
            return None
        return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF)

    @tab_color.setter
    def tab_color(self, value: Any) -> None:
        self._sheet.tab_color = color_value(value, "tab_color")

    @property
    def protected(self) -> bool:
        """Whether the sheet is protected (locked cells cannot be changed)."""
        return self._sheet.protected

    @protected.setter
    def protected(self, value: bool) -> None:
        self._sheet.protected = bool(value)

    @property
    def right_to_left(self) -> bool:
        """Whether the sheet runs from right to left."""
        return self._sheet.right_to_left

    @right_to_left.setter
    def right_to_left(self, value: bool) -> None:
        self._sheet.right_to_left = bool(value)

    @property
    def selected(self) -> bool:
        """Whether the sheet is the one shown when the file is opened."""
        return self._sheet.selected

    @selected.setter
    def selected(self, value: bool) -> None:
        self._sheet.selected = bool(value)

    def freeze_panes(self, row: int, col: int = 0) -> None:
        """Freezes the rows above row and the columns left of col, so that they stay in
        view while the rest scrolls; freeze_panes(0, 0) removes the panes."""
        self._sheet.freeze_panes(_index(row, "row"), _index(col, "column"))

    @property
    def frozen(self) -> Tuple[int, int]:
        """The (row, col) the panes are frozen at; (0, 0) when they are not."""
        return tuple(self._sheet.frozen)

    def split_panes(self, x: float, y: float) -> None:
        """Splits the window x points from its left and y points from its top edge (0: that
        axis is not split); split_panes(0, 0) removes the panes."""
        self._sheet.split_panes(float(x), float(y))

    def view(self, *, zoom: Optional[int] = None, grid_lines: Optional[bool] = None,
             headings: Optional[bool] = None, formulas: Optional[bool] = None) -> None:
        """Sets how the sheet shows: zoom in percent, grid lines, row and column headings,
        formulas instead of their values. Arguments left out keep their values."""
        s = self._sheet
        for name, value in (("zoom", zoom), ("show_grid_lines", grid_lines),
                            ("show_headings", headings), ("show_formulas", formulas)):
            if value is not None:
                setattr(s, name, value)

    def print_area(self, first_row: int, first_col: int, last_row: int, last_col: int,
                   ) -> None:
        """Prints only the cells from (first_row, first_col) to (last_row, last_col)."""
        self._sheet.print_area(first_row, first_col, last_row, last_col)

    def print_titles(self, rows: Optional[Tuple[int, int]] = None,
                     cols: Optional[Tuple[int, int]] = None) -> None:
        """Repeats rows (first, last) and columns (first, last) on every printed page."""
        self._sheet.print_titles(rows, cols)

    _VISIBILITY = ("visible", "hidden", "very_hidden")

    @property
    def visibility(self) -> str:
        """"visible", "hidden" or "very_hidden" (shown again only by a program)."""
        return self._VISIBILITY[self._sheet.visibility]

    @visibility.setter
    def visibility(self, value: str) -> None:
        if value not in self._VISIBILITY:
            raise ValueError(f"visibility {value!r} is not one of {', '.join(self._VISIBILITY)}")
        self._sheet.visibility = self._VISIBILITY.index(value)

    def set_active_cell(self, row: int, col: int) -> None:
        """Chooses the cell that is active when the file is opened."""
        self._sheet.active_row = _index(row, "row")
        self._sheet.active_column = _index(col, "column")

    def insert_image(self, row: Any, col: Any = None, image: Any = None, *,
                     x_offset: float = 0, y_offset: float = 0, x_scale: float = 1,
                     y_scale: float = 1, width: Optional[float] = None,
                     height: Optional[float] = None, move_with_cells: bool = True,
                     size_with_cells: bool = True, description: str = "", url: str = "",
                     name: str = "") -> Tuple[int, int]:
        """Places a PNG, JPEG or GIF picture (SVG in ODS only), given as a path, bytes or a
        binary file, at a cell ("B3" or row, col) with offsets in points, at its own size
        (its pixels at its resolution) times the scale, or at width x height points.
        Returns its size in pixels; raises kelvane.Error for what is no picture."""
        if isinstance(row, str) and image is None:
            image, col = col, None
        if image is None:
            raise TypeError("give the cell and the picture")
        r, c = _cell_position(row, col)
        size = None if width is None and height is None else (width, height)
        if size is not None and (width is None or height is None):
            raise ValueError("give both width and height, or neither")
        return self._sheet.insert_image(
            _drawing.image_bytes(image), r, c, x_offset, y_offset, (x_scale, y_scale), size,
            _drawing.anchor_mode(move_with_cells, size_with_cells), name, description, url)

    def insert_chart(self, row: Any, col: Any = None, chart: Any = None, *,
                     x_offset: float = 0, y_offset: float = 0, width: float = 360,
                     height: float = 216, move_with_cells: bool = True,
                     size_with_cells: bool = True, description: str = "",
                     name: str = "") -> None:
        """Places a kelvane.Chart at a cell ("E2" or row, col), width x height points."""
        if isinstance(row, str) and chart is None:
            chart, col = col, None
        if not isinstance(chart, _drawing.Chart):
            raise TypeError("give a kelvane.Chart")
        r, c = _cell_position(row, col)
        (type_, grouping, title, legend, labels, markers, lines, x_axis, y_axis,
         series) = chart._arguments()
        self._sheet.insert_chart(type_, grouping, r, c, x_offset, y_offset, width, height,
                                 _drawing.anchor_mode(move_with_cells, size_with_cells), name,
                                 description, title, legend, labels, markers, lines, x_axis,
                                 y_axis, series)

    def _index(self) -> int:
        for i, sheet in enumerate(self._workbook._sheets):
            if sheet is self:
                return i
        raise ValueError("the sheet is not in its workbook")

    def __repr__(self) -> str:
        return f"<kelvane.Sheet {self.name!r} {self.nrows}x{self.ncols}>"


class DocumentProperties:
    """The workbook's document properties: author, last_author, company, version and
    created (a datetime)."""

    __slots__ = ("_book",)

    def __init__(self, book: "_kelvane.Book") -> None:
        self._book = book

    def __getattr__(self, name: str) -> Any:
        if name == "created":
            return _from_serial(self._book.created)
        if name in ("author", "last_author", "company", "version"):
            return getattr(self._book, name)
        raise AttributeError(name)

    def __setattr__(self, name: str, value: Any) -> None:
        if name == "_book":
            object.__setattr__(self, name, value)
        elif name == "created":
            self._book.created = _to_serial(value)
        elif name in ("author", "last_author", "company", "version"):
            setattr(self._book, name, str(value))
        else:
            raise AttributeError(f"no document property {name!r}")


_EPOCH = _dt.datetime(1899, 12, 30)


def _to_serial(value: Any) -> float:
    if isinstance(value, _dt.datetime):
        value = value.replace(tzinfo=None)
    elif isinstance(value, _dt.date):
        value = _dt.datetime(value.year, value.month, value.day)
    else:
        raise TypeError(f"created {value!r} is not a datetime")
    return (value - _EPOCH) / _dt.timedelta(days=1)


def _from_serial(value: float) -> _dt.datetime:
    return _EPOCH + _dt.timedelta(days=value)


class Workbook:
    """A workbook: sheets, styles and document properties, saved as .xlsx, .ods or .xml.

    >>> book = kelvane.Workbook()
    >>> sheet = book.add_sheet("Report")
    >>> sheet.write(0, 0, "Total", kelvane.Style(bold=True))
    >>> book.save("report.xlsx")
    """

    def __init__(self, **properties: Any) -> None:
        """Keyword arguments set document properties (author=..., company=...)."""
        self._book = _kelvane.Book()
        self._styles: Dict[Style, int] = {}
        self._sheets: List[Sheet] = []
        self.properties = DocumentProperties(self._book)
        for name, value in properties.items():
            setattr(self.properties, name, value)

    def _style_index(self, style: StyleArg) -> int:
        if style is None:
            return -1
        index = self._styles.get(style)
        if index is None:
            if not isinstance(style, Style):
                raise TypeError(f"style {style!r} is not a kelvane.Style")
            index = self._book.add_style(**style._arguments)
            self._styles[style] = index
        return index

    def add_sheet(self, name: Optional[str] = None) -> Sheet:
        """Appends an empty sheet named name ("Sheet1", "Sheet2", ... when None)."""
        if name is None:
            name = f"Sheet{len(self._sheets) + 1}"
        sheet = Sheet(self, self._book.add_sheet(str(name)))
        self._sheets.append(sheet)
        return sheet

    def add_streamed_sheet(self, name: Optional[str], rows: Iterable[Sequence[Any]], *,
                           nrows: Optional[int] = None, ncols: Optional[int] = None,
                           style: StyleArg = None,
                           column_styles: Optional[Sequence[StyleArg]] = None) -> Sheet:
        """Appends a sheet whose rows come from an iterable while the workbook is saved, in
        the memory of one row whatever their number. nrows is needed when rows has no
        len(); ncols defaults to the length of the first row. Each row is a sequence of at
        most ncols values. An iterator is read once: a workbook with one can be saved once.
        Column widths, merged ranges and the sheet's other settings are set as on any
        sheet; its cells cannot be written or read."""
        if name is None:
            name = f"Sheet{len(self._sheets) + 1}"
        styles = [self._style_index(s) for s in (column_styles or ())]
        ref = _kelvane.add_streamed_sheet(self._book, str(name), rows, nrows, ncols,
                                          self._style_index(style), styles)
        sheet = Sheet(self, ref)
        self._sheets.append(sheet)
        return sheet

    def add_frame_sheet(self, name: Optional[str], df: Any, startrow: int = 0,
                        startcol: int = 0, **kwargs: Any) -> Sheet:
        """Appends a sheet holding a pandas DataFrame (or Series) as DataFrame.to_excel lays
        it out, whose cells are read from the frame's column buffers while the workbook is
        saved: the frame is not copied into the workbook, so the save needs little memory
        beyond the frame's. The frame must not change until the workbook is saved. Takes
        to_excel's arguments, as Sheet.write_frame does; the sheet's cells cannot be
        written or read, its other settings are set as on any sheet."""
        from ._frame import add_frame_sheet
        if name is None:
            name = f"Sheet{len(self._sheets) + 1}"
        return add_frame_sheet(self, name, df, startrow, startcol, **kwargs)

    def define_name(self, name: str, formula: str, sheet: Optional[Union[Sheet, str]] = None,
                    hidden: bool = False) -> None:
        """Defines a name for a range, a constant or a formula ("=Data!$A$2:$A$9", "=0.19"),
        for the whole workbook or for one sheet; formulas use it as it is ("=Price*Rate").
        A name that is no name in every format raises kelvane.Error."""
        scope = -1
        if sheet is not None:
            target = self[sheet] if isinstance(sheet, str) else sheet
            scope = self._sheets.index(target)
        self._book.define_name(str(name), str(formula), scope, bool(hidden))

    @property
    def sheets(self) -> List[Sheet]:
        """The sheets, in order."""
        return list(self._sheets)

    def __getitem__(self, name: Union[str, int]) -> Sheet:
        if isinstance(name, int):
            return self._sheets[name]
        for sheet in self._sheets:
            if sheet.name == name:
                return sheet
        raise KeyError(name)

    def save(self, target: Union[str, os.PathLike, Any], format: Optional[str] = None, *,
             threads: Optional[int] = None, sheets: Optional[Sequence[Union[int, str]]] = None,
             sheet_names: Optional[Sequence[str]] = None, password: Optional[str] = None,
             ) -> None:
        """Saves the workbook to a path or a binary file object.

        format is "xlsx", "ods" (the package), "xml" (SpreadsheetML 2003) or "ods-folder";
        by default it follows the path's extension. threads sets the deflate worker threads
        of this save (None: automatic, 0: none). sheets chooses the sheets saved (indexes
        or names), sheet_names the names they are saved under. password encrypts an
        .xlsx or .ods package (it must be given to open the file; SpreadsheetML and
        folders refuse one). The
        GIL is released while the file is written; a failed save leaves no partial file.
        """
        path: Optional[str] = None
        if isinstance(target, (str, os.PathLike)):
            path = os.fspath(target)
            if isinstance(path, bytes):
                path = os.fsdecode(path)
        elif not hasattr(target, "write"):
            raise TypeError(f"save() needs a path or a binary file object, not "
                            f"{type(target).__name__}")
        chosen = self._format(path, format)
        indexes = self._sheet_indexes(sheets)
        names = [str(n) for n in (sheet_names or ())]
        secret = "" if password is None else str(password)
        if password is not None and not secret:
            raise ValueError("an empty password protects nothing")
        if path is not None:
            _kelvane.save(self._book, path, chosen, indexes, names, threads, secret)
        else:
            target.write(_kelvane.save_bytes(self._book, chosen, indexes, names, threads,
                                             secret))

    def to_bytes(self, format: str = "xlsx", *, threads: Optional[int] = None) -> bytes:
        """The saved file's bytes."""
        return _kelvane.save_bytes(self._book, self._format(None, format), [], [], threads)

    @staticmethod
    def _format(path: Optional[str], format: Optional[str]) -> str:
        if format is not None:
            key = format.lower().lstrip(".")
            if key not in _FORMAT_NAMES:
                raise ValueError(f"unknown format {format!r}: use 'xlsx', 'ods' or 'xml'")
            return _FORMAT_NAMES[key]
        if path is None:
            raise ValueError("give format= when saving to a file object")
        extension = os.path.splitext(path)[1].lower()
        if extension not in _FORMATS:
            raise ValueError(f"cannot tell the format from {path!r}: use a name ending in "
                             ".xlsx, .ods or .xml, or give format=")
        return _FORMATS[extension]

    def _sheet_indexes(self, sheets: Optional[Sequence[Union[int, str]]]) -> List[int]:
        if sheets is None:
            return []
        indexes = []
        for sheet in sheets:
            if isinstance(sheet, str):
                found = [i for i, s in enumerate(self._sheets) if s.name == sheet]
                if not found:
                    raise KeyError(f"no sheet named {sheet!r}")
                indexes.append(found[0])
            else:
                index = _index(sheet, "sheet")
                if not 0 <= index < len(self._sheets):
                    raise IndexError(f"no sheet {index}")
                indexes.append(index)
        if not indexes:
            raise ValueError("sheets= chooses no sheet")
        return indexes

    def __repr__(self) -> str:
        return f"<kelvane.Workbook {[s.name for s in self._sheets]}>"
