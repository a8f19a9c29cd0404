#include "tools/progressline.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane::convert {
namespace {

TEST(ConvertProgressLine, FitsTheTerminalWidth) {
  struct Case {
    std::string label;
    int percent;
    int width;
    std::string line;
  };
  const std::string bar30 = "[###############---------------] 50%";
  const Case cases[] = {
      // Room for everything: the full bar.
      {"reading a.csv", 50, 80, "reading a.csv " + bar30},
      // Just enough for the full bar, one column left free.
      {"reading a.csv", 50, 14 + 37 + 1, "reading a.csv " + bar30},
      // The bar shrinks first...
      {"reading a.csv", 50, 40, "reading a.csv [#########----------] 50%"},
      {"reading a.csv", 100, 32, "reading a.csv [##########] 100%"},
      // ...then the label loses its start.
      {"reading a.csv", 0, 28, "...ng a.csv [----------] 0%"},
      {"reading Zürich.csv", 50, 30, "...ürich.csv [#####-----] 50%"},
      {"reading a.csv", 50, 19, "[#####-----] 50%"},
      // Too narrow for a bar.
      {"reading a.csv", 50, 10, "50%"},
      {"reading a.csv", 50, 1, ""},
  };
  for (const Case& c : cases) {
    const std::string line = ProgressLine(c.label, c.percent, c.width);
    EXPECT_EQ(line, c.line) << c.width;
    EXPECT_LT(Columns(line), static_cast<std::size_t>(c.width)) << c.width;
  }
}

TEST(ConvertProgressLine, StatusShortensTheLabelFirst) {
  EXPECT_EQ(StatusLine("writing out.ods", " ... 1.5 s", 80), "writing out.ods ... 1.5 s");
  EXPECT_EQ(StatusLine("writing out.ods", " ... 1.5 s", 20), "...ut.ods ... 1.5 s");
  EXPECT_EQ(StatusLine("writing out.ods", " ... 1.5 s", 8), "1.5 s");
  EXPECT_EQ(StatusLine("writing out.ods", " ... 1.5 s", 4), "1.5");
}

}  // namespace
}  // namespace kelvane::convert
