/*
 * Checks XML text escaping from whole strings down to the decision on a single ampersand. The flag
 * passed to EscapeXML selects between two modes: true escapes each ampersand, false keeps those
 * that begin a reference XML defines. AppendAmpersand is then tested alone, since it makes that
 * same choice for one position in a text. Tables pair each input with its expected result.
 */
#include <gtest/gtest.h>

#include <string>

#include "kelvane/xml/ksspxml.h"

namespace kelvane {
namespace {

struct EscapeCase {
  std::string text;
  std::string expected;
};

using namespace std::string_literals;

// With true, existing references are escaped a second time, so &amp; becomes &amp;amp;. The byte
// 0xFF, which is not valid UTF-8, passes unchanged.
TEST(EscapeXMLTest, AmpersandAlwaysEscaped) {
  const EscapeCase cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {"a<b>\"c\"'d'", "a&lt;b&gt;&quot;c&quot;&apos;d&apos;"},
      {"&amp; R&D &", "&amp;amp; R&amp;D &amp;"},
      {"line\r\nnext\ttab\rcr\nlf", "line\r\nnext\ttab\rcr\nlf"},
      {"\xD0\x96\xE2\x82\xAC \xFF", "\xD0\x96\xE2\x82\xAC \xFF"},
      {"\x7F", "\x7F"},
      // Bytes XML forbids are dropped wherever they stand.
      {"a\x01"
       "b\x08\x0B\x0C\x0E\x1F\0"
       "c<"s,
       "abc&lt;"},
      {"\x01\x02\x03"s, ""},
  };
  for (const EscapeCase& c : cases)
    EXPECT_EQ(EscapeXML(c.text, true), c.expected) << c.text;
}

// R&D; has the shape of a reference but an undefined name, so its ampersand is escaped; &#1; is
// well formed but names a forbidden character.
TEST(EscapeXMLTest, AmpersandThroughTheEntityTest) {
  const EscapeCase cases[] = {
      {"&amp;", "&amp;"},
      {"AT&T", "AT&amp;T"},
      {"ends in &", "ends in &amp;"},
      {"&x y;", "&amp;x y;"},
      {"&lt;&gt;&quot;&apos;", "&lt;&gt;&quot;&apos;"},
      {"a&#10;b", "a&#10;b"},
      // Undefined references would make the document unreadable.
      {"R&D; next", "R&amp;D; next"},
      {"&nbsp;", "&amp;nbsp;"},
      {"&;", "&amp;;"},
      {"&#1;", "&amp;#1;"},
      {"<&\x01>", "&lt;&amp;&gt;"},
  };
  for (const EscapeCase& c : cases)
    EXPECT_EQ(EscapeXML(c.text, false), c.expected) << c.text;
}

TEST(EscapeXMLTest, EveryByteIsSeenWhereverItStands) {
  // One special byte in a run of plain ones, at every position of texts up to 40 bytes.
  const EscapeCase bytes[] = {
      {"\"", "&quot;"}, {"&", "&amp;"},   {"'", "&apos;"}, {"<", "&lt;"},
      {">", "&gt;"},    {"\x01", ""},     {"\x1F", ""},    {"\t", "\t"},
      {"\n", "\n"},     {"\r", "\r"},     {" ", " "},      {"\x7F", "\x7F"},
      {"\x80", "\x80"}, {"\xFF", "\xFF"}, {"!", "!"},      {"\0"s, ""},
  };
  // Lengths 1 to 40 give 820 positions for each of the 16 bytes, so an error tied to one offset
  // cannot hide.
  for (const EscapeCase& b : bytes)
    for (std::size_t length = 1; length <= 40; ++length)
      for (std::size_t at = 0; at < length; ++at) {
        std::string text(length, 'a');
        text.replace(at, 1, b.text);
        // For length 5, at 2 and a less-than sign, the input is aa<aa and the expected text
        // aa&lt;aa; for a dropped byte it is aaaa.
        const std::string expected =
            std::string(at, 'a') + b.expected + std::string(length - at - 1, 'a');
        ASSERT_EQ(EscapeXML(text, true), expected) << length << " bytes, at " << at;
      }
}

// The <a> already there must stay unescaped: only the added text is processed.
TEST(EscapeXMLTest, AppendFormAddsToWhatIsThere) {
  std::string out = "<a>";
  AppendEscapedXML(out, "x&y", true);
  AppendEscapedXML(out, "&amp;", false);
  EXPECT_EQ(out, "<a>x&amp;y&amp;");
}

struct AmpersandCase {
  std::string text;
  int32_t position;
  // True expects a bare ampersand, false the escaped form.
  bool kept;
};

TEST(AppendAmpersandTest, KeepsOnlyDefinedReferences) {
  const AmpersandCase cases[] = {
      // The five predefined references, exactly spelled.
      {"&amp;", 1, true},
      {"&lt;", 1, true},
      {"&gt;", 1, true},
      {"&quot;", 1, true},
      {"&apos;", 1, true},
      {"&AMP;", 1, false},
      {"&amp", 1, false},
      {"&name;", 1, false},
      {"&;", 1, false},
      {"&1;", 1, false},
      // Character references to characters XML allows.
      {"&#9;", 1, true},
      {"&#10;", 1, true},
      {"&#13;", 1, true},
      {"&#32;", 1, true},
      {"&#0065;", 1, true},
      {"&#x41;", 1, true},
      {"&#xD7FF;", 1, true},
      {"&#xe000;", 1, true},
      {"&#xFFFD;", 1, true},
      {"&#x10000;", 1, true},
      {"&#x10FFFF;", 1, true},
      {"&#0;", 1, false},
      {"&#8;", 1, false},
      {"&#31;", 1, false},
      {"&#xD800;", 1, false},
      {"&#xFFFE;", 1, false},
      {"&#x110000;", 1, false},
      {"&#99999999999999999999;", 1, false},
      {"&#X41;", 1, false},
      {"&#x;", 1, false},
      {"&#;", 1, false},
      {"&#1a;", 1, false},
      {"&#xG1;", 1, false},
      // The scan stops at the first semicolon or stop byte.
      {"&amp;x;", 1, true},
      {"&am p;", 1, false},
      {"&amp\t;", 1, false},
      {"&lt<;", 1, false},
      {"&amp&amp;", 1, false},
      {"&amp'x;", 1, false},
      {"&amp\"x;", 1, false},
      {"&amp>x;", 1, false},
      {"&amp\r;", 1, false},
      {"&amp\n;", 1, false},
      // Position is 1-based and may point anywhere in the text.
      {"R&D &amp;", 2, false},
      {"R&D &amp;", 5, true},
      {"tail&", 5, false},
      {"&", 1, false},
  };
  for (const AmpersandCase& c : cases) {
    // The prefix shows that the result is appended to, not replaced.
    std::string result = "pre";
    // Only the character at the position is written; the rest of the reference is left to the
    // caller, so &amp; at 1 gives pre& and no more.
    AppendAmpersand(c.text, c.position, result);
    EXPECT_EQ(result, c.kept ? "pre&" : "pre&amp;") << c.text << " at " << c.position;
  }
}

TEST(AppendAmpersandTest, PositionOutsideTheTextGivesAnEscapedAmpersand) {
  // The text has five characters, so 0 and 6 are the nearest positions outside it. The expected
  // text is the escaped ampersand, not a copy of the input, which happens to read the same.
  for (int32_t position : {0, -1, 6, 100}) {
    std::string result;
    AppendAmpersand("&amp;", position, result);
    EXPECT_EQ(result, "&amp;") << position;
  }
}

TEST(MakeAttrPairTest, NameFirstValueSecond) {
  const TKAttrArray pair = MakeAttrPair("ss:Name", "Sheet 1");
  EXPECT_EQ(pair[0], "ss:Name");
  EXPECT_EQ(pair[1], "Sheet 1");
}

}  // namespace
}  // namespace kelvane
