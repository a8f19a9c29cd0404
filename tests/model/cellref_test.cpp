// A1 references both ways, and the texts that are none.
#include "kelvane/model/cellref.h"

#include <gtest/gtest.h>

#include <limits>

#include "kelvane/toolkit/errors.h"

namespace kelvane {
namespace {

// Column letters count in base 26 without a zero digit, so the cases sit where the length changes:
// 25 is Z, 26 is AA, 701 (26 + 676 - 1) is ZZ and 702 is AAA. The last case has the largest
// int32_t index on both axes; its one-based row, 2147483648, no longer fits an int32_t.
TEST(CellReference, IndexesAndTextsConvertBothWays) {
  const struct {
    int32_t column, row;
    const char* text;
  } cases[] = {{0, 0, "A1"},
               {1, 6, "B7"},
               {25, 0, "Z1"},
               {26, 9, "AA10"},
               {701, 99, "ZZ100"},
               {702, 0, "AAA1"},
               {16383, 1048575, "XFD1048576"},
               {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(),
                "FXSHRXX2147483648"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(A1Reference(c.column, c.row), c.text);
    int32_t column = -1, row = -1;
    ASSERT_TRUE(ParseA1Reference(c.text, column, row));
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
  }
  EXPECT_THROW(A1Reference(-1, 0), EKelvaneError);
  EXPECT_THROW(A1Reference(0, -1), EKelvaneError);
}

TEST(CellReference, LowerCaseAndDollarsReadButNothingElse) {
  int32_t column = -1, row = -1;
  for (const char* text : {"b7", "$B7", "B$7", "$b$7"}) {
    SCOPED_TRACE(text);
    ASSERT_TRUE(ParseA1Reference(text, column, row));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 6);
  }
  // B2147483649 and FXSHRXY1 each lie one past the largest index.
  for (const char* text : {"", "B", "7", "B0", "B07", "B7 ", " B7", "B-7", "$$B7", "B7$", "B7C",
                           "Ä1", "[1", "@1", "B2147483649", "FXSHRXY1"}) {
    SCOPED_TRACE(text);
    // The parser must leave both outputs alone when it refuses a text; -5 is no index it could
    // produce.
    column = row = -5;
    EXPECT_FALSE(ParseA1Reference(text, column, row));
    EXPECT_EQ(column, -5);
    EXPECT_EQ(row, -5);
  }
}

}  // namespace
}  // namespace kelvane
