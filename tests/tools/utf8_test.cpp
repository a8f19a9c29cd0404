/*
 * Runs one table of byte strings through FindInvalidUtf8 and RepairUtf8 and checks the offset of
 * the first bad byte, the repaired text and the number of replacements.
 */
#include "tools/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kelvane::convert {
namespace {

TEST(ConvertUtf8, EachIllFormedPartBecomesOneReplacementCharacter) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t firstInvalid;  // npos: well-formed
    std::string repaired;
    std::size_t replaced;
  };
  constexpr std::size_t kNone = std::string_view::npos;
  // A sequence cut off after a valid start counts once, as \xE2\x82 does. Where the second byte
  // cannot follow its lead, as \x80 after \xE0, each byte counts by itself, so \xE0\x80\xAF gives
  // three.
  const Case cases[] = {
      {"Ascii", "plain, text\n", kNone, "plain, text\n", 0},
      {"EveryLength", "é€😀\U0010FFFF", kNone, "é€😀\U0010FFFF", 0},
      {"Empty", "", kNone, "", 0},
      {"StrayContinuation", "a\x80z", 1, "a\uFFFDz", 1},
      {"TwoStrayContinuations", "\x80\xBF", 0, "\uFFFD\uFFFD", 2},
      {"NeverALead", "x\xFFy\xC0\xC1", 1, "x\uFFFDy\uFFFD\uFFFD", 3},
      {"CutOffAtTheEnd", "ab\xE2\x82", 2, "ab\uFFFD", 1},
      {"CutOffBeforeAscii", "\xF0\x9F\x98z", 0, "\uFFFDz", 1},
      {"OverlongThreeBytes", "\xE0\x80\xAF", 0, "\uFFFD\uFFFD\uFFFD", 3},
      {"OverlongFourBytes", "\xF0\x8F\xBF\xBF", 0, "\uFFFD\uFFFD\uFFFD\uFFFD", 4},
      {"EncodedSurrogate", "\xED\xA0\x80", 0, "\uFFFD\uFFFD\uFFFD", 3},
      {"PastTheLastCodePoint", "\xF4\x90\x80\x80", 0, "\uFFFD\uFFFD\uFFFD\uFFFD", 4},
      {"LeadFollowedByLead", "\xC3\xC3\xA9", 0, "\uFFFDé", 1},
      {"WellFormedAroundIllFormed", "日\xFE本", 3, "日\uFFFD本", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindInvalidUtf8(c.text), c.firstInvalid) << c.name;
    // RepairUtf8 changes its argument in place, so it works on a copy of the table's text.
    std::string text = c.text;
    EXPECT_EQ(RepairUtf8(text), c.replaced) << c.name;
    EXPECT_EQ(text, c.repaired) << c.name;
    // Repaired text must pass the search, which shows that no bad byte was left behind.
    EXPECT_EQ(FindInvalidUtf8(text), kNone) << c.name;
  }
}

}  // namespace
}  // namespace kelvane::convert
