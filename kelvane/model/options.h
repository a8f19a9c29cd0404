// Page set-up and view options of a sheet; document properties of a workbook.
#pragma once

#include <cstdint>
#include <string>

#include "kelvane/export.h"
#include "kelvane/model/mergecells.h"
#include "kelvane/toolkit/datetime.h"
#include "kelvane/toolkit/persistent.h"

namespace kelvane {

/// Bounds of the zoom and the print scale, in percent: what every format holds.
inline constexpr uint16_t kMinScalePercent = 10;
inline constexpr uint16_t kMaxScalePercent = 400;
/// The most pages a sheet is fitted to on one axis.
inline constexpr uint16_t kMaxFitPages = 32767;

/// How a sheet's window is divided into panes (TKSheetOptions::PaneState).
enum TKPaneState : int32_t {
  KPaneNone,    // one pane
  KPaneFrozen,  // rows above and columns left of a cell stay in view while the rest scrolls
  KPaneSplit    // the window is split at a position; each part scrolls on its own
};

/// One pane of a divided window. A window divided on one axis only has two panes: the top
/// left and the top right one (columns), or the top left and the bottom left one (rows).
enum TKPane : int32_t { KPaneTopLeft, KPaneTopRight, KPaneBottomLeft, KPaneBottomRight };

/// The largest sheet every format and reader holds: the last frozen position.
inline constexpr int32_t kMaxPaneColumn = 16383;
inline constexpr int32_t kMaxPaneRow = 1048575;

class KELVANE_API TKSheetOptions : public TPersistent {
 public:
  TKSheetOptions() = default;

  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TKSheetOptions"; }

  /// View: the magnification in percent; values outside kMinScalePercent..kMaxScalePercent
  /// are ignored.
  uint16_t Zoom() const { return zoom_; }
  void SetZoom(uint16_t percent);
  /// View: the grid lines between cells (default shown).
  bool ShowGridLines() const { return showGridLines_; }
  void SetShowGridLines(bool value) { showGridLines_ = value; }
  /// View: the row numbers and column letters (default shown).
  bool ShowHeadings() const { return showHeadings_; }
  void SetShowHeadings(bool value) { showHeadings_ = value; }
  /// View: cells show their formulas instead of their results (default off).
  bool ShowFormulas() const { return showFormulas_; }
  void SetShowFormulas(bool value) { showFormulas_ = value; }

  /// Printing: the scale in percent when the sheet is not fitted to pages; values outside
  /// kMinScalePercent..kMaxScalePercent are ignored.
  uint16_t PrintScale() const { return printScale_; }
  void SetPrintScale(uint16_t percent);
  /// Printing: fits the sheet to wide pages across and tall pages down, 0 on an axis for
  /// as many as that axis needs; (0, 0) prints at PrintScale. Values above kMaxFitPages are
  /// ignored (the pair is left unchanged).
  void SetFitToPages(uint16_t wide, uint16_t tall);
  uint16_t FitToPagesWide() const { return fitWide_; }
  uint16_t FitToPagesTall() const { return fitTall_; }
  bool FitsToPages() const { return fitWide_ != 0 || fitTall_ != 0; }
  /// Printing: the grid lines and the row and column headings on the page (default off).
  bool PrintGridLines() const { return printGridLines_; }
  void SetPrintGridLines(bool value) { printGridLines_ = value; }
  bool PrintHeadings() const { return printHeadings_; }
  void SetPrintHeadings(bool value) { printHeadings_ = value; }
  /// Printing: the cells printed, 0-based and inclusive; without one, every cell. Raises
  /// EKelvaneError for an area that is inverted or lies outside columns 0..kMaxPaneColumn
  /// and rows 0..kMaxPaneRow.
  void SetPrintArea(const TRect& area);
  void ClearPrintArea() { hasPrintArea_ = false; }
  bool HasPrintArea() const { return hasPrintArea_; }
  TRect PrintArea() const { return printArea_; }
  /// Printing: rows first..last (0-based) repeated at the top of every page, columns
  /// first..last at its left; (-1, -1) for none. Raises EKelvaneError for other negative,
  /// inverted or too large values.
  void SetPrintTitleRows(int32_t first, int32_t last);
  void SetPrintTitleColumns(int32_t first, int32_t last);
  bool HasPrintTitleRows() const { return titleRows_[0] >= 0; }
  bool HasPrintTitleColumns() const { return titleColumns_[0] >= 0; }
  int32_t PrintTitleFirstRow() const { return titleRows_[0]; }
  int32_t PrintTitleLastRow() const { return titleRows_[1]; }
  int32_t PrintTitleFirstColumn() const { return titleColumns_[0]; }
  int32_t PrintTitleLastColumn() const { return titleColumns_[1]; }

  // Held in 16 bits, while the cell and merge calls take int32_t columns: a larger argument is
  // reduced modulo 65536 before the setter runs, so 65537 is stored as 1. The range has to be
  // checked before the call.
  uint16_t ActiveCol() const { return activeCol_; }
  void SetActiveCol(uint16_t value) { activeCol_ = value; }
  uint16_t ActiveRow() const { return activeRow_; }
  void SetActiveRow(uint16_t value) { activeRow_ = value; }
  uint16_t MarginBottom() const { return marginBottom_; }
  void SetMarginBottom(uint16_t value) { marginBottom_ = value; }
  uint16_t MarginLeft() const { return marginLeft_; }
  void SetMarginLeft(uint16_t value) { marginLeft_ = value; }
  uint16_t MarginTop() const { return marginTop_; }
  void SetMarginTop(uint16_t value) { marginTop_ = value; }
  uint16_t MarginRight() const { return marginRight_; }
  void SetMarginRight(uint16_t value) { marginRight_ = value; }
  bool PortraitOrientation() const { return portraitOrientation_; }
  void SetPortraitOrientation(bool value) { portraitOrientation_ = value; }
  bool CenterHorizontal() const { return centerHorizontal_; }
  void SetCenterHorizontal(bool value) { centerHorizontal_ = value; }
  bool CenterVertical() const { return centerVertical_; }
  void SetCenterVertical(bool value) { centerVertical_ = value; }
  // Signed and unchecked: zero and negative numbers are stored as given.
  int32_t StartPageNumber() const { return startPageNumber_; }
  void SetStartPageNumber(int32_t value) { startPageNumber_ = value; }
  uint16_t HeaderMargin() const { return headerMargin_; }
  void SetHeaderMargin(uint16_t value) { headerMargin_ = value; }
  uint16_t FooterMargin() const { return footerMargin_; }
  void SetFooterMargin(uint16_t value) { footerMargin_ = value; }
  // Returns a reference to the member, not a copy: the text changes with the next SetHeaderData or
  // Assign, so a caller that needs the old text copies it first.
  const std::string& HeaderData() const { return headerData_; }
  // Taken by value and moved in, so a caller that passes a temporary or uses std::move avoids
  // copying the text.
  void SetHeaderData(std::string value) { headerData_ = std::move(value); }
  const std::string& FooterData() const { return footerData_; }
  void SetFooterData(std::string value) { footerData_ = std::move(value); }
  uint8_t PaperSize() const { return paperSize_; }
  void SetPaperSize(uint8_t value) { paperSize_ = value; }

  /// Panes. Frozen: the rows above FreezeRow() and the columns left of FreezeColumn() stay in
  /// view. Split: the window is divided SplitX() points from its left edge and SplitY()
  /// points from its top edge. A position of 0 does not divide that axis.
  TKPaneState PaneState() const { return paneState_; }
  /// Freezes the window at its first unfrozen cell: (0, 1), "A2", keeps the first row in
  /// view, (1, 0), "B1", the first column, (1, 1), "B2", both. (0, 0) removes the panes.
  /// Sets the scrolled pane's top-left cell to that cell and the active pane to the
  /// scrolled one. Values below 0 or above kMaxPaneColumn / kMaxPaneRow are ignored.
  void SetFreezePanes(int32_t column, int32_t row);
  /// Frozen columns and rows: the first unfrozen cell's column and row; 0 when not frozen.
  int32_t FreezeColumn() const { return paneState_ == KPaneFrozen ? paneColumn_ : 0; }
  int32_t FreezeRow() const { return paneState_ == KPaneFrozen ? paneRow_ : 0; }
  /// Splits the window x points from its left and y points from its top edge (0: that
  /// axis is not split); (0, 0) removes the panes. Sets the active pane to the bottom-right
  /// one of those that exist and the scrolled pane's top-left cell to A1. Negative,
  /// infinite and not-a-number values are ignored; positions are kept to 1/20 point.
  void SetSplitPanes(double x, double y);
  double SplitX() const { return paneState_ == KPaneSplit ? splitX_ : 0; }
  double SplitY() const { return paneState_ == KPaneSplit ? splitY_ : 0; }
  /// One pane again.
  void ClearPanes();
  /// The first cell shown in the scrolled (bottom-right) pane, (column, row).
  int32_t PaneTopLeftColumn() const { return topLeftColumn_; }
  int32_t PaneTopLeftRow() const { return topLeftRow_; }
  /// Set after SetFreezePanes or SetSplitPanes, which reset it. Outside the ranges of
  /// SetFreezePanes ignored.
  void SetPaneTopLeftCell(int32_t column, int32_t row);
  /// The pane that holds the cursor (ActiveCol, ActiveRow). Read back as the bottom-right
  /// one of the existing panes when the one set does not exist (a window frozen at its
  /// rows has no right-hand panes), KPaneTopLeft without panes.
  TKPane ActivePane() const;
  void SetActivePane(TKPane value);

 private:
  // The scrolled pane: the one right of and below every division.
  TKPane ScrolledPane() const;

  TKPaneState paneState_ = KPaneNone;
  int32_t paneColumn_ = 0;  // frozen at this column and row
  int32_t paneRow_ = 0;
  double splitX_ = 0;
  double splitY_ = 0;
  int32_t topLeftColumn_ = 0;
  int32_t topLeftRow_ = 0;
  TKPane activePane_ = KPaneTopLeft;

  uint16_t activeCol_ = 0;
  uint16_t activeRow_ = 0;
  uint16_t marginBottom_ = 25;
  uint16_t marginLeft_ = 20;
  uint16_t marginTop_ = 25;
  uint16_t marginRight_ = 20;
  bool portraitOrientation_ = true;
  bool centerHorizontal_ = false;
  bool centerVertical_ = false;
  int32_t startPageNumber_ = 1;
  uint16_t headerMargin_ = 13;
  uint16_t footerMargin_ = 13;
  std::string headerData_;
  std::string footerData_;
  uint8_t paperSize_ = 9;
  uint16_t zoom_ = 100;
  bool showGridLines_ = true;
  bool showHeadings_ = true;
  bool showFormulas_ = false;
  uint16_t printScale_ = 100;
  uint16_t fitWide_ = 0;
  uint16_t fitTall_ = 0;
  bool printGridLines_ = false;
  bool printHeadings_ = false;
  bool hasPrintArea_ = false;
  TRect printArea_{0, 0, 0, 0};
  int32_t titleRows_[2] = {-1, -1};
  int32_t titleColumns_[2] = {-1, -1};
};

// Two new objects differ at most in created_, which the constructor takes from the clock; the
// other fields start from the constants below. SetCreated is the one setter that checks its
// argument.
class KELVANE_API TKelvaneDocumentProperties : public TPersistent {
 public:
  /// Created is read from the clock (local time) once, here.
  TKelvaneDocumentProperties();

  // Copies created_ with the rest, so the target takes the source's time and loses the one read
  // when it was built.
  void Assign(const TPersistent* source) override;
  std::string ClassName() const override { return "TKelvaneDocumentProperties"; }

  const std::string& Author() const { return author_; }
  void SetAuthor(std::string value) { author_ = std::move(value); }
  const std::string& LastAuthor() const { return lastAuthor_; }
  void SetLastAuthor(std::string value) { lastAuthor_ = std::move(value); }
  // Three paths write this value: the constructor stores Now() as it is, SetCreated filters and
  // clamps, and Assign copies what another object got in one of these ways.
  TDateTime Created() const { return created_; }
  // Not-a-number is ignored; other values are clamped to kMinDateTime..kMaxDateTime (years
  // 1 to 9999), the range a document can state.
  void SetCreated(TDateTime value);
  const std::string& Company() const { return company_; }
  void SetCompany(std::string value) { company_ = std::move(value); }
  const std::string& Version() const { return version_; }
  void SetVersion(std::string value) { version_ = std::move(value); }
  uint16_t WindowHeight() const { return windowHeight_; }
  void SetWindowHeight(uint16_t value) { windowHeight_ = value; }
  uint16_t WindowWidth() const { return windowWidth_; }
  void SetWindowWidth(uint16_t value) { windowWidth_ = value; }
  // Signed, unlike the window's height and width: a negative position is kept, while a width of -1
  // would arrive as 65535.
  int32_t WindowTopX() const { return windowTopX_; }
  void SetWindowTopX(int32_t value) { windowTopX_ = value; }
  int32_t WindowTopY() const { return windowTopY_; }
  void SetWindowTopY(int32_t value) { windowTopY_ = value; }
  bool ModeR1C1() const { return modeR1C1_; }
  void SetModeR1C1(bool value) { modeR1C1_ = value; }

 private:
  // The word none is ordinary text, not a marker: Author() returns it until SetAuthor or Assign
  // replaces it, and setting an empty string gives an empty author, not this default.
  std::string author_ = "none";
  std::string lastAuthor_ = "none";
  // Callers do not see this zero: the constructor names created_ in its initializer list, which
  // takes the place of the default here.
  TDateTime created_ = 0;
  std::string company_ = "none";
  std::string version_ = "11.9999";
  uint16_t windowHeight_ = 20000;
  uint16_t windowWidth_ = 20000;
  int32_t windowTopX_ = 150;
  int32_t windowTopY_ = 150;
  bool modeR1C1_ = false;
};

}  // namespace kelvane
