/*
 * Checks and stores the page set-up, print and pane settings of a sheet, and copies these and a
 * workbook's document properties from one object to another. Zoom, scale, page fit and pane values
 * out of range are dropped silently and leave the old state, while a bad print area or title span
 * throws before anything is written. The pane fields form one group: a freeze or a split rewrites
 * them all, state and position first, because the active pane is then derived from them. Code that
 * changes the scrolled cell or the active pane must therefore run after the freeze or split.
 */
#include "kelvane/model/options.h"

#include <cmath>
#include <string>

#include "kelvane/toolkit/errors.h"

namespace kelvane {

void TKSheetOptions::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TKSheetOptions*>(source);
  // The cast gives null for a null source as well as for another type, and the lines below rely on
  // AssignError not returning.
  if (other == nullptr) AssignError(source);
  if (other == this) return;
  activeCol_ = other->activeCol_;
  activeRow_ = other->activeRow_;
  marginBottom_ = other->marginBottom_;
  marginLeft_ = other->marginLeft_;
  marginTop_ = other->marginTop_;
  marginRight_ = other->marginRight_;
  portraitOrientation_ = other->portraitOrientation_;
  centerHorizontal_ = other->centerHorizontal_;
  centerVertical_ = other->centerVertical_;
  startPageNumber_ = other->startPageNumber_;
  headerMargin_ = other->headerMargin_;
  footerMargin_ = other->footerMargin_;
  headerData_ = other->headerData_;
  footerData_ = other->footerData_;
  paperSize_ = other->paperSize_;
  zoom_ = other->zoom_;
  showGridLines_ = other->showGridLines_;
  showHeadings_ = other->showHeadings_;
  showFormulas_ = other->showFormulas_;
  printScale_ = other->printScale_;
  fitWide_ = other->fitWide_;
  fitTall_ = other->fitTall_;
  printGridLines_ = other->printGridLines_;
  printHeadings_ = other->printHeadings_;
  hasPrintArea_ = other->hasPrintArea_;
  printArea_ = other->printArea_;
  titleRows_[0] = other->titleRows_[0];
  titleRows_[1] = other->titleRows_[1];
  titleColumns_[0] = other->titleColumns_[0];
  titleColumns_[1] = other->titleColumns_[1];
  // The pane fields are copied raw, not through SetFreezePanes or SetSplitPanes, which would reset
  // the scrolled cell and the active pane.
  paneState_ = other->paneState_;
  paneColumn_ = other->paneColumn_;
  paneRow_ = other->paneRow_;
  splitX_ = other->splitX_;
  splitY_ = other->splitY_;
  topLeftColumn_ = other->topLeftColumn_;
  topLeftRow_ = other->topLeftRow_;
  activePane_ = other->activePane_;
}

namespace {

// Rows or columns first..last as the text of a message: "rows 3..1".
std::string SpanText(const char* what, int32_t first, int32_t last) {
  return std::string(what) + " " + std::to_string(first) + ".." + std::to_string(last);
}

// Writes both ends only after the check, so a throw keeps the former span. Only the pair (-1, -1)
// clears it: (-1, 5) fails on first < 0, and rows 3..1 fail because last is below first. One row,
// such as 0..0, is valid.
void SetTitles(int32_t (&titles)[2], int32_t first, int32_t last, int32_t max, const char* what) {
  if (first == -1 && last == -1) {
    titles[0] = titles[1] = -1;
    return;
  }
  if (first < 0 || last < first || last > max)
    throw EKelvaneError("print titles: " + SpanText(what, first, last) +
                        " are not a span of the sheet");
  titles[0] = first;
  titles[1] = last;
}

}  // namespace

void TKSheetOptions::SetPrintArea(const TRect& area) {
  // Inclusive bounds make a single cell valid, with Left equal to Right and Top equal to Bottom.
  // The flag is set last, and ClearPrintArea drops only the flag, so PrintArea still returns the
  // old rectangle after a clear.
  if (area.Left < 0 || area.Top < 0 || area.Right < area.Left || area.Bottom < area.Top ||
      area.Right > kMaxPaneColumn || area.Bottom > kMaxPaneRow)
    throw EKelvaneError("print area: " + SpanText("columns", area.Left, area.Right) + ", " +
                        SpanText("rows", area.Top, area.Bottom) + " is not an area of the sheet");
  printArea_ = area;
  hasPrintArea_ = true;
}

void TKSheetOptions::SetPrintTitleRows(int32_t first, int32_t last) {
  SetTitles(titleRows_, first, last, kMaxPaneRow, "rows");
}

void TKSheetOptions::SetPrintTitleColumns(int32_t first, int32_t last) {
  SetTitles(titleColumns_, first, last, kMaxPaneColumn, "columns");
}

void TKSheetOptions::SetZoom(uint16_t percent) {
  if (percent >= kMinScalePercent && percent <= kMaxScalePercent) zoom_ = percent;
}

void TKSheetOptions::SetPrintScale(uint16_t percent) {
  if (percent >= kMinScalePercent && percent <= kMaxScalePercent) printScale_ = percent;
}

void TKSheetOptions::SetFitToPages(uint16_t wide, uint16_t tall) {
  // Both axes are tested before either is stored, so one bad value can't leave half a pair.
  if (wide > kMaxFitPages || tall > kMaxFitPages) return;
  fitWide_ = wide;
  fitTall_ = tall;
}

namespace {

bool InPaneRange(int32_t column, int32_t row) {
  return column >= 0 && column <= kMaxPaneColumn && row >= 0 && row <= kMaxPaneRow;
}

}  // namespace

void TKSheetOptions::SetFreezePanes(int32_t column, int32_t row) {
  if (!InPaneRange(column, row)) return;
  if (column == 0 && row == 0) {
    ClearPanes();
    return;
  }
  paneState_ = KPaneFrozen;
  paneColumn_ = column;
  paneRow_ = row;
  splitX_ = 0;
  splitY_ = 0;
  topLeftColumn_ = column;
  topLeftRow_ = row;
  // Must follow the writes above, since ScrolledPane reads the new state and position. Freezing at
  // (0, 1) divides only the rows and gives KPaneBottomLeft.
  activePane_ = ScrolledPane();
}

void TKSheetOptions::SetSplitPanes(double x, double y) {
  // Also false for not-a-number.
  constexpr double kLargest = 1e9;
  if (!(x >= 0 && x <= kLargest && y >= 0 && y <= kLargest)) return;
  // Rounds to the nearest 1/20: 10.03 becomes 200.6, then 201, then 10.05. This precedes the zero
  // test because a small offset can vanish: 0.02 gives 0.4, rounds to 0 and no longer divides the
  // axis.
  x = std::round(x * 20) / 20;
  y = std::round(y * 20) / 20;
  if (x == 0 && y == 0) {
    ClearPanes();
    return;
  }
  paneState_ = KPaneSplit;
  paneColumn_ = 0;
  paneRow_ = 0;
  splitX_ = x;
  splitY_ = y;
  topLeftColumn_ = 0;
  topLeftRow_ = 0;
  activePane_ = ScrolledPane();
}

void TKSheetOptions::ClearPanes() {
  paneState_ = KPaneNone;
  paneColumn_ = 0;
  paneRow_ = 0;
  splitX_ = 0;
  splitY_ = 0;
  topLeftColumn_ = 0;
  topLeftRow_ = 0;
  activePane_ = KPaneTopLeft;
}

// Stores the cell whatever the pane state is; a later freeze, split or clear overwrites it.
void TKSheetOptions::SetPaneTopLeftCell(int32_t column, int32_t row) {
  if (!InPaneRange(column, row)) return;
  topLeftColumn_ = column;
  topLeftRow_ = row;
}

// Picks the pane on the far side of each divided axis, reading the cell position when frozen and
// the point offsets otherwise. A split with x = 100 and y = 0 gives KPaneTopRight.
TKPane TKSheetOptions::ScrolledPane() const {
  const bool right = paneState_ == KPaneFrozen ? paneColumn_ > 0 : splitX_ > 0;
  const bool below = paneState_ == KPaneFrozen ? paneRow_ > 0 : splitY_ > 0;
  if (paneState_ == KPaneNone) return KPaneTopLeft;
  return right ? (below ? KPaneBottomRight : KPaneTopRight)
               : (below ? KPaneBottomLeft : KPaneTopLeft);
}

// Resolves the stored pane against the current division at read time and leaves the stored value
// alone. Frozen at (0, 1), the scrolled pane is bottom-left; a stored KPaneTopRight needs a right
// side that is absent, so bottom-left is returned. A stored KPaneTopLeft needs no far side and is
// returned as it is.
TKPane TKSheetOptions::ActivePane() const {
  const TKPane scrolled = ScrolledPane();
  // A pane exists when each of its far sides is a divided axis of the scrolled pane.
  const bool hasRight = scrolled == KPaneTopRight || scrolled == KPaneBottomRight;
  const bool hasBelow = scrolled == KPaneBottomLeft || scrolled == KPaneBottomRight;
  const bool right = activePane_ == KPaneTopRight || activePane_ == KPaneBottomRight;
  const bool below = activePane_ == KPaneBottomLeft || activePane_ == KPaneBottomRight;
  if ((right && !hasRight) || (below && !hasBelow)) return scrolled;
  return activePane_;
}

void TKSheetOptions::SetActivePane(TKPane value) {
  // Guards against integers cast to the enum, and relies on the four panes being numbered without
  // gaps. Whether the pane exists is left to ActivePane.
  if (value >= KPaneTopLeft && value <= KPaneBottomRight) activePane_ = value;
}

TKelvaneDocumentProperties::TKelvaneDocumentProperties() : created_(Now()) {}

void TKelvaneDocumentProperties::SetCreated(TDateTime value) {
  if (!std::isnan(value)) created_ = ClampDateTime(value);
}

void TKelvaneDocumentProperties::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TKelvaneDocumentProperties*>(source);
  if (other == nullptr) AssignError(source);
  if (other == this) return;
  author_ = other->author_;
  lastAuthor_ = other->lastAuthor_;
  created_ = other->created_;
  company_ = other->company_;
  version_ = other->version_;
  windowHeight_ = other->windowHeight_;
  windowWidth_ = other->windowWidth_;
  windowTopX_ = other->windowTopX_;
  windowTopY_ = other->windowTopY_;
  modeR1C1_ = other->modeR1C1_;
}

}  // namespace kelvane
