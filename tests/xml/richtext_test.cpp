/*
 * Turns rich text into a list of runs and compares it with a one-line description. RichTextRuns
 * fills the vector and returns whether tags were kept as markup; Describe then flattens the runs
 * so that a table row can state text, properties and boundaries in one string. The tables cover
 * the tags, the Font attributes and the text itself, which is the plain reading with references
 * resolved and line ends unified.
 */
#include "kelvane/xml/richtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvane {
namespace {

// Runs as one line: each run's set properties in brackets, then its text.
std::string Describe(const std::vector<TKTextRun>& runs) {
  std::string out;
  for (const TKTextRun& run : runs) {
    const TKTextProperties& p = run.Properties;
    std::string tags;
    auto add = [&tags](const std::string& tag) { tags += (tags.empty() ? "" : ",") + tag; };
    if (p.Bold) add("b");
    if (p.Italic) add("i");
    if (p.Underline) add("u");
    if (p.StrikeOut) add("s");
    if (p.Script == TKTextScript::Superscript) add("sup");
    if (p.Script == TKTextScript::Subscript) add("sub");
    if (!p.FontName.empty()) add("face=" + p.FontName);
    // Tenths of a unit as a whole number, so 10.5 gives 105; zero stands for no size set.
    if (p.FontSize != 0) add("size=" + std::to_string(static_cast<int>(p.FontSize * 10)));
    if (!p.Color.empty()) add("color=" + p.Color);
    // The bar ends each run, so [b]ab| is one run and [b]a|[b]b| would be two.
    out += "[" + tags + "]" + run.Text + "|";
  }
  return out;
}

struct RichCase {
  std::string text;
  std::string runs;
  bool hasMarkup;
};

TEST(RichTextTest, TagsGiveTheRunsTheirProperties) {
  const RichCase cases[] = {
      {"<B>bold</B> text", "[b]bold|[] text|", true},
      {"a<I>b</I>c<U>d</U>e<S>f</S>", "[]a|[i]b|[]c|[u]d|[]e|[s]f|", true},
      {"<B>A<I>x</I>B</B>", "[b]A|[b,i]x|[b]B|", true},
      {"H<Sub>2</Sub>O x<Sup>2</Sup>", "[]H|[sub]2|[]O x|[sup]2|", true},
      {"<Strong>s</Strong><Em>e</Em><Strike>k</Strike>", "[b]s|[i]e|[s]k|", true},
      {"<b>lower</b><sUb>case</sUb>", "[b]lower|[sub]case|", true},
      // Tags of other names keep their text.
      {"<Span>x</Span><Q>y</Q>", "[]xy|", true},
      // Equal neighbours join; empty elements leave no run.
      {"<B>a</B><B>b</B><I></I>", "[b]ab|", true},
      {"<B></B>", "", true},
  };
  for (const RichCase& c : cases) {
    std::vector<TKTextRun> runs;
    EXPECT_EQ(RichTextRuns(c.text, runs), c.hasMarkup) << c.text;
    EXPECT_EQ(Describe(runs), c.runs) << c.text;
  }
}

// Attribute names match with html:, x: or no prefix, and in other case. Colours come out as six
// upper-case digits: #0f0 doubles each digit to #00FF00, and Navy becomes #000080.
TEST(RichTextTest, FontAttributes) {
  const RichCase cases[] = {
      {"<Font html:Face=\"Times New Roman\">t</Font>", "[face=Times New Roman]t|", true},
      {"<Font html:Size=\"14\">t</Font>", "[size=140]t|", true},
      {"<Font Size='10.5'>t</Font>", "[size=105]t|", true},
      {"<Font html:Color=\"#ff0000\">r</Font>", "[color=#FF0000]r|", true},
      {"<Font COLOR='#0f0'>g</Font>", "[color=#00FF00]g|", true},
      {"<Font html:Color='Navy'>n</Font>", "[color=#000080]n|", true},
      {"<Font html:Face='A' html:Size='9' html:Color='#010203'>x</Font>",
       "[face=A,size=90,color=#010203]x|", true},
      {"<Font x:Face='R&amp;D'>x</Font>", "[face=R&D]x|", true},
      // Values that say nothing usable are ignored, the text stays.
      {"<Font html:Color='#12345' html:Size='0'>x</Font>", "[]x|", true},
      {"<Font html:Color='reddish' html:Size='12pt' html:Face=''>x</Font>", "[]x|", true},
      {"<Font html:Size='500'>x</Font>", "[]x|", true},
      // Inner tags override outer ones and give them back at their end.
      {"<Font html:Color='red'>a<Font html:Color='blue'>b</Font>c</Font>",
       "[color=#FF0000]a|[color=#0000FF]b|[color=#FF0000]c|", true},
      // Attributes on other tags add nothing but do not disturb the tag.
      {"<B html:Color='red'>x</B>", "[b]x|", true},
  };
  for (const RichCase& c : cases) {
    std::vector<TKTextRun> runs;
    EXPECT_EQ(RichTextRuns(c.text, runs), c.hasMarkup) << c.text;
    EXPECT_EQ(Describe(runs), c.runs) << c.text;
  }
}

// The text reads as a reader of the escaped form shows it, with or without kept tags.
TEST(RichTextTest, TextIsWhatReadersShow) {
  const RichCase cases[] = {
      {"", "", false},
      {"plain &amp; <x &#65;", "[]plain & <x &#65;|", false},
      {"<B>x</I>", "[]<B>x</I>|", false},
      {"a<B>b</B> & <I>c", "[]a|[b]b|[] & <I>c|", true},
      {"<B>&amp;&lt;&#65;&#x416;</B>", "[b]&<A\xD0\x96|", true},
      {"<B>R&D; &nbsp;</B>", "[b]R&D; &nbsp;|", true},
      {"<B>a\r\nb\nc\rd</B>", "[b]a\nb\nc\nd|", true},
      {"a\r\nb\rc", "[]a\nb\nc|", false},
      {"<B>x\x01y</B>", "[b]xy|", true},
      {"<B>\"q\" 'a' x>y</B>", "[b]\"q\" 'a' x>y|", true},
      {"x<B>y", "[]x<B>y|", false},
      {"<B>a</B><U>b", "[b]a|[]<U>b|", true},
      {"<br/><B>a</B>", "[]<br/>|[b]a|", true},
      {"<B>\xD0\x96\xC3\xA9</B>", "[b]\xD0\x96\xC3\xA9|", true},
  };
  for (const RichCase& c : cases) {
    std::vector<TKTextRun> runs;
    EXPECT_EQ(RichTextRuns(c.text, runs), c.hasMarkup) << c.text;
    EXPECT_EQ(Describe(runs), c.runs) << c.text;
  }
}

TEST(RichTextTest, RunsAreReplacedNotAppended) {
  std::vector<TKTextRun> runs;
  RichTextRuns("<B>a</B>", runs);
  // Had this call appended, [b]a| would come first in the description.
  RichTextRuns("<I>b</I>", runs);
  EXPECT_EQ(Describe(runs), "[i]b|");
  // Empty text clears the vector too, so no run of the previous call is left.
  EXPECT_FALSE(RichTextRuns("", runs));
  EXPECT_TRUE(runs.empty());
  // A default-constructed value has no property set and counts as plain; Bold alone ends that.
  EXPECT_TRUE(TKTextProperties{}.IsPlain());
  TKTextProperties bold;
  bold.Bold = true;
  EXPECT_FALSE(bold.IsPlain());
}

}  // namespace
}  // namespace kelvane
