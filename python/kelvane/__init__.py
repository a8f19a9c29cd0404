"""kelvane: writes spreadsheets (.xlsx, .ods, SpreadsheetML .xml) fast.

    import kelvane
    book = kelvane.Workbook()
    sheet = book.add_sheet("Report")
    sheet.write_row(0, 0, ["Item", "Price"], kelvane.Style(bold=True, border="thin"))
    sheet.write_row(1, 0, ["Tea", 2.5])
    book.save("report.xlsx")

    kelvane.to_excel(df, "frame.xlsx")            # a DataFrame, read from its buffers
    df.to_excel("frame.ods", engine="kelvane")    # pandas' engine, registered on import

Errors of the library raise kelvane.Error; files that cannot be written kelvane.FileError,
which is also an OSError with errno and filename.
"""

from ._kelvane import Error, FileError, effective_save_threads, save_threads, set_save_threads
from ._kelvane import version as __version__
from ._drawing import Chart
from ._style import HEADER_STYLE, Style
from ._workbook import DocumentProperties, Sheet, Workbook
from ._frame import to_excel

__all__ = [
    "Error", "FileError", "Chart", "Style", "HEADER_STYLE", "Workbook", "Sheet", "DocumentProperties",
    "to_excel", "set_save_threads", "save_threads", "effective_save_threads", "__version__",
]

try:
    from ._engine import register_engine as _register_engine
except ImportError:  # pandas is not installed: the package works without it
    pass
else:
    _register_engine()
