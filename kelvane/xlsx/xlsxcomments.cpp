// The comments of a sheet: the comments part (texts and authors) and the legacy drawing
// that shows each one as a note box, visible at all times when the cell asks for it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kelvane/toolkit/detail/decimal.h"
#include "kelvane/xlsx/detail/xlsxparts.h"
#include "kelvane/xml/detail/elements.h"
#include "kelvane/xml/richtext.h"

namespace kelvane::xlsx {

namespace {

using detail::DecimalText;
using detail::kInline;
using detail::kOnNewLine;
using detail::kVerbatim;
using detail::TKElementWriter;

// Shape numbers of a drawing begin at 1024 times the drawing's number, plus one.
constexpr int64_t kShapesPerDrawing = 1024;

// Note boxes are measured in pixels at 96 per inch.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
// An estimate of the text's extent: the average advance of a proportional font as a share
// of its size, bold a little wider, wide (East Asian) characters a whole em; lines 1.25 em.
constexpr double kAverageAdvance = 0.55;
constexpr double kBoldAdvance = 1.1;
constexpr double kLineHeight = 1.25;
// The box's inner margins, its narrowest and widest extent (wider text wraps).
constexpr double kInsetX = 10;
constexpr double kInsetY = 5;
constexpr double kMinWidth = 48;
constexpr double kMaxWidth = 320;
// Where Excel puts a note: 15 pixels right of its cell, its top 7 pixels above the cell's.
constexpr double kGapX = 15;
constexpr double kRaiseY = 7;
constexpr double kMinTop = 2;

// The next code point of UTF-8 text at i (moved past it); invalid bytes count one each.
uint32_t NextCodePoint(const std::string& text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0xC0) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  uint32_t code = lead & (0x3F >> extra);
  for (int k = 0; k < extra && i < text.size(); ++k, ++i)
    code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  return code;
}

bool IsWide(uint32_t code) {
  return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0xA4CF) ||
         (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
         (code >= 0xFFE0 && code <= 0xFFE6) || code >= 0x1F300;
}

struct TKBoxSize {
  double width;
  double height;
};

// A box that holds the comment's text in font (sizes and bold from its tags), line by line,
// no wider than kMaxWidth: longer lines wrap.
TKBoxSize NoteSize(const std::string& comment, const TFont& font) {
  std::vector<TKTextRun> runs;
  RichTextRuns(comment, runs);
  const double plainSize = font.Size() > 0 ? font.Size() : 10;
  const bool plainBold = font.Style().Contains(fsBold);
  struct TKLine {
    double width = 0;
    double height = 0;
  };
  std::vector<TKLine> lines(1);
  for (const TKTextRun& run : runs) {
    const double size =
        (run.Properties.FontSize > 0 ? run.Properties.FontSize : plainSize) * kPixelsPerPoint;
    const double advance =
        size * kAverageAdvance * (run.Properties.Bold || plainBold ? kBoldAdvance : 1);
    for (std::size_t i = 0; i < run.Text.size();) {
      const uint32_t code = NextCodePoint(run.Text, i);
      if (code == '\n') {
        lines.back().height = std::max(lines.back().height, size * kLineHeight);
        lines.emplace_back();
        continue;
      }
      lines.back().width += IsWide(code) ? size : advance;
      lines.back().height = std::max(lines.back().height, size * kLineHeight);
    }
  }
  double widest = 0;
  for (const TKLine& line : lines)
    widest = std::max(widest, line.width);
  const double width = std::clamp(std::ceil(widest) + 2 * kInsetX, kMinWidth, kMaxWidth);
  const double inner = width - 2 * kInsetX;
  double height = 2 * kInsetY;
  for (const TKLine& line : lines) {
    const double lineHeight =
        line.height > 0 ? line.height : plainSize * kPixelsPerPoint * kLineHeight;
    height += lineHeight * std::max(1.0, std::ceil(line.width / inner));
  }
  return {width, std::ceil(height)};
}

// The columns or rows of a sheet as pixel positions, summed as far as they are asked for.
class TKAxis {
 public:
  TKAxis(int32_t count, int32_t limit, std::function<double(int32_t)> size)
      : count_(count), limit_(limit), size_(std::move(size)), starts_(1, 0) {}

  // Where column or row index begins.
  double Start(int32_t index) {
    Extend(index);
    return starts_[static_cast<std::size_t>(index)];
  }
  // Where the grid ends: the sheet's own columns or rows, then the default size.
  double End() {
    const int32_t own = std::min(count_, limit_);
    return Start(own) + static_cast<double>(limit_ - own) * size_(-1);
  }
  // The column or row at position, and the position's offset into it.
  std::pair<int32_t, double> Locate(double position) {
    while (starts_.back() <= position && Size() < limit_)
      Extend(Size() + 1);
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
    const auto index = static_cast<int32_t>(after - starts_.begin()) - 1;
    if (index >= limit_) return {limit_ - 1, Start(limit_) - Start(limit_ - 1)};
    return {index, position - starts_[static_cast<std::size_t>(index)]};
  }

 private:
  int32_t Size() const { return static_cast<int32_t>(starts_.size()) - 1; }
  void Extend(int32_t index) {
    while (Size() < index) {
      const int32_t next = Size();
      starts_.push_back(starts_.back() + (next < count_ ? size_(next) : size_(-1)));
    }
  }

  int32_t count_;
  int32_t limit_;
  std::function<double(int32_t)> size_;  // -1: beyond the sheet's own columns or rows
  std::vector<double> starts_;
};

std::string Points(double pixels) {
  return FormatDecimals(pixels / kPixelsPerPoint, 2) + "pt";
}

}  // namespace

void WriteComments(TKsspXMLWriter& writer, const TKSheetPart& part, const TFont& font) {
  std::vector<std::string> authors;
  std::vector<std::size_t> authorOf;
  for (const TKCell* cell : part.commentCells) {
    const std::string& author = cell->CommentAuthor();
    std::size_t index = 0;
    while (index < authors.size() && authors[index] != author)
      ++index;
    if (index == authors.size()) authors.push_back(author);
    authorOf.push_back(index);
  }
  TKElementWriter out(writer);
  out.Start("comments", {{"xmlns", "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}},
            kOnNewLine);
  out.Start("authors", kInline | kVerbatim);
  for (const std::string& author : authors)
    out.Element("author", author, kInline);
  out.End();
  out.Start("commentList", kInline | kVerbatim);
  for (std::size_t i = 0; i < part.comments.size(); ++i) {
    const auto [column, row] = part.comments[i];
    out.Start("comment",
              {{"ref", ColumnLetters(column, true) + DecimalText(int64_t{row} + 1)},
               {"authorId", DecimalText(static_cast<int64_t>(authorOf[i]))}},
              kInline);
    out.Start("text", kInline | kVerbatim);
    WriteRichText(out, part.commentCells[i]->Comment(), font, TKRichTextOf::Comment);
    out.End();
    out.End();
  }
  out.End();
  out.End();
}

void WriteCommentDrawing(TKsspXMLWriter& writer, const TKSheetPart& part, int32_t number,
                         const TFont& font) {
  TKElementWriter out(writer);
  out.Start("xml",
            {{"xmlns:v", "urn:schemas-microsoft-com:vml"},
             {"xmlns:o", "urn:schemas-microsoft-com:office:office"},
             {"xmlns:x", "urn:schemas-microsoft-com:office:excel"}},
            kOnNewLine);
  out.Start("o:shapelayout", {{"v:ext", "edit"}}, kInline);
  out.Empty("o:idmap", {{"v:ext", "edit"}, {"data", DecimalText(number)}}, kInline);
  out.End();
  // The note box shape every comment uses.
  out.Start("v:shapetype",
            {{"id", "_x0000_t202"},
             {"coordsize", "21600,21600"},
             {"o:spt", "202"},
             {"path", "m,l,21600r21600,l21600,xe"}},
            kInline);
  out.Empty("v:stroke", {{"joinstyle", "miter"}}, kInline);
  out.Empty("v:path", {{"gradientshapeok", "t"}, {"o:connecttype", "rect"}}, kInline);
  out.End();
  const TKSheet& sheet = *part.sheet;
  TKAxis columns(sheet.ColumnCount(), kMaxColumns, [&sheet](int32_t c) {
    const TKColOptions* column = c >= 0 ? sheet.Columns(c) : nullptr;
    if (column == nullptr) return std::round(sheet.DefaultColumnWidth() * kPixelsPerPoint);
    return column->Hidden() ? 0.0 : std::round(column->Width() * kPixelsPerPoint);
  });
  TKAxis rows(sheet.RowCount(), kMaxRows, [&sheet](int32_t r) {
    const TKRowOptions* row = r >= 0 ? sheet.Rows(r) : nullptr;
    if (row == nullptr) return std::round(sheet.DefaultRowHeight() * kPixelsPerPoint);
    return row->Hidden() ? 0.0 : std::round(row->Height() * kPixelsPerPoint);
  });
  int64_t shape = kShapesPerDrawing * number;
  for (std::size_t i = 0; i < part.comments.size(); ++i) {
    const auto [column, row] = part.comments[i];
    const TKCell& cell = *part.commentCells[i];
    const bool shown = cell.AlwaysShowComment();
    // Beside the cell on its right, a little above it; on its left where the grid ends.
    const TKBoxSize size = NoteSize(cell.Comment(), font);
    double left = columns.Start(column + 1) + kGapX;
    if (left + size.width > columns.End())
      left = std::max(0.0, columns.Start(column) - kGapX - size.width);
    double top = std::max(kMinTop, rows.Start(row) - kRaiseY);
    if (top + size.height > rows.End()) top = std::max(0.0, rows.End() - size.height);
    ++shape;
    const std::string style = "position:absolute;margin-left:" + Points(left) +
                              ";margin-top:" + Points(top) + ";width:" + Points(size.width) +
                              ";height:" + Points(size.height) +
                              ";z-index:" + DecimalText(shape - kShapesPerDrawing * number) +
                              (shown ? ";visibility:visible" : ";visibility:hidden");
    out.Start("v:shape",
              {{"id", "_x0000_s" + DecimalText(shape)},
               {"type", "#_x0000_t202"},
               {"style", style},
               {"fillcolor", "#ffffe1"},
               {"o:insetmode", "auto"}},
              kInline);
    out.Empty("v:fill", {{"color2", "#ffffe1"}}, kInline);
    out.Empty("v:shadow", {{"on", "t"}, {"color", "black"}, {"obscured", "t"}}, kInline);
    out.Empty("v:path", {{"o:connecttype", "none"}}, kInline);
    out.Start("v:textbox", {{"style", "mso-direction-alt:auto"}}, kInline);
    out.Element("div", "", {{"style", "text-align:left"}}, kInline);
    out.End();
    out.Start("x:ClientData", {{"ObjectType", "Note"}}, kInline);
    out.Empty("x:MoveWithCells", kInline);
    out.Empty("x:SizeWithCells", kInline);
    // The same box as column and offset of its left edge, row and offset of its top, and
    // so on for the right and bottom edges.
    std::string anchor;
    for (const auto& [index, offset] :
         {columns.Locate(left), rows.Locate(top), columns.Locate(left + size.width),
          rows.Locate(top + size.height)}) {
      if (!anchor.empty()) anchor += ", ";
      anchor += DecimalText(index) + ", " + DecimalText(static_cast<int64_t>(std::lround(offset)));
    }
    out.Element("x:Anchor", anchor, kInline);
    out.Element("x:AutoFill", "False", kInline);
    out.Element("x:Row", DecimalText(row), kInline);
    out.Element("x:Column", DecimalText(column), kInline);
    if (shown) out.Empty("x:Visible", kInline);
    out.End();
    out.End();
  }
  out.End();
}

}  // namespace kelvane::xlsx
