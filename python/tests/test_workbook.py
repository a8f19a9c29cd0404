"""Workbooks: styles, sheet features, saving to paths and file objects, errors."""

import errno
import io
import os
import zipfile
from pathlib import Path

import pandas as pd
import pytest

import kelvane


def test_styles_read_back_by_openpyxl(tmp_path, read_xlsx):
    book = kelvane.Workbook()
    sheet = book.add_sheet("Styled")
    title = kelvane.Style(bold=True, italic=True, font_size=14, font_name="Arial",
                          font_color="#C00000", bg_color=(255, 255, 0), border="thin",
                          bottom="double", border_color="blue", align="center",
                          valign="top", wrap=True)
    money = kelvane.Style(num_format="#,##0.00", locked=False, align="right")
    sheet.write(0, 0, "Title", title)
    sheet.write(1, 0, 1234.5, money)
    sheet.write(2, 0, 99.25, kelvane.Style(num_format="#,##0.00", locked=False, align="right"))
    book.save(tmp_path / "s.xlsx")
    cells = read_xlsx(tmp_path / "s.xlsx")["Styled"]
    a1 = cells["A1"]
    assert a1.font.b and a1.font.i and a1.font.sz == 14 and a1.font.name == "Arial"
    assert a1.font.color.rgb.endswith("C00000")
    assert a1.fill.fgColor.rgb.endswith("FFFF00") and a1.fill.fill_type == "solid"
    assert (a1.border.left.style, a1.border.bottom.style) == ("thin", "double")
    assert a1.border.top.color.rgb.endswith("0000FF")
    assert (a1.alignment.horizontal, a1.alignment.vertical, a1.alignment.wrap_text) == \
        ("center", "top", True)
    assert cells["A2"].number_format == "#,##0.00" and cells["A2"].protection.locked is False
    # An equal style is the same style: one entry in the table.
    assert cells["A3"].style_id == cells["A2"].style_id


def test_styles_are_values():
    a = kelvane.Style(bold=True, border="thin")
    assert a == kelvane.Style(border="thin", bold=True) and hash(a) == hash(a.replace())
    assert a.replace(bold=None) == kelvane.Style(border="thin")
    assert a.bold is True and a.italic is None
    with pytest.raises(AttributeError):
        a.bold = False
    for arguments, message in [({"bolt": True}, "bolt"), ({"border": "wavy"}, "wavy"),
                               ({"font_color": "#12345"}, "no colour"),
                               ({"align": "middle"}, "middle")]:
        with pytest.raises((TypeError, ValueError), match=message):
            kelvane.Style(**arguments)


def test_sheet_features_read_back_by_openpyxl(tmp_path, read_xlsx):
    book = kelvane.Workbook(author="Ada", company="Engines Ltd")
    sheet = book.add_sheet("Layout")
    sheet.merge(0, 0, 1, 2, "Merged", kelvane.Style(bold=True))
    sheet.write_formula(2, 0, "SUM(B4:B5)", 7)
    sheet.write_column(3, 1, [3, 4])
    sheet.comment(3, 1, "three", author="Ada")
    sheet.link(5, 0, "https://example.org/", "example", tip="go")
    sheet.set_column(1, 2, width=80)
    sheet.set_column(4, hidden=True)
    sheet.set_row(3, height=30)
    sheet.set_row(4, hidden=True)
    sheet.tab_color = "green"
    sheet.freeze_panes(1, 2)
    sheet.page_setup(landscape=True, margins=(10, 15, 10, 15), header="Page &P", fit_to=(1, 0),
                     print_grid_lines=True)
    sheet.view(zoom=150, grid_lines=False)
    sheet.print_area(0, 0, 5, 2)
    sheet.print_titles(rows=(0, 1))
    book.add_sheet("Hidden").visibility = "hidden"
    book.define_name("Rate", "0.19")
    book.define_name("Local", "=Layout!$B$4:$B$5", sheet="Layout")
    book.save(tmp_path / "f.xlsx")
    cells = read_xlsx(tmp_path / "f.xlsx")["Layout"]
    assert [str(r) for r in cells.merged_cells.ranges] == ["A1:C2"]
    assert cells["A1"].value == "Merged" and cells["A1"].font.b
    assert cells["A3"].value == "=SUM(B4:B5)"
    assert cells["B4"].comment.text.startswith("three")
    assert cells["A6"].hyperlink.target == "https://example.org/"
    assert cells["A6"].value == "example"
    assert cells.column_dimensions["B"].width > cells.column_dimensions["A"].width
    assert cells.column_dimensions["E"].hidden
    assert cells.row_dimensions[4].height == 30 and cells.row_dimensions[5].hidden
    assert cells.sheet_properties.tabColor.rgb.endswith("008000")
    assert cells.page_setup.orientation == "landscape"
    assert cells.freeze_panes == "C2" and sheet.frozen == (1, 2)
    assert cells.sheet_view.zoomScale == 150 and cells.sheet_view.showGridLines is False
    assert cells.page_setup.fitToWidth == 1 and cells.print_options.gridLines
    assert cells.print_area == ["$A$1:$C$6"] and cells.print_title_rows == "$1:$2"
    workbook = read_xlsx(tmp_path / "f.xlsx")
    assert workbook["Hidden"].sheet_state == "hidden" and book["Hidden"].visibility == "hidden"
    assert workbook.defined_names["Rate"].attr_text == "0.19"
    with pytest.raises(kelvane.Error, match="A1"):
        book.define_name("A1", "=1")
    with pytest.raises(ValueError, match="visibility"):
        sheet.visibility = "gone"
    assert sheet.merged_ranges == [(0, 0, 1, 2)] and sheet.formula(2, 0) == "=SUM(B4:B5)"
    # The cached value shows in readers that do not compute.
    values = pd.read_excel(tmp_path / "f.xlsx", header=None)
    assert values.iloc[2, 0] == 7


def test_merge_errors():
    sheet = kelvane.Workbook().add_sheet()
    sheet.merge(0, 0, 1, 1)
    with pytest.raises(ValueError, match="shares a cell"):
        sheet.merge(1, 1, 2, 2)
    with pytest.raises(ValueError, match="single cell"):
        sheet.merge(5, 5, 5, 5)
    with pytest.raises(ValueError, match="row -1"):
        sheet.merge(-1, 0, 1, 1)


@pytest.mark.parametrize("name, format, member", [
    ("a.xlsx", None, "xl/workbook.xml"), ("a.ods", None, "content.xml"),
    ("a.bin", "ods", "content.xml"), ("a.bin", "xlsx", "xl/workbook.xml"),
])
def test_save_to_paths_and_file_objects(tmp_path, name, format, member):
    book = kelvane.Workbook()
    book.add_sheet("One").write(0, 0, "x")
    book.save(tmp_path / name, format, threads=0)
    buffer = io.BytesIO()
    book.save(buffer, format or os.path.splitext(name)[1], threads=2)
    with zipfile.ZipFile(tmp_path / name) as package:
        assert member in package.namelist()
    assert buffer.getvalue() == (tmp_path / name).read_bytes()


def test_spreadsheetml_and_sheet_choice(tmp_path):
    book = kelvane.Workbook()
    book.add_sheet("One").write(0, 0, "first")
    book.add_sheet("Two").write(0, 0, "second")
    book.save(tmp_path / "a.xml", sheets=["Two"], sheet_names=["Renamed"])
    text = (tmp_path / "a.xml").read_text(encoding="utf-8")
    assert 'ss:Name="Renamed"' in text and "second" in text and "first" not in text
    assert book.to_bytes("xml").startswith(b"<?xml")


def test_save_errors(tmp_path):
    book = kelvane.Workbook()
    with pytest.raises(ValueError, match="no sheet"):
        book.save(tmp_path / "empty.xlsx")
    book.add_sheet()
    missing = str(tmp_path / "no" / "such" / "folder.xlsx")
    with pytest.raises(kelvane.FileError) as raised:
        book.save(missing)
    assert isinstance(raised.value, OSError) and isinstance(raised.value, kelvane.Error)
    assert raised.value.errno == errno.ENOENT and raised.value.filename == missing
    with pytest.raises(ValueError, match="cannot tell the format"):
        book.save(tmp_path / "a.csv")
    with pytest.raises(ValueError, match="format="):
        book.save(io.BytesIO())
    with pytest.raises(TypeError, match="binary file object"):
        book.save(42)
    assert not any(tmp_path.iterdir())
    locked = tmp_path / "locked"
    locked.mkdir(mode=0o500)
    if not os.access(locked, os.W_OK):  # root may write anywhere
        with pytest.raises(kelvane.FileError) as raised:
            book.save(locked / "a.ods")
        assert raised.value.errno == errno.EACCES


def test_streamed_sheet_from_a_generator(tmp_path, read_frame):
    book = kelvane.Workbook()
    rows = ((i, f"row {i}", i * 0.5) for i in range(20000))
    sheet = book.add_streamed_sheet("Stream", rows, nrows=20000,
                                    column_styles=[None, kelvane.Style(bold=True)])
    sheet.set_column(1, width=90)
    book.save(tmp_path / "s.xlsx")
    frame = read_frame(tmp_path / "s.xlsx")
    assert frame.shape == (20000, 3)
    assert frame.iloc[19999].tolist() == [19999, "row 19999", 9999.5]
    # An iterator is read once.
    with pytest.raises(kelvane.Error, match="row 1"):
        book.save(tmp_path / "again.xlsx")
    assert not (tmp_path / "again.xlsx").exists()


def test_streamed_sheet_from_a_list_saves_twice(tmp_path, read_frame):
    book = kelvane.Workbook()
    book.add_streamed_sheet("List", [["a", 1], ["b"], []])
    for extension in (".xlsx", ".ods"):
        book.save(tmp_path / f"l{extension}")
        frame = read_frame(tmp_path / f"l{extension}")
        assert frame.iloc[:2, 0].tolist() == ["a", "b"] and frame.iloc[0, 1] == 1


def test_streamed_sheet_errors_reach_the_caller(tmp_path):
    def failing():
        yield [1]
        raise KeyError("the source broke")

    book = kelvane.Workbook()
    book.add_streamed_sheet("Bad", failing(), nrows=5)
    with pytest.raises(KeyError, match="the source broke"):
        book.save(tmp_path / "bad.xlsx")
    short = kelvane.Workbook()
    short.add_streamed_sheet("Short", iter([[1], [2]]), nrows=3)
    with pytest.raises(ValueError, match="ended after 2 of the 3"):
        short.save(tmp_path / "short.ods")
    wide = kelvane.Workbook()
    wide.add_streamed_sheet("Wide", [[1, 2], [1, 2, 3]])
    with pytest.raises(ValueError, match="row 2 .* 3 values, the sheet 2 columns"):
        wide.save(tmp_path / "wide.xml")
    with pytest.raises(TypeError, match="nrows="):
        kelvane.Workbook().add_streamed_sheet("NoLength", iter([[1]]))
    assert not any(tmp_path.iterdir())


def test_the_workbook_refuses_changes_while_it_is_saved(tmp_path):
    book = kelvane.Workbook()
    other = book.add_sheet("Other")

    def rows():
        yield [1]  # taken when the sheet is added
        # Runs inside the save, which has released the GIL: another thread could do this.
        other.write(0, 0, "changed")
        yield [2]

    streamed = book.add_streamed_sheet("Rows", rows(), nrows=2)
    with pytest.raises(RuntimeError, match="being saved"):
        book.save(tmp_path / "a.xlsx")
    with pytest.raises(TypeError, match="streamed sheet"):
        streamed.value(0, 0)
    # Once the save has ended, changes are taken again.
    other.write(0, 0, "after")
    assert other[0, 0] == "after"


def test_the_type_stubs_name_the_public_api():
    import ast
    import inspect

    stub = ast.parse((Path(kelvane.__file__).parent / "__init__.pyi").read_text())
    names = {node.name for node in stub.body if isinstance(node, (ast.ClassDef, ast.FunctionDef))}
    names |= {t.id for node in stub.body if isinstance(node, (ast.AnnAssign, ast.Assign))
              for t in ([node.target] if isinstance(node, ast.AnnAssign) else node.targets)
              if isinstance(t, ast.Name)}
    assert set(kelvane.__all__) - names == set()
    for cls in (kelvane.Workbook, kelvane.Sheet, kelvane.Style):
        stubbed = next(n for n in stub.body if isinstance(n, ast.ClassDef) and n.name == cls.__name__)
        members = {n.name for n in stubbed.body if isinstance(n, ast.FunctionDef)} | \
            {n.target.id for n in stubbed.body if isinstance(n, ast.AnnAssign)}
        public = {name for name, _ in inspect.getmembers(cls) if not name.startswith("_")}
        assert public - members == set(), cls.__name__
        for name, member in inspect.getmembers(cls):
            if not name.startswith("_") and callable(member):
                assert member.__doc__, f"{cls.__name__}.{name} has no docstring"


def test_password_encrypts_the_packages(tmp_path, read_xlsx):
    msoffcrypto = pytest.importorskip("msoffcrypto")
    book = kelvane.Workbook()
    book.add_sheet("Secret").write(0, 0, "hidden value")
    book.save(tmp_path / "s.xlsx", password="pa55 wörd")
    raw = (tmp_path / "s.xlsx").read_bytes()
    assert raw.startswith(bytes.fromhex("D0CF11E0A1B11AE1")) and b"hidden value" not in raw
    office = msoffcrypto.OfficeFile(io.BytesIO(raw))
    office.load_key(password="pa55 wörd")
    plain = io.BytesIO()
    office.decrypt(plain)
    (tmp_path / "plain.xlsx").write_bytes(plain.getvalue())
    assert read_xlsx(tmp_path / "plain.xlsx")["Secret"]["A1"].value == "hidden value"
    book.save(tmp_path / "s.ods", password="pa55 wörd")
    with zipfile.ZipFile(tmp_path / "s.ods") as package:
        assert b"manifest:encryption-data" in package.read("META-INF/manifest.xml")
        assert b"hidden value" not in package.read("content.xml")
    for target, format in ((tmp_path / "s.xml", None), (tmp_path / "folder", "ods-folder")):
        with pytest.raises(ValueError, match=".xlsx and .ods packages only"):
            book.save(target, format, password="x")
    with pytest.raises(ValueError, match="empty password"):
        book.save(tmp_path / "e.xlsx", password="")
    assert sorted(p.name for p in tmp_path.iterdir()) == ["plain.xlsx", "s.ods", "s.xlsx"]
