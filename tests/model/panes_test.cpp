// Frozen and split panes of a sheet's window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kelvane/model/options.h"

namespace kelvane {
namespace {

// A snapshot of everything a sheet's options say about panes, so that one comparison covers all of
// it. The field order is that of the brace lists in ViewOf and in the tests; swapping two fields
// of the same type would still compile and mix up their values.
struct PaneView {
  TKPaneState state;
  int32_t freezeColumn, freezeRow;
  double splitX, splitY;
  int32_t topLeftColumn, topLeftRow;
  TKPane active;
  friend bool operator==(const PaneView&, const PaneView&) = default;
};

PaneView ViewOf(const TKSheetOptions& o) {
  return {o.PaneState(), o.FreezeColumn(),      o.FreezeRow(),      o.SplitX(),
          o.SplitY(),    o.PaneTopLeftColumn(), o.PaneTopLeftRow(), o.ActivePane()};
}

// GoogleTest finds this operator through the namespace of PaneView and prints readable values when
// a comparison fails.
std::ostream& operator<<(std::ostream& out, const PaneView& v) {
  return out << "state " << v.state << " freeze " << v.freezeColumn << "," << v.freezeRow
             << " split " << v.splitX << "," << v.splitY << " top left " << v.topLeftColumn << ","
             << v.topLeftRow << " active " << v.active;
}

TEST(Panes, ANewWindowHasOnePane) {
  EXPECT_EQ(ViewOf(TKSheetOptions()), (PaneView{KPaneNone, 0, 0, 0, 0, 0, 0, KPaneTopLeft}));
}

TEST(Panes, FreezingNamesTheFirstUnfrozenCellAndActivatesTheScrolledPane) {
  struct Case {
    int32_t column, row;
    PaneView expected;
  };
  // The fourth case is the last cell of the largest sheet, XFD1048576, and the fifth shows that
  // freezing at 0, 0 removes the division.
  const Case cases[] = {
      {0, 1, {KPaneFrozen, 0, 1, 0, 0, 0, 1, KPaneBottomLeft}},   // A2: the header row
      {1, 0, {KPaneFrozen, 1, 0, 0, 0, 1, 0, KPaneTopRight}},     // B1: the first column
      {2, 3, {KPaneFrozen, 2, 3, 0, 0, 2, 3, KPaneBottomRight}},  // C4
      {16383, 1048575, {KPaneFrozen, 16383, 1048575, 0, 0, 16383, 1048575, KPaneBottomRight}},
      {0, 0, {KPaneNone, 0, 0, 0, 0, 0, 0, KPaneTopLeft}},
  };
  for (const Case& c : cases) {
    TKSheetOptions o;
    // A split is set first, so the zero split sizes expected in each case prove that freezing
    // replaced it.
    o.SetSplitPanes(10, 10);
    o.SetFreezePanes(c.column, c.row);
    EXPECT_EQ(ViewOf(o), c.expected) << c.column << "," << c.row;
  }
}

TEST(Panes, PositionsOutsideTheLargestSheetAreIgnored) {
  TKSheetOptions o;
  o.SetFreezePanes(1, 2);
  const PaneView before = ViewOf(o);
  // Positions count from 0, so 16384 and 1048576 are one past the end. One bad coordinate rejects
  // the pair, and the valid one is not applied.
  for (const auto& [column, row] : {std::pair{-1, 1}, {1, -1}, {16384, 1}, {1, 1048576}}) {
    o.SetFreezePanes(column, row);
    o.SetPaneTopLeftCell(column, row);
    EXPECT_EQ(ViewOf(o), before) << column << "," << row;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN needs its own case because it compares false with everything, so a plain test for negative
  // values would let it through.
  for (const auto& [x, y] : {std::pair{-1.0, 5.0}, {5.0, -0.5}, {nan, 5.0}, {5.0, inf}}) {
    o.SetSplitPanes(x, y);
    EXPECT_EQ(ViewOf(o), before) << x << "," << y;
  }
}

TEST(Panes, SplittingKeepsPointsToATwentiethAndReplacesAFreeze) {
  TKSheetOptions o;
  o.SetFreezePanes(3, 3);
  // 100.026 times 20 is 2000.52, which rounds to 2001 twentieths, or 100.05 points.
  o.SetSplitPanes(100.026, 0);
  EXPECT_EQ(ViewOf(o), (PaneView{KPaneSplit, 0, 0, 100.05, 0, 0, 0, KPaneTopRight}));
  o.SetSplitPanes(0, 40);
  EXPECT_EQ(ViewOf(o), (PaneView{KPaneSplit, 0, 0, 0, 40, 0, 0, KPaneBottomLeft}));
  o.SetSplitPanes(0, 0);
  EXPECT_EQ(o.PaneState(), KPaneNone);
}

TEST(Panes, AnActivePaneThatTheDivisionLacksReadsAsTheScrolledOne) {
  TKSheetOptions o;
  o.SetActivePane(KPaneBottomRight);
  EXPECT_EQ(o.ActivePane(), KPaneTopLeft);  // one pane
  o.SetFreezePanes(0, 2);                   // rows: top left and bottom left
  o.SetActivePane(KPaneTopLeft);
  EXPECT_EQ(o.ActivePane(), KPaneTopLeft);
  // With only rows divided there is no right-hand pane, so the scrolled pane, bottom left, is
  // reported.
  o.SetActivePane(KPaneTopRight);
  EXPECT_EQ(o.ActivePane(), KPaneBottomLeft);
  o.SetSplitPanes(50, 50);  // four panes
  o.SetActivePane(KPaneTopRight);
  EXPECT_EQ(o.ActivePane(), KPaneTopRight);
  // 7 is no pane at all, so the earlier choice stays.
  o.SetActivePane(static_cast<TKPane>(7));
  EXPECT_EQ(o.ActivePane(), KPaneTopRight);
}

TEST(Panes, TheScrolledPanesTopLeftCellIsKeptAndCopiedWithTheRest) {
  TKSheetOptions o;
  o.SetFreezePanes(1, 1);
  // Scrolling moves only the top left cell of the scrolled pane; the freeze itself stays at 1, 1.
  o.SetPaneTopLeftCell(4, 30);
  o.SetActivePane(KPaneBottomLeft);
  TKSheetOptions copy;
  copy.Assign(&o);
  EXPECT_EQ(ViewOf(copy), (PaneView{KPaneFrozen, 1, 1, 0, 0, 4, 30, KPaneBottomLeft}));
  o.ClearPanes();
  EXPECT_EQ(ViewOf(o), ViewOf(TKSheetOptions()));
}

}  // namespace
}  // namespace kelvane
