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

// The time left follows the percentage while the bar keeps 10 cells and the label 4
// columns; on a narrower terminal it goes first.
TEST(ConvertProgressLine, TheTimeLeftFollowsThePercentageWhileThereIsRoom) {
  EXPECT_EQ(ProgressLine("reading a.csv", 50, 80, "0:12 left"),
            "reading a.csv [###############---------------] 50% 0:12 left");
  EXPECT_EQ(ProgressLine("reading a.csv", 50, 41, "0:12 left"),
            "reading a.csv [#####-----] 50% 0:12 left");
  EXPECT_EQ(ProgressLine("reading a.csv", 50, 40, "0:12 left"),
            "...ing a.csv [#####-----] 50% 0:12 left");
  EXPECT_EQ(ProgressLine("reading a.csv", 50, 31, "0:12 left"),
            ProgressLine("reading a.csv", 50, 31));
  for (int width = 1; width < 90; ++width)
    EXPECT_LT(Columns(ProgressLine("reading Zürich.csv", 7, width, "1:02:03 left")),
              static_cast<std::size_t>(width))
        << width;
}

TEST(ConvertProgressLine, TimeLeftInMinutesAndHours) {
  EXPECT_EQ(TimeLeftText(0), "0:00 left");
  EXPECT_EQ(TimeLeftText(4.2), "0:05 left");  // rounded up
  EXPECT_EQ(TimeLeftText(59.5), "1:00 left");
  EXPECT_EQ(TimeLeftText(750), "12:30 left");
  EXPECT_EQ(TimeLeftText(3723), "1:02:03 left");
  EXPECT_EQ(TimeLeftText(-3), "0:00 left");
}

TEST(ConvertProgressLine, StatusShortensTheLabelFirst) {
  EXPECT_EQ(StatusLine("writing out.ods", " ... 1.5 s", 80), "writing out.ods ... 1.5 s");
  EXPECT_EQ(StatusLine("writing out.ods", " ... 1.5 s", 20), "...ut.ods ... 1.5 s");
  EXPECT_EQ(StatusLine("writing out.ods", " ... 1.5 s", 8), "1.5 s");
  EXPECT_EQ(StatusLine("writing out.ods", " ... 1.5 s", 4), "1.5");
}

}  // namespace
}  // namespace kelvane::convert
