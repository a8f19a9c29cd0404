/*
 * Checks the scanner that escapes free text but lets through tags that are well formed and
 * properly paired. Case tables go through ExpectCases, which runs both the copying and the
 * copy-avoiding form and compares text and markup flag. The tables lead from plain text over
 * accepted tags to rejected ones and dropped control bytes. A seeded random test then does without
 * fixed expectations and checks rules that must hold for whatever comes out: no forbidden bytes,
 * balanced tags and only defined references.
 */
#include "kelvane/xml/markup.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string>

namespace kelvane {
namespace {

struct MarkupCase {
  std::string text;
  std::string expected;
  // True when at least one tag survives as markup, not when the input merely contains angle
  // brackets.
  bool hasMarkup;
};

void ExpectCases(const MarkupCase* begin, const MarkupCase* end) {
  for (const MarkupCase* c = begin; c != end; ++c) {
    std::string result;
    bool hasMarkup = false;
    EscapeMarkupText(c->text, result, hasMarkup);
    EXPECT_EQ(result, c->expected) << c->text;
    EXPECT_EQ(hasMarkup, c->hasMarkup) << c->text;
    // The form that skips the copy for plain texts gives the same result.
    std::string scratch;
    // Starting from the opposite of the expected value makes the check fail if the call leaves the
    // flag unset.
    bool scratchMarkup = !c->hasMarkup;
    EXPECT_EQ(EscapedMarkupText(c->text, scratch, scratchMarkup), c->expected) << c->text;
    EXPECT_EQ(scratchMarkup, c->hasMarkup) << c->text;
  }
}

// std::begin and std::end take the array's length from its type, so the argument must be the array
// itself, not a pointer to it.
#define EXPECT_MARKUP_CASES(cases) ExpectCases(std::begin(cases), std::end(cases))

// Both CR LF and a lone LF become one &#10;, while a CR without LF stays. So CR CR LF LF gives a
// CR and two references: the first CR is alone, the second belongs to the LF.
TEST(MarkupTest, TextWithoutTags) {
  const MarkupCase cases[] = {
      {"", "", false},
      {"plain", "plain", false},
      {"a&b c", "a&amp;b c", false},
      {"&amp; &lt; &#10; &#x41;", "&amp; &lt; &#10; &#x41;", false},
      {"R&D; next &nbsp; &; &#1;", "R&amp;D; next &amp;nbsp; &amp;; &amp;#1;", false},
      {"a\r\nb", "a&#10;b", false},
      {"a\nb", "a&#10;b", false},
      {"a\rb", "a\rb", false},
      {"end\r", "end\r", false},
      {"\r\r\n\n", "\r&#10;&#10;", false},
      {"\"q\" 'a' x>y", "&quot;q&quot; &apos;a&apos; x&gt;y", false},
      {"\t\xD0\x96\xFF", "\t\xD0\x96\xFF", false},
  };
  EXPECT_MARKUP_CASES(cases);
}

// A plain text comes back as itself; every byte that needs work is found wherever it
// stands, in short texts and in the word-at-a-time scan of longer ones.
TEST(MarkupTest, PlainTextsAreHandedBackUncopied) {
  std::string scratch = "left over";
  bool hasMarkup = true;
  const std::string plain = "item 42 \xD0\x96 0.25 (x) [y] {z} #;=/?";
  // Comparing addresses proves that the argument itself is returned; a copy with equal text would
  // fail. The text must therefore outlive the use of the result.
  EXPECT_EQ(&EscapedMarkupText(plain, scratch, hasMarkup), &plain);
  EXPECT_FALSE(hasMarkup);

  const char special[] = {'\t', '\n', '\r', '\x01', '\x1F', '"', '&', '\'', '<', '>'};
  for (std::size_t size : {5, 15, 16, 19, 33}) {
    for (char c : special) {
      for (std::size_t at = 0; at < size; ++at) {
        std::string text(size, 'a');
        text[at] = c;
        std::string expected;
        bool expectedMarkup = false;
        EscapeMarkupText(text, expected, expectedMarkup);
        std::string result;
        EXPECT_EQ(EscapedMarkupText(text, result, hasMarkup), expected)
            << static_cast<int>(c) << " at " << at << " of " << size;
      }
    }
  }
}

TEST(MarkupTest, AcceptedPairsStayAsWritten) {
  const MarkupCase cases[] = {
      {"<B>bold</B> text", "<B>bold</B> text", true},
      {"a<B>b</B> & <I>c", "a<B>b</B> &amp; &lt;I&gt;c", true},
      {"<B>x<I>y</I>z</B>", "<B>x<I>y</I>z</B>", true},
      {"<B>A<I>x</I>B</B>", "<B>A<I>x</I>B</B>", true},
      {"<Font html:Color='#FF0000'>red</Font>", "<Font html:Color='#FF0000'>red</Font>", true},
      {"<F face='Times New Roman'>x</F>", "<F face='Times New Roman'>x</F>", true},
      {"<F a = \"1\"\tb='2' >x</F >", "<F a = \"1\"\tb='2' >x</F >", true},
      {"<F\r\na='1'\n>x</F>", "<F\r\na='1'\n>x</F>", true},
      {"<ns:B_x.y-z1>x</ns:B_x.y-z1>", "<ns:B_x.y-z1>x</ns:B_x.y-z1>", true},
      {"<_a>x</_a><:b></:b>", "<_a>x</_a><:b></:b>", true},
      {"<B></B>", "<B></B>", true},
      {"<B>line\r\nbreak</B>", "<B>line&#10;break</B>", true},
      // Inside a value a less-than sign is escaped and ampersands pass the entity test.
      {"<F a=\"x<y\">t</F>", "<F a=\"x&lt;y\">t</F>", true},
      {"<F a=\"R&D &amp;\">t</F>", "<F a=\"R&amp;D &amp;\">t</F>", true},
  };
  EXPECT_MARKUP_CASES(cases);
}

TEST(MarkupTest, RejectedTagsAreEscaped) {
  const MarkupCase cases[] = {
      {"1<2", "1&lt;2", false},
      {"x<y z", "x&lt;y z", false},
      {"<br/>", "&lt;br/&gt;", false},
      {"<br />", "&lt;br /&gt;", false},
      {"<a x=1>t</a>", "&lt;a x=1&gt;t&lt;/a&gt;", false},
      {"< a>t</a>", "&lt; a&gt;t&lt;/a&gt;", false},
      {"<a x>t</a>", "&lt;a x&gt;t&lt;/a&gt;", false},
      {"<a x=\"1\" y>t</a>", "&lt;a x=&quot;1&quot; y&gt;t&lt;/a&gt;", false},
      {"<a x=\"1=2\">t</a>", "&lt;a x=&quot;1=2&quot;&gt;t&lt;/a&gt;", false},
      {"<a x=\">\">t</a>", "&lt;a x=&quot;&gt;&quot;&gt;t&lt;/a&gt;", false},
      {"<F a='say \"hi\"'>t</F>", "&lt;F a=&apos;say &quot;hi&quot;&apos;&gt;t&lt;/F&gt;", false},
      {"<a x=\"1\"", "&lt;a x=&quot;1&quot;", false},
      {"<a<b>", "&lt;a&lt;b&gt;", false},
      {"<a/b>", "&lt;a/b&gt;", false},
      {"</ b>", "&lt;/ b&gt;", false},
      {"<B>x</I>", "&lt;B&gt;x&lt;/I&gt;", false},
      {"<B>x</I><U>y</U>", "&lt;B&gt;x&lt;/I&gt;<U>y</U>", true},
      {"<b>x</B>", "&lt;b&gt;x&lt;/B&gt;", false},
      {"x<B>y", "x&lt;B&gt;y", false},
      {"</B>y", "&lt;/B&gt;y", false},
      {"<B><I>x</B></I>", "&lt;B&gt;<I>x&lt;/B&gt;</I>", true},
      // A rejected tag is written as text: every ampersand escaped, CR and LF as they are.
      {"<a &amp;>", "&lt;a &amp;amp;&gt;", false},
      {"<a\r\nb c>", "&lt;a\r\nb c&gt;", false},
      // An unmatched start tag is escaped from its accepted text.
      {"<F a=\"x<y\">t", "&lt;F a=&quot;x&amp;lt;y&quot;&gt;t", false},
  };
  EXPECT_MARKUP_CASES(cases);
}

// Both tags of a pair suffer when one is bad: after a rejected start tag its end tag finds no
// partner, and after a rejected end tag the start tag stays open.
TEST(MarkupTest, TagsThatNoXMLReaderAcceptsAreEscaped) {
  const MarkupCase cases[] = {
      {"<>x</>", "&lt;&gt;x&lt;/&gt;", false},
      {"<B =\"v\">x</B>", "&lt;B =&quot;v&quot;&gt;x&lt;/B&gt;", false},
      {"<B=\"v\">x</>", "&lt;B=&quot;v&quot;&gt;x&lt;/&gt;", false},
      {"<B a='1\">x</B>", "&lt;B a=&apos;1&quot;&gt;x&lt;/B&gt;", false},
      {"<B a=\"1\" a=\"2\">x</B>", "&lt;B a=&quot;1&quot; a=&quot;2&quot;&gt;x&lt;/B&gt;", false},
      {"<B>x</B a=\"1\">", "&lt;B&gt;x&lt;/B a=&quot;1&quot;&gt;", false},
      {"<B a=\"1\"b=\"2\">x</B>", "&lt;B a=&quot;1&quot;b=&quot;2&quot;&gt;x&lt;/B&gt;", false},
      {"<1>x</1>", "&lt;1&gt;x&lt;/1&gt;", false},
      {"<B 1a='v'>x</B>", "&lt;B 1a=&apos;v&apos;&gt;x&lt;/B&gt;", false},
      {"<-B>x</-B>", "&lt;-B&gt;x&lt;/-B&gt;", false},
      {"<\xC3\xA9>x</\xC3\xA9>", "&lt;\xC3\xA9&gt;x&lt;/\xC3\xA9&gt;", false},
      {"<B\xC3\xA9>x</B\xC3\xA9>", "&lt;B\xC3\xA9&gt;x&lt;/B\xC3\xA9&gt;", false},
      {"<//B>x</B>", "&lt;//B&gt;x&lt;/B&gt;", false},
      {"<B>x<//B>", "&lt;B&gt;x&lt;//B&gt;", false},
      // One bad tag does not spoil its neighbours.
      {"<1>a</1><B>b</B>", "&lt;1&gt;a&lt;/1&gt;<B>b</B>", true},
  };
  EXPECT_MARKUP_CASES(cases);
}

// Tags and references are judged as if the bytes were absent, so an ampersand, 0x0C and amp;
// together read as a defined reference.
TEST(MarkupTest, ForbiddenControlBytesAreDroppedEverywhere) {
  using namespace std::string_literals;
  // Literals are split after a hex escape where the next character is a hex digit, which would
  // otherwise join the escape. The s suffix keeps text beyond a zero byte.
  const MarkupCase cases[] = {
      {"a\x01"
       "b\x1F"
       "c"s,
       "abc", false},
      {"x\0y"s, "xy", false},
      {"<B>x\x02</B>"s, "<B>x</B>", true},
      {"<F a='\x03v'>t</F>"s, "<F a='v'>t</F>", true},
      {"<br\x04/>"s, "&lt;br/&gt;", false},
      {"x<B\x05>y"s, "x&lt;B&gt;y", false},
      {"1<2\x0B"
       "3"s,
       "1&lt;23", false},
      {"&\x0C"
       "amp;"s,
       "&amp;", false},
  };
  EXPECT_MARKUP_CASES(cases);
}

TEST(MarkupTest, OutputsAreResetFirst) {
  std::string result = "stale";
  bool hasMarkup = true;
  EscapeMarkupText("x", result, hasMarkup);
  EXPECT_EQ(result, "x");
  EXPECT_FALSE(hasMarkup);
  // A reused result string, and the text itself as the result.
  EscapeMarkupText("<B>a</B>&", result, hasMarkup);
  EXPECT_EQ(result, "<B>a</B>&amp;");
  EXPECT_TRUE(hasMarkup);
  // Input and output are the same string, so the text must be read before the result is reset. It
  // stays unchanged on this second pass because its tags pair and its ampersand begins a defined
  // reference.
  EscapeMarkupText(result, result, hasMarkup);
  EXPECT_EQ(result, "<B>a</B>&amp;");
}

// Whether the ampersand at i begins a reference that XML defines.
bool BeginsDefinedReference(const std::string& s, std::size_t i) {
  const std::size_t semicolon = s.find(';', i);
  if (semicolon == std::string::npos) return false;
  const std::string body = s.substr(i + 1, semicolon - i - 1);
  for (const char* name : {"amp", "lt", "gt", "quot", "apos"})
    if (body == name) return true;
  if (body.size() < 2 || body[0] != '#') return false;
  const bool hex = body[1] == 'x';
  const std::string digits = body.substr(hex ? 2 : 1);
  // Seven digits are enough, as 0x10FFFF is 1114111 in decimal. The limit also keeps std::stoul
  // from overflowing.
  if (digits.empty() || digits.size() > 7) return false;
  for (char c : digits)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
              : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  const unsigned long code = std::stoul(digits, nullptr, hex ? 16 : 10);
  // These ranges leave out the surrogates 0xD800 to 0xDFFF as well as 0xFFFE and 0xFFFF.
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

TEST(MarkupTest, ArbitraryTextNeverYieldsForbiddenBytesOrStrayMarkup) {
  // A tiny deterministic fuzzer over the bytes that matter to the scanner.
  using namespace std::string_literals;
  const std::string alphabet = "<>/=\"' &;#ampltBIx1\r\n\t\x01\0"s;
  // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
  std::mt19937 random(12345);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n)
      text.push_back(alphabet[pick(random)]);
    std::string result;
    bool hasMarkup = false;
    EscapeMarkupText(text, result, hasMarkup);
    // Rises at a start tag and falls at an end tag; names are not compared.
    int depth = 0;
    for (std::size_t i = 0; i < result.size(); ++i) {
      const auto c = static_cast<unsigned char>(result[i]);
      ASSERT_FALSE(c < 0x20 && c != '\t' && c != '\n' && c != '\r') << text;
      if (c == '<') {
        ASSERT_TRUE(hasMarkup) << text;
        const std::string next = result.substr(i + 1, 2);
        const bool closing = !next.empty() && next[0] == '/';
        const std::size_t nameAt = closing ? 1 : 0;
        // A letter suffices as name start because the alphabet has neither underscore nor colon,
        // which may also begin a name.
        ASSERT_TRUE(nameAt < next.size() && std::isalpha(static_cast<unsigned char>(next[nameAt])))
            << text;
        depth += closing ? -1 : 1;
        ASSERT_GE(depth, 0) << text;
      }
      if (c == '&') {
        ASSERT_TRUE(BeginsDefinedReference(result, i)) << text << " -> " << result;
      }
    }
    // A remainder above zero means a start tag was let through without its end tag.
    ASSERT_EQ(depth, 0) << text << " -> " << result;
  }
}

}  // namespace
}  // namespace kelvane
