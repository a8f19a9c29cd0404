"""kelvane.to_excel and Sheet.write_frame against what pandas' own engines write."""

import datetime as dt
import io

import numpy as np
import pandas as pd
import pytest

import kelvane


def frames():
    rng = np.random.default_rng(7)
    n = 40
    plain = pd.DataFrame({
        "float": rng.normal(size=n),
        "int": rng.integers(-10**12, 10**12, size=n),
        "uint8": rng.integers(0, 255, size=n).astype(np.uint8),
        "bool": rng.integers(0, 2, size=n).astype(bool),
        "text": [f"t{i} <&>" for i in range(n)],
        "when": pd.date_range("2020-01-01 06:30", periods=n, freq="17H"),
        "cat": pd.Categorical(["x", "y", None, "x"] * (n // 4)),
        "nullable": pd.array([1, None, 3, 4] * (n // 4), dtype="Int64"),
        "mixed": [1, "a", None, 2.5] * (n // 4),
    })
    plain.loc[3, "float"] = np.nan
    plain.loc[5, "float"] = np.inf
    plain.loc[6, "text"] = None
    plain.loc[7, "when"] = pd.NaT
    named = plain.iloc[:8, :3].copy()
    named.index = pd.Index([f"r{i}" for i in range(8)], name="rows")
    multi = pd.DataFrame(rng.normal(size=(6, 4)),
                         index=pd.MultiIndex.from_product([["a", "b"], [1, 2, 3]],
                                                          names=["outer", "inner"]),
                         columns=pd.MultiIndex.from_product([["X", "Y"], ["p", "q"]],
                                                            names=["top", "sub"]))
    dated = pd.DataFrame({"v": [1, 2]}, index=pd.DatetimeIndex(["2021-01-01", "2021-06-30"]))
    return {"plain": plain, "named": named, "multi": multi, "dated": dated}


CASES = [
    ("plain", {}),
    ("plain", {"index": False, "na_rep": "NA", "inf_rep": "INF", "float_format": "%.3f"}),
    ("plain", {"columns": ["text", "int"], "header": ["T", "I"], "startrow": 2, "startcol": 1}),
    ("named", {"index_label": "label"}),
    ("multi", {}),
    ("multi", {"merge_cells": False}),
    ("dated", {}),
]


def write_into_a_sheet(frame, path, **arguments):
    book = kelvane.Workbook()
    book.add_sheet("Sheet1").write_frame(frame, **arguments)
    book.save(path)


@pytest.mark.parametrize("extension", [".xlsx", ".ods"])
@pytest.mark.parametrize("name, arguments", CASES)
@pytest.mark.parametrize("write", [kelvane.to_excel, write_into_a_sheet],
                         ids=["frame sheet", "model"])
def test_frames_read_back_as_pandas_engines_write(tmp_path, read_frame, extension, name,
                                                  arguments, write):
    frame = frames()[name]
    ours, theirs = tmp_path / f"ours{extension}", tmp_path / f"theirs{extension}"
    write(frame, ours, **arguments)
    frame.to_excel(theirs, engine="xlsxwriter" if extension == ".xlsx" else "odf", **arguments)
    got, expected = read_frame(ours), read_frame(theirs)
    pd.testing.assert_frame_equal(got, expected)


def test_header_and_index_cells_have_pandas_header_style(tmp_path, read_xlsx):
    kelvane.to_excel(frames()["multi"], tmp_path / "m.xlsx", freeze_panes=(4, 2))
    sheet = read_xlsx(tmp_path / "m.xlsx").active
    for ref in ("C1", "A3", "A4", "B5"):  # a column label, an index name, index values
        cell = sheet[ref]
        assert cell.font.b and cell.border.left.style == "thin", ref
        assert (cell.alignment.horizontal, cell.alignment.vertical) == ("center", "top")
    assert sheet["D4"].font.b is False  # a body cell
    assert sheet.freeze_panes == "C5"
    merged = sorted(str(r) for r in sheet.merged_cells.ranges)
    assert merged == ["A4:A6", "A7:A9", "C1:D1", "E1:F1"]


def test_dict_of_frames_to_file_object_and_formats(read_frame, read_xlsx, tmp_path):
    frame = pd.DataFrame({"d": [dt.date(2020, 1, 2)],
                          "t": pd.to_datetime(["2020-01-02 03:04:05"]).tz_localize("Europe/Paris"),
                          "span": pd.to_timedelta(["1 days 12:00:00"])})
    buffer = io.BytesIO()
    kelvane.to_excel({"First": frame, "Second": frame.iloc[:0]}, buffer,
                     date_format="DD.MM.YYYY", datetime_format="YYYY-MM-DD HH:MM")
    (tmp_path / "b.xlsx").write_bytes(buffer.getvalue())
    book = read_xlsx(tmp_path / "b.xlsx")
    assert book.sheetnames == ["First", "Second"]
    sheet = book["First"]
    assert sheet["B2"].value == dt.datetime(2020, 1, 2) and sheet["B2"].number_format == "DD.MM.YYYY"
    # The wall-clock time in the column's zone.
    assert sheet["C2"].value == dt.datetime(2020, 1, 2, 3, 4, 5)
    assert sheet["C2"].number_format == "YYYY-MM-DD HH:MM"
    assert sheet["D2"].value == pytest.approx(1.5) and sheet["D2"].number_format == "0"


def test_write_frame_beside_other_cells(tmp_path, read_frame):
    book = kelvane.Workbook()
    sheet = book.add_sheet("Report")
    sheet.write(0, 0, "Quarterly figures", kelvane.Style(bold=True, font_size=14))
    sheet.write_frame(pd.Series([1.5, 2.5], name="value"), startrow=2, index=False)
    book.save(tmp_path / "r.ods")
    assert read_frame(tmp_path / "r.ods").iloc[:, 0].tolist()[0] == "Quarterly figures"
    assert read_frame(tmp_path / "r.ods", skiprows=2, header=0)["value"].tolist() == [1.5, 2.5]


def test_frame_errors():
    sheet = kelvane.Workbook().add_sheet()
    with pytest.raises(TypeError, match="DataFrame or Series"):
        sheet.write_frame([[1, 2]])
    with pytest.raises(ValueError, match="freeze_panes"):
        sheet.write_frame(pd.DataFrame({"a": [1]}), freeze_panes=(1,))
    with pytest.raises(NotImplementedError, match="MultiIndex columns and no"):
        sheet.write_frame(frames()["multi"], index=False)
