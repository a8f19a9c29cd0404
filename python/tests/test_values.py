"""Python values written into cells and read back by openpyxl and pandas' readers."""

import datetime as dt
import decimal
import math

import numpy as np
import pandas as pd
import pytest

import kelvane

# (value written, value a reader gives back); None: an empty cell.
VALUES = [
    ("text", "text"),
    ("Grüße, 東京 🙂", "Grüße, 東京 🙂"),
    ("a < b & c <B>not bold</B> &amp;", "a < b & c <B>not bold</B> &amp;"),
    (42, 42),
    (-7, -7),
    (2**53 + 1, float(2**53 + 1)),
    (10**30, 1e30),
    (1.5, 1.5),
    (0.1 + 0.2, 0.1 + 0.2),
    (1e-300, 1e-300),
    (True, True),
    (False, False),
    (None, None),
    (float("nan"), None),
    (float("inf"), None),
    (-math.inf, None),
    (decimal.Decimal("12.375"), 12.375),
    (decimal.Decimal("NaN"), None),
    (np.int64(-5), -5),
    (np.uint8(200), 200),
    (np.float32(0.5), 0.5),
    (np.float64(np.nan), None),
    (np.bool_(True), True),
    (dt.datetime(2024, 2, 29, 13, 45, 30), dt.datetime(2024, 2, 29, 13, 45, 30)),
    (dt.datetime(1900, 3, 1), dt.datetime(1900, 3, 1)),
    (dt.date(1999, 12, 31), dt.datetime(1999, 12, 31)),
    (pd.Timestamp("2021-06-01 08:00"), dt.datetime(2021, 6, 1, 8, 0)),
    (np.datetime64("2022-01-02T03:04:05"), dt.datetime(2022, 1, 2, 3, 4, 5)),
    (pd.NaT, None),
    (np.datetime64("NaT"), None),
    (pd.NA, None),
]


def write_values(path):
    book = kelvane.Workbook()
    sheet = book.add_sheet("Values")
    sheet.write_column(0, 0, [v for v, _ in VALUES])
    sheet.write(0, 1, "end")  # keeps trailing empty cells inside the read range
    sheet.write(len(VALUES) - 1, 1, "end")
    book.save(path)


def test_values_read_back_by_openpyxl(tmp_path, read_xlsx):
    path = tmp_path / "values.xlsx"
    write_values(path)
    sheet = read_xlsx(path)["Values"]
    got = [sheet.cell(row=r + 1, column=1).value for r in range(len(VALUES))]
    expected = [e for _, e in VALUES]
    for (written, want), value in zip(VALUES, got):
        if isinstance(want, float):
            assert value == pytest.approx(want, rel=1e-15), written
        else:
            assert value == want and type(value) is type(want), (written, value)


@pytest.mark.parametrize("extension", [".xlsx", ".ods"])
def test_values_read_back_by_pandas(tmp_path, read_frame, extension):
    path = tmp_path / f"values{extension}"
    write_values(path)
    column = read_frame(path)[0].tolist()
    for (written, want), value in zip(VALUES, column):
        if want is None:
            assert pd.isna(value), written
        elif isinstance(want, dt.datetime):
            assert pd.Timestamp(value) == pd.Timestamp(want), written
        elif isinstance(want, (bool, str)):
            assert value == want, written
        else:
            assert float(value) == pytest.approx(float(want), rel=1e-15), written


def test_times_and_durations_are_numbers_with_formats(tmp_path, read_xlsx):
    book = kelvane.Workbook()
    sheet = book.add_sheet()
    sheet.write(0, 0, dt.time(18, 0))
    sheet.write(1, 0, dt.timedelta(days=1, hours=12))
    sheet.write(2, 0, dt.datetime(2020, 1, 1), kelvane.Style(num_format="dd/mm/yyyy"))
    book.save(tmp_path / "t.xlsx")
    cells = read_xlsx(tmp_path / "t.xlsx").active
    assert cells["A1"].value == dt.time(18, 0) and cells["A1"].number_format == "hh:mm:ss"
    assert cells["A2"].number_format == "[h]:mm:ss"
    assert cells["A2"].value == dt.timedelta(days=1, hours=12)
    # A style's own number format wins over the one a date would get.
    assert cells["A3"].number_format == "dd/mm/yyyy"
    assert cells["A3"].value == dt.datetime(2020, 1, 1)


def test_values_read_from_the_model():
    sheet = kelvane.Workbook().add_sheet()
    for i, (value, _) in enumerate(VALUES[:13]):
        sheet[i, 0] = value
    sheet["C2"] = dt.date(2020, 5, 17)
    assert sheet[1, 2] == dt.date(2020, 5, 17)
    assert [sheet[i, 0] for i in range(3)] == ["text", "Grüße, 東京 🙂", VALUES[2][0]]
    assert sheet.value(3, 0) == 42 and sheet.value(10, 0) is True and sheet.value(12, 0) is None
    assert sheet.value(500, 500) is None


@pytest.mark.parametrize("value, type_name", [
    (b"bytes", "bytes"), ({"a": 1}, "dict"), (object(), "object"), (1 + 2j, "complex"),
])
def test_unwritable_values_raise_type_error_naming_the_cell(value, type_name):
    sheet = kelvane.Workbook().add_sheet()
    with pytest.raises(TypeError, match=rf"cell C5\b.*'{type_name}'"):
        sheet.write(4, 2, value)
    with pytest.raises(TypeError, match=r"cell E2\b"):
        sheet.write_row(1, 2, [1, 2, value])
