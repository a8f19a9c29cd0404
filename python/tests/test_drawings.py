"""Pictures and charts from Python, read back by openpyxl and from the ODS package."""

import io
import os
import zipfile

import pytest

import kelvane

IMAGES = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "support", "images")


def figures(book):
    sheet = book.add_sheet("Report")
    sheet.write_row(0, 0, ["Month", "North", "South"])
    for r, (month, north, south) in enumerate([("Jan", 13, 18), ("Feb", 16, 16),
                                               ("Mar", 19, 14)], 1):
        sheet.write_row(r, 0, [month, north, south])
    return sheet


def test_picture_and_chart_read_back_by_openpyxl(tmp_path):
    openpyxl = pytest.importorskip("openpyxl")
    pytest.importorskip("PIL")
    book = kelvane.Workbook()
    sheet = figures(book)
    assert sheet.insert_image("E2", os.path.join(IMAGES, "logo.png"), x_scale=0.5, y_scale=0.5,
                              description="Logo", url="https://example.org/") == (120, 60)
    with open(os.path.join(IMAGES, "photo.jpg"), "rb") as photo:
        sheet.insert_image(6, 4, photo, move_with_cells=False)
    chart = kelvane.Chart("bar", subtype="stacked", title="Sales", legend="bottom",
                          y_axis={"title": "Units", "num_format": "0.0", "min": 0, "max": 40})
    chart.add_series("B2:B4", categories="A2:A4", name_cell="B1", color="#C03030")
    chart.add_series((1, 2, 3, 2), categories=(1, 0, 3, 0), name="South", sheet=sheet)
    sheet.insert_chart("A8", chart, width=300, height=180, size_with_cells=False)
    book.save(tmp_path / "d.xlsx")
    loaded = openpyxl.load_workbook(tmp_path / "d.xlsx")["Report"]
    assert [image.format for image in loaded._images] == ["jpeg", "png"] or \
        sorted(image.format for image in loaded._images) == ["jpeg", "png"]
    (read,) = loaded._charts
    assert read.tagname == "barChart" and read.grouping == "stacked" and read.barDir == "bar"
    assert [s.val.numRef.f for s in read.series] == ["Report!$B$2:$B$4", "Report!$C$2:$C$4"]
    assert read.series[0].tx.strRef.f == "Report!$B$1"
    assert read.series[1].tx.v == "South"
    assert read.y_axis.scaling.max == 40


def test_ods_package_holds_the_picture_once_and_the_chart_object(tmp_path):
    book = kelvane.Workbook()
    sheet = figures(book)
    with open(os.path.join(IMAGES, "shape.svg"), "rb") as svg:
        data = svg.read()
    sheet.insert_image("E2", data)
    sheet.insert_image("E9", io.BytesIO(data), width=60, height=30)
    chart = kelvane.Chart("pie", data_labels=True)
    chart.add_series("B2:B4", categories="A2:A4")
    sheet.insert_chart(10, 0, chart)
    book.save(tmp_path / "d.ods")
    with zipfile.ZipFile(tmp_path / "d.ods") as package:
        names = package.namelist()
    assert names.count("Pictures/image1.svg") == 1 and "Pictures/image2.svg" not in names
    assert "Object 1/content.xml" in names


def test_bad_drawings_raise_before_the_file_is_written(tmp_path):
    book = kelvane.Workbook()
    sheet = figures(book)
    with pytest.raises(kelvane.Error):
        sheet.insert_image("A1", b"no picture")
    with pytest.raises(ValueError):
        kelvane.Chart("radar")
    chart = kelvane.Chart("column")
    chart.add_series("F2:F4")  # empty cells
    sheet.insert_chart("A8", chart)
    target = tmp_path / "d.xlsx"
    target.write_bytes(b"old")
    with pytest.raises(kelvane.Error, match="all empty"):
        book.save(target)
    assert target.read_bytes() == b"old"
    svg = kelvane.Workbook()
    with open(os.path.join(IMAGES, "shape.svg"), "rb") as file:
        svg.add_sheet("S").insert_image("A1", file)
    with pytest.raises(kelvane.Error, match="SVG"):
        svg.save(tmp_path / "s.xlsx")
