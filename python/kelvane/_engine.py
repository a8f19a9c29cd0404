"""pandas' ExcelWriter engine "kelvane", for .xlsx, .ods and .xml (SpreadsheetML)."""

from __future__ import annotations

import os
import warnings
from typing import Any, Dict, Optional, Tuple

import pandas as pd
from pandas.io.excel import ExcelWriter
from pandas.io.excel._util import combine_kwargs, register_writer, validate_freeze_panes

from . import _kelvane
from ._frame import DURATION_FORMAT, style_from_pandas
from ._workbook import Workbook

_EXTENSION_FORMATS = {".xlsx": "xlsx", ".ods": "ods", ".xml": "xml"}
# engine_kwargs the engine takes besides the workbook's document properties.
_SAVE_ARGUMENTS = ("format", "threads")
_PROPERTIES = ("author", "last_author", "company", "version", "created")


class KelvaneWriter(ExcelWriter):
    """Writes pandas' formatted cells with kelvane: ``df.to_excel(path, engine="kelvane")``
    or ``pd.ExcelWriter(path, engine="kelvane")``.

    engine_kwargs: ``format`` ("xlsx", "ods", "xml"; by default the path's extension, .xlsx
    for a file object), ``threads`` (deflate workers of the save) and the document
    properties ``author``, ``last_author``, ``company``, ``version``, ``created``.
    """

    _engine = "kelvane"
    _supported_extensions = (".xlsx", ".ods", ".xml")

    def __init__(self, path: Any, engine: Optional[str] = None,
                 date_format: Optional[str] = None, datetime_format: Optional[str] = None,
                 mode: str = "w", storage_options: Any = None,
                 if_sheet_exists: Optional[str] = None,
                 engine_kwargs: Optional[Dict[str, Any]] = None, **kwargs: Any) -> None:
        engine_kwargs = combine_kwargs(engine_kwargs, kwargs)
        if mode == "a":
            raise ValueError("Append mode is not supported with kelvane!")
        super().__init__(path, engine=engine, date_format=date_format,
                         datetime_format=datetime_format, mode=mode,
                         storage_options=storage_options, if_sheet_exists=if_sheet_exists,
                         engine_kwargs=engine_kwargs)
        options = dict(engine_kwargs)
        unknown = set(options) - set(_SAVE_ARGUMENTS) - set(_PROPERTIES)
        if unknown:
            raise TypeError(f"the kelvane engine got unexpected engine_kwargs: "
                            f"{', '.join(sorted(unknown))}")
        self._format = options.pop("format", None) or self._format_of(path)
        self._threads = options.pop("threads", None)
        self._book = Workbook(**options)

    @staticmethod
    def _format_of(path: Any) -> str:
        if isinstance(path, (str, os.PathLike)):
            extension = os.path.splitext(os.fspath(path))[1].lower()
            return _EXTENSION_FORMATS.get(extension, "xlsx")
        return "xlsx"

    @property
    def book(self) -> Workbook:
        """The kelvane.Workbook being written."""
        return self._book

    @book.setter
    def book(self, other: Workbook) -> None:
        # pandas' deprecation, pointing at the caller's line as pandas' own engines do.
        warnings.warn("Setting the `book` attribute is not part of the public API, usage "
                      "can give unexpected or corrupted results and will be removed in a "
                      "future version", FutureWarning, stacklevel=2)
        self._book = other

    @property
    def sheets(self) -> Dict[str, Any]:
        """The sheets by name."""
        return {sheet.name: sheet for sheet in self._book.sheets}

    def _save(self) -> None:
        self._book.save(self._handles.handle, self._format, threads=self._threads)

    def _write_cells(self, cells, sheet_name: Optional[str] = None, startrow: int = 0,
                     startcol: int = 0, freeze_panes: Optional[Tuple[int, int]] = None) -> None:
        sheet_name = self._get_sheet_name(sheet_name)
        sheets = self.sheets
        sheet = sheets[sheet_name] if sheet_name in sheets else self._book.add_sheet(sheet_name)
        if validate_freeze_panes(freeze_panes):
            sheet.freeze_panes(*freeze_panes)
        book = self._book

        def style_of(spec):
            return book._style_index(style_from_pandas(spec))

        _kelvane.write_cells(sheet._sheet, cells, startrow, startcol, style_of,
                             self._date_format, self._datetime_format, DURATION_FORMAT)


def register_engine() -> None:
    """Registers the engine with pandas for .xlsx, .ods and .xml; .xml, which no other
    engine writes, gets it as its default."""
    register_writer(KelvaneWriter)
    try:
        pd.get_option("io.excel.xml.writer")
    except KeyError:
        from pandas._config import config
        with config.config_prefix("io.excel.xml"):
            config.register_option("writer", "kelvane",
                                   "The default Excel writer engine for 'xml' files.",
                                   validator=str)
