// The comments of a sheet: the comments part (texts and authors) and the legacy drawing
// that shows each one as a note box, visible at all times when the cell asks for it.
#include <string>

#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xlsx/detail/xlsxparts.h"

namespace kelvane::xlsx {

namespace {

using detail::DecimalText;

// Shape numbers of a drawing begin at 1024 times the drawing's number, plus one.
constexpr int64_t kShapesPerDrawing = 1024;

}  // namespace

void WriteComments(TKsspXMLWriter& writer, const TKSheetPart& part, const TFont& font) {
  TKAttributes& attrs = writer.Attributes();
  std::vector<std::string> authors;
  std::vector<std::size_t> authorOf;
  for (const auto& [column, row] : part.comments) {
    const std::string& author = part.sheet->Cell(column, row)->CommentAuthor();
    std::size_t index = 0;
    while (index < authors.size() && authors[index] != author)
      ++index;
    if (index == authors.size()) authors.push_back(author);
    authorOf.push_back(index);
  }
  attrs.Add("xmlns", "http://schemas.openxmlformats.org/spreadsheetml/2006/main", false);
  writer.WriteStartTag("comments", true, false, true);
  attrs.Clear();
  writer.WriteStartTag("authors", false, false, false);
  for (const std::string& author : authors)
    writer.WriteElement("author", author, nullptr, false, false, true);
  writer.WriteEndTag();
  writer.WriteStartTag("commentList", false, false, false);
  for (std::size_t i = 0; i < part.comments.size(); ++i) {
    const auto [column, row] = part.comments[i];
    attrs.Add("ref", ColumnLetters(column, true) + DecimalText(int64_t{row} + 1), false);
    attrs.Add("authorId", DecimalText(static_cast<int64_t>(authorOf[i])), false);
    writer.WriteStartTag("comment", false, false, true);
    attrs.Clear();
    writer.WriteStartTag("text", false, false, false);
    WriteRichText(writer, part.sheet->Cell(column, row)->Comment(), font, TKRichTextOf::Comment);
    writer.WriteEndTag();
    writer.WriteEndTag();
  }
  writer.WriteEndTag();
  writer.WriteEndTag();
}

void WriteCommentDrawing(TKsspXMLWriter& writer, const TKSheetPart& part, int32_t number) {
  TKAttributes& attrs = writer.Attributes();
  attrs.Add("xmlns:v", "urn:schemas-microsoft-com:vml", false);
  attrs.Add("xmlns:o", "urn:schemas-microsoft-com:office:office", false);
  attrs.Add("xmlns:x", "urn:schemas-microsoft-com:office:excel", false);
  writer.WriteStartTag("xml", true, false, true);
  attrs.Clear();
  attrs.Add("v:ext", "edit", false);
  writer.WriteStartTag("o:shapelayout", false, false, true);
  attrs.Add("data", DecimalText(number), false);
  writer.WriteEmptyTag("o:idmap", false, true);
  attrs.Clear();
  writer.WriteEndTag();
  // The note box shape every comment uses.
  attrs.Add("id", "_x0000_t202", false);
  attrs.Add("coordsize", "21600,21600", false);
  attrs.Add("o:spt", "202", false);
  attrs.Add("path", "m,l,21600r21600,l21600,xe", false);
  writer.WriteStartTag("v:shapetype", false, false, true);
  attrs.Clear();
  attrs.Add("joinstyle", "miter", false);
  writer.WriteEmptyTag("v:stroke", false, true);
  attrs.Clear();
  attrs.Add("gradientshapeok", "t", false);
  attrs.Add("o:connecttype", "rect", false);
  writer.WriteEmptyTag("v:path", false, true);
  attrs.Clear();
  writer.WriteEndTag();
  int64_t shape = kShapesPerDrawing * number;
  for (const auto& [column, row] : part.comments) {
    const bool shown = part.sheet->Cell(column, row)->AlwaysShowComment();
    attrs.Add("id", "_x0000_s" + DecimalText(++shape), false);
    attrs.Add("type", "#_x0000_t202", false);
    attrs.Add("style",
              std::string("position:absolute;margin-left:59.25pt;margin-top:1.5pt;width:108pt;"
                          "height:59.25pt;z-index:") +
                  DecimalText(shape - kShapesPerDrawing * number) +
                  (shown ? ";visibility:visible" : ";visibility:hidden"),
              false);
    attrs.Add("fillcolor", "#ffffe1", false);
    attrs.Add("o:insetmode", "auto", false);
    writer.WriteStartTag("v:shape", false, false, true);
    attrs.Clear();
    attrs.Add("color2", "#ffffe1", false);
    writer.WriteEmptyTag("v:fill", false, true);
    attrs.Clear();
    attrs.Add("on", "t", false);
    attrs.Add("color", "black", false);
    attrs.Add("obscured", "t", false);
    writer.WriteEmptyTag("v:shadow", false, true);
    attrs.Clear();
    attrs.Add("o:connecttype", "none", false);
    writer.WriteEmptyTag("v:path", false, true);
    attrs.Clear();
    attrs.Add("style", "mso-direction-alt:auto", false);
    writer.WriteStartTag("v:textbox", false, false, true);
    attrs.Clear();
    attrs.Add("style", "text-align:left", false);
    writer.WriteElement("div", "", &attrs, false, false, true);
    attrs.Clear();
    writer.WriteEndTag();
    attrs.Add("ObjectType", "Note", false);
    writer.WriteStartTag("x:ClientData", false, false, true);
    attrs.Clear();
    writer.WriteEmptyTag("x:MoveWithCells", false, true);
    writer.WriteEmptyTag("x:SizeWithCells", false, true);
    // Column and offset of the left, top, right and bottom edges, from the cell beside.
    const std::string anchor =
        DecimalText(column + 1) + ", 15, " + DecimalText(row > 0 ? row - 1 : 0) + ", 10, " +
        DecimalText(column + 3) + ", 15, " + DecimalText(row > 0 ? row + 3 : 4) + ", 4";
    writer.WriteElement("x:Anchor", anchor, nullptr, false, false, true);
    writer.WriteElement("x:AutoFill", "False", nullptr, false, false, true);
    writer.WriteElement("x:Row", DecimalText(row), nullptr, false, false, true);
    writer.WriteElement("x:Column", DecimalText(column), nullptr, false, false, true);
    if (shown) writer.WriteEmptyTag("x:Visible", false, true);
    writer.WriteEndTag();
    writer.WriteEndTag();
  }
  writer.WriteEndTag();
}

}  // namespace kelvane::xlsx
