/*
 * Drives the XML writer over an in-memory stream and compares the exact bytes it leaves, CR LF
 * breaks and indentation included. The fixture's Start() sets the indentation and attaches the
 * stream, the test body issues tags, and Output() finishes the document and returns the text.
 * Settings such as the tab length have to be made before the start, since a started writer ignores
 * them. Finishing closes the elements still open, so the expected strings contain end tags that no
 * test line writes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/ksspxml.h"
#include "tests/xml/writer_fixtures.h"

namespace kelvane {
namespace {

using testing::Bracket;

// GoogleTest builds a new fixture for each test, so settings, attributes and open elements do not
// carry over from one test to the next.
class WriterTest : public ::testing::Test {
 protected:
  // Starts the writer on the memory stream with one space per level.
  void Start() {
    // Has to come before StartToStream(), because the length is frozen from then on. It also
    // replaces a length the test set earlier, so a test that needs another one calls
    // StartToStream() itself.
    writer.SetTabLength(1);
    // A failed ASSERT_TRUE returns only from Start(); the test body still goes on.
    ASSERT_TRUE(writer.StartToStream(&stream));
  }
  // Ends the document, so checks on open elements or Depth() must come before it. With line breaks
  // on, finishing also adds the last CR LF seen in the expected strings.
  std::string Output() {
    writer.Finish();
    return std::string(stream.Bytes());
  }

  // Declared before the writer, so it is destroyed after it and outlives the pointer the writer
  // was given.
  TMemoryStream stream;
  TKsspXMLWriter writer;
};

// The instruction passes false for its line break; otherwise the output would begin with an empty
// line. Elements b and c use the default flags: a break before the tag, then one space because a
// is open.
TEST_F(WriterTest, WritesADocument) {
  Start();
  writer.Attributes().Add("version", "1.0", false);
  writer.WriteInstruction("xml", false, true);
  // Without this the version would be repeated on a, since the list keeps its content after a tag
  // is written.
  writer.Attributes().Clear();
  writer.WriteStartTag("a", true, true, true);
  writer.WriteElement("b", "x<y");
  writer.WriteEmptyTag("c");
  EXPECT_EQ(writer.Depth(), 1);
  EXPECT_EQ(Output(), "<?xml version=\"1.0\"?>\r\n<a>\r\n <b>x&lt;y</b>\r\n <c/>\r\n</a>\r\n");
  EXPECT_FALSE(writer.Started());
  EXPECT_EQ(writer.Depth(), 0);
}

TEST_F(WriterTest, InitialSettings) {
  EXPECT_EQ(writer.QuoteChar(), '"');
  EXPECT_TRUE(writer.NewLine());
  EXPECT_EQ(writer.TabLength(), 0);
  EXPECT_EQ(writer.TabSymbol(), ' ');
  EXPECT_FALSE(writer.TextConverter());
  EXPECT_FALSE(writer.Started());
  EXPECT_EQ(writer.Attributes().Count(), 0);
  // A fresh writer breaks lines but does not indent.
  ASSERT_TRUE(writer.StartToStream(&stream));
  writer.WriteStartTag("a", true, true, true);
  writer.WriteStartTag("b", true, false, true);
  // The second flag of b is false, so its end tag follows directly, while a closes on a new line.
  // With a tab length of 0, b gets no spaces although it is one level down.
  EXPECT_EQ(Output(), "\r\n<a>\r\n<b></b>\r\n</a>\r\n");
}

// Writes before the start are dropped rather than queued: no element is opened, and the later
// start on another stream brings none of them back.
TEST_F(WriterTest, NothingHappensBeforeStart) {
  writer.WriteStartTag("a", true, true, true);
  writer.WriteElement("b", "x");
  writer.WriteEmptyTag("c");
  writer.WriteInstruction("d", true, true);
  writer.WriteRaw("e", true, true);
  writer.WriteStartTag("f", {MakeAttrPair("g", "h")}, true, true, true);
  writer.WriteEndTag();
  writer.Flush();
  writer.Finish();
  EXPECT_EQ(writer.Depth(), 0);
  EXPECT_FALSE(writer.Started());
  testing::CountingStream counting;
  ASSERT_TRUE(writer.StartToStream(&counting));
  // An empty document still gets the closing line break, which is the only output expected here.
  writer.Finish();
  writer.Finish();  // not started any more: writes nothing
  EXPECT_EQ(counting.bytes, "\r\n");
  EXPECT_EQ(stream.Size(), 0u);
}

// The second end tag comes after an empty tag, which opens no level, so there is again nothing to
// close and the depth does not go below zero.
TEST_F(WriterTest, EndTagWithNothingOpenIsIgnored) {
  Start();
  writer.WriteEndTag();
  writer.WriteEmptyTag("a");
  writer.WriteEndTag();
  EXPECT_EQ(writer.Depth(), 0);
  EXPECT_EQ(Output(), "\r\n<a/>\r\n");
}

TEST_F(WriterTest, StartToStreamRefusals) {
  EXPECT_FALSE(writer.StartToStream(nullptr));
  EXPECT_FALSE(writer.Started());
  ASSERT_TRUE(writer.StartToStream(&stream));
  TMemoryStream second;
  // A refused start must leave the first stream attached; the tag written next has to land there
  // and not in second.
  EXPECT_FALSE(writer.StartToStream(&second));
  writer.WriteEmptyTag("a");
  writer.Finish();
  EXPECT_EQ(stream.Bytes(), "\r\n<a/>\r\n");
  EXPECT_EQ(second.Size(), 0u);
  // Finished, the writer can start again on another stream.
  ASSERT_TRUE(writer.StartToStream(&second));
  writer.WriteEmptyTag("b");
  writer.Finish();
  EXPECT_EQ(second.Bytes(), "\r\n<b/>\r\n");
}

// Spaces are written only after a line break, so switching breaks off removes both, whatever the
// flags of each call say. Start() sets a tab length of 1, so the missing spaces are not due to a
// length of zero.
TEST_F(WriterTest, WithoutNewLineNoBreaksAndNoIndentation) {
  writer.SetNewLine(false);
  Start();
  writer.WriteStartTag("a", true, true, true);
  writer.WriteStartTag("b", true, true, true);
  writer.WriteElement("c", "t", true, true, true);
  writer.WriteEmptyTag("d");
  writer.WriteRaw("r", true, true);
  writer.WriteInstruction("p", true, true);
  EXPECT_EQ(Output(), "<a><b><c>t</c><d/>r<?p?></b></a>");
}

// The second flag is kept with each open element until it is closed. Here inner closes on a new
// line with two spaces, middle directly behind it because its flag is false, and outer on a new
// line again.
TEST_F(WriterTest, FinishClosesInnermostFirstEachOnItsOwnFlag) {
  Start();
  writer.WriteStartTag("outer", true, true, true);
  writer.WriteStartTag("middle", true, false, true);
  writer.WriteStartTag("inner", true, true, true);
  EXPECT_EQ(writer.Depth(), 3);
  EXPECT_EQ(Output(),
            "\r\n<outer>\r\n <middle>\r\n  <inner>\r\n  </inner></middle>\r\n</outer>\r\n");
}

// The text keeps a line of its own even when it is empty: one break after the start tag, nothing,
// then a second break and one space before the end tag.
TEST_F(WriterTest, ElementWithEmptyTextOnSeparateLines) {
  Start();
  writer.WriteStartTag("a", true, true, true);
  writer.WriteElement("e", "", true, true, true);
  EXPECT_EQ(Output(), "\r\n<a>\r\n <e>\r\n\r\n </e>\r\n</a>\r\n");
}

// The three flags are, in order, a break before the start tag, the text on its own line, and
// escaping of the text.
TEST_F(WriterTest, ElementFlags) {
  Start();
  // A line feed in element text stays as it is, unlike one in an attribute value, which is written
  // as a character reference.
  writer.WriteElement("a", "1<2 & \"q\"\n", nullptr, false, false, true);
  writer.WriteElement("b", "1<2 &amp;", nullptr, false, false, false);
  writer.WriteElement("c", "x", nullptr, false, true, true);
  EXPECT_EQ(Output(), "<a>1&lt;2 &amp; &quot;q&quot;\n</a><b>1<2 &amp;</b><c>\r\nx\r\n</c>\r\n");
}

TEST_F(WriterTest, IndentationSettings) {
  // One writer set-up: the symbols are applied first, then the lengths, each in the order listed,
  // so a later call shows whether it replaced or left the earlier value.
  struct Case {
    const char* label;
    std::vector<int32_t> lengths;
    std::vector<char> symbols;
    std::string expected;
  };
  const Case cases[] = {
      {"zero after two keeps two", {2, 0}, {}, "\r\n<a>\r\n  <b/>\r\n</a>\r\n"},
      {"negative ignored", {3, -1}, {}, "\r\n<a>\r\n   <b/>\r\n</a>\r\n"},
      {"other symbols ignored", {1}, {'x', '-'}, "\r\n<a>\r\n <b/>\r\n</a>\r\n"},
      {"two TABs per level", {2}, {'\t'}, "\r\n<a>\r\n\t\t<b/>\r\n</a>\r\n"},
      {"symbol before length", {}, {'\t'}, "\r\n<a>\r\n<b/>\r\n</a>\r\n"},
      {"back to space", {1}, {'\t', ' '}, "\r\n<a>\r\n <b/>\r\n</a>\r\n"},
  };
  for (const Case& c : cases) {
    // A new writer for each case, since a length once set cannot be put back to zero, as the first
    // case shows.
    TKsspXMLWriter w;
    for (char symbol : c.symbols)
      w.SetTabSymbol(symbol);
    for (int32_t length : c.lengths)
      w.SetTabLength(length);
    TMemoryStream out;
    ASSERT_TRUE(w.StartToStream(&out));
    w.WriteStartTag("a", true, true, true);
    w.WriteEmptyTag("b");
    // Writes the end tag of a, so it must run before the bytes are compared.
    w.Finish();
    EXPECT_EQ(out.Bytes(), c.expected) << c.label;
  }
}

// Setters called on a started writer do nothing and report nothing: the getters still return the
// old values and the output is neither indented nor converted.
TEST_F(WriterTest, SettingsAreFrozenWhileStarted) {
  ASSERT_TRUE(writer.StartToStream(&stream));
  writer.SetTabLength(4);
  writer.SetTabSymbol('\t');
  writer.SetTextConverter(Bracket);
  EXPECT_EQ(writer.TabLength(), 0);
  EXPECT_EQ(writer.TabSymbol(), ' ');
  EXPECT_FALSE(writer.TextConverter());
  writer.WriteStartTag("a", true, true, true);
  writer.WriteEmptyTag("b");
  EXPECT_EQ(Output(), "\r\n<a>\r\n<b/>\r\n</a>\r\n");
  // Output() has finished the document, so the setter takes effect again.
  writer.SetTabLength(4);
  EXPECT_EQ(writer.TabLength(), 4);
}

// Unlike the tab settings, the quote character may change between two tags of a running document.
// The apostrophe is escaped under either quote, so the value reads the same in both tags.
TEST_F(WriterTest, QuoteCharForAttributeValues) {
  writer.SetQuoteChar('\'');
  Start();
  writer.Attributes().Add("v", "it's", false);
  writer.WriteEmptyTag("a", false, true);
  writer.SetQuoteChar('x');  // anything else: the double quote
  writer.WriteEmptyTag("b", false, true);
  EXPECT_EQ(Output(), "<a v='it&apos;s'/><b v=\"it&apos;s\"/>\r\n");
}

// An empty value must not make the attribute disappear. Elements a and d stay open, so finishing
// closes d first and then a.
TEST_F(WriterTest, EmptyValuesAreWrittenByEveryTagOperation) {
  Start();
  TKAttributes attrs;
  attrs.Add("e", "", false);
  writer.WriteInstruction("p", &attrs, false, true);
  writer.WriteStartTag("a", &attrs, false, false, true);
  writer.WriteEmptyTag("b", &attrs, false, true);
  writer.WriteElement("c", "", &attrs, false, false, true);
  writer.WriteStartTag("d", {MakeAttrPair("e", "")}, false, false, true);
  EXPECT_EQ(Output(), "<?p e=\"\"?><a e=\"\"><b e=\"\"/><c e=\"\"></c><d e=\"\"></d></a>\r\n");
}

// Calls without a list take the writer's own attributes and do not clear them, so k appears on
// four tags in a row.
TEST_F(WriterTest, AttributesStayForTheNextShortFormTag) {
  Start();
  writer.Attributes().Add("k", "v", false);
  writer.WriteEmptyTag("a", false, true);
  writer.WriteElement("b", "t", false, false, true);
  writer.WriteStartTag("c", false, false, true);
  writer.WriteInstruction("d", false, true);
  // A list passed in, and no list at all, leave Attributes aside.
  writer.WriteEmptyTag("e", nullptr, false, true);
  TKAttributes other;
  other.Add("o", "1", false);
  writer.WriteEmptyTag("f", &other, false, true);
  EXPECT_EQ(writer.Attributes().Count(), 1);
  EXPECT_EQ(Output(),
            "<a k=\"v\"/><b k=\"v\">t</b><c k=\"v\"><?d k=\"v\"?><e/><f o=\"1\"/></c>\r\n");
}

// With the last flag true, the ampersand, the quotes and the line feed become references. With
// false the value goes out byte for byte, so the caller must have escaped it.
TEST_F(WriterTest, CheckEntityChoosesHowValuesAreWritten) {
  Start();
  TKAttributes attrs;
  attrs.Add("f", "=A1&\"x\"\nB", false);
  writer.WriteEmptyTag("a", &attrs, false, true);
  writer.WriteEmptyTag("b", &attrs, false, false);
  EXPECT_EQ(Output(), "<a f=\"=A1&amp;&quot;x&quot;&#10;B\"/><b f=\"=A1&\"x\"\nB\"/>\r\n");
}

// The repeated x takes the value 3 but keeps its first place, ahead of y. The pairs do not end up
// in the writer's own attribute list.
TEST_F(WriterTest, PairsFormKeepsTheLastValueOfARepeatedName) {
  Start();
  writer.WriteStartTag("a",
                       {MakeAttrPair("x", "1"), MakeAttrPair("y", "2"), MakeAttrPair("x", "3")},
                       false, false, true);
  writer.WriteStartTag("b", {}, false, false, true);
  EXPECT_EQ(writer.Attributes().Count(), 0);
  EXPECT_EQ(Output(), "<a x=\"3\" y=\"2\"><b></b></a>\r\n");
}

// For raw text the first flag asks for the converter and the second for a line break. The break
// brings no space although a is open, and the markup is not escaped.
TEST_F(WriterTest, RawTextStartsANewLineWithoutIndentation) {
  Start();
  writer.WriteStartTag("a", false, true, true);
  writer.WriteRaw("<x>&</x>", true, true);
  writer.WriteRaw("y", false, false);
  EXPECT_EQ(Output(), "<a>\r\n<x>&</x>y\r\n</a>\r\n");
}

TEST_F(WriterTest, DeepNestingClosesEveryElement) {
  Start();
  const int depth = 300;
  std::string expected;
  for (int i = 0; i < depth; ++i) {
    writer.WriteStartTag("e" + std::to_string(i), false, false, true);
    expected += "<e" + std::to_string(i) + ">";
  }
  EXPECT_EQ(writer.Depth(), depth);
  // Closes levels 299 down to 150 by hand, which leaves 150 elements for finishing to close after
  // the empty tag.
  for (int i = depth - 1; i >= depth / 2; --i) {
    writer.WriteEndTag();
    expected += "</e" + std::to_string(i) + ">";
  }
  writer.WriteEmptyTag("mid", false, true);
  expected += "<mid/>";
  for (int i = depth / 2 - 1; i >= 0; --i)
    expected += "</e" + std::to_string(i) + ">";
  EXPECT_EQ(Output(), expected + "\r\n");
}

TEST_F(WriterTest, IndentationBeyondFortyLevels) {
  writer.SetTabLength(2);
  writer.SetTabSymbol('\t');
  // Start() is not used here because it would set the tab length back to 1.
  ASSERT_TRUE(writer.StartToStream(&stream));
  const int depth = 45;
  std::string expected;
  for (int i = 0; i < depth; ++i) {
    writer.WriteStartTag("e", true, true, true);
    // Level i is indented by 2 * i TABs: none for the first element, 88 for the last, and 90 for
    // the empty tag inside it.
    expected += "\r\n" + std::string(2 * i, '\t') + "<e>";
  }
  writer.WriteEmptyTag("x");
  expected += "\r\n" + std::string(2 * depth, '\t') + "<x/>";
  for (int i = depth - 1; i >= 0; --i)
    expected += "\r\n" + std::string(2 * i, '\t') + "</e>";
  EXPECT_EQ(Output(), expected + "\r\n");
}

// One level holds elements of different names in turn; each gets its own end tag.
TEST_F(WriterTest, EndTagsFollowTheElementAtEachLevel) {
  Start();
  // Line breaks can be switched off after the start too, which is why the expected text has no
  // final CR LF.
  writer.SetNewLine(false);
  // Neighbours repeat, are prefixes of each other or differ in one letter, so an end tag left over
  // from the previous element at the same level would show.
  const char* const names[] = {"Cell", "Cell",    "Cel",     "Cellx", "Dell", "ab",
                               "cd",   "ss:Data", "ss:Datb", "a",     "Cell"};
  std::string expected;
  writer.WriteStartTag("r", false, false, true);
  expected += "<r>";
  for (const char* name : names) {
    writer.WriteStartTag(name, false, false, true);
    writer.WriteElement("v", name, false, false, true);
    writer.WriteEndTag();
    expected += std::string("<") + name + "><v>" + name + "</v></" + name + ">";
  }
  writer.WriteEndTag();
  expected += "</r>";
  EXPECT_EQ(Output(), expected);
}

// Texts and values far longer than the buffer a writer starts with, with bytes to escape
// throughout, come out whole.
TEST_F(WriterTest, LongTextsAndValues) {
  Start();
  std::string text;
  // Each round adds three bytes, 90000 in all, and every seventh round adds three that need
  // escaping.
  for (int i = 0; i < 30000; ++i)
    text += (i % 7 == 0) ? "<&\"" : "ab\t";
  TKAttributes attrs;
  attrs.Add("v", text, false);
  attrs.Add("w", std::string(70000, 'z'), false);
  writer.WriteElement("e", text, &attrs, false, false, true);
  const std::string raw(200000, 'r');
  writer.WriteRaw(raw, true, false);
  writer.WriteElement("f", text, nullptr, false, false, false);
  // The expected text comes from the library's own escaping, so this checks that long pieces are
  // complete and in order, not the escaping rules themselves.
  EXPECT_EQ(Output(), "<e" + attrs.ToText() + ">" + EscapeXML(text, true) + "</e>" + raw + "<f>" +
                          text + "</f>\r\n");
}

// The brackets show where one converter call ends and the next begins. A tag is one piece together
// with the break and spaces before it, and text arrives already escaped.
TEST_F(WriterTest, ConverterSeesEachWholePiece) {
  writer.SetTextConverter(Bracket);
  Start();
  writer.Attributes().Add("x", "1", false);
  writer.WriteStartTag("a", true, true, true);
  writer.Attributes().Clear();
  writer.WriteElement("b", "t&");
  // The empty text makes no piece of its own, but the break after the start tag still does.
  writer.WriteElement("c", "", nullptr, false, true, false);
  writer.WriteEmptyTag("d", false, true);
  writer.WriteInstruction("p", false, false);
  writer.WriteRaw("raw", true, true);
  // With the first flag false, both the text and its line break bypass the converter.
  writer.WriteRaw("bom", false, true);
  EXPECT_EQ(Output(),
            "[\r\n<a x=\"1\">]"
            "[\r\n <b>][t&amp;][</b>]"
            "[<c>][\r\n][\r\n </c>]"
            "[<d/>][<?p?>][\r\nraw]\r\nbom"
            "[\r\n</a>][\r\n]");
}

// Tags, text and even the final line break vanish because they all pass through the converter.
// Only the two raw writes with a false first flag remain, the first being a UTF-8 byte order mark.
TEST_F(WriterTest, ConverterToNothingLeavesOnlyUnconvertedRaw) {
  writer.SetTextConverter([](const std::string&) { return std::string(); });
  Start();
  writer.WriteRaw("\xEF\xBB\xBF", false, false);
  writer.WriteStartTag("a", true, true, true);
  writer.WriteElement("b", "text");
  writer.WriteRaw("kept", false, true);
  writer.WriteRaw("lost", true, true);
  EXPECT_EQ(Output(), "\xEF\xBB\xBF\r\nkept");
}

TEST_F(WriterTest, ConverterErrorLeavesTheWriterUsable) {
  writer.SetTextConverter(testing::RefuseBad);
  Start();
  writer.WriteStartTag("a", false, false, true);
  EXPECT_THROW(writer.WriteElement("b", "bad", false, false, true), std::runtime_error);
  // The start tag of b was written and b is open; its text was not appended.
  EXPECT_EQ(writer.Depth(), 2);
  // The converter throws before the new level is counted, so the depth stays 2 and finishing
  // writes no end tag for the refused element.
  EXPECT_THROW(writer.WriteStartTag("bad", false, false, true), std::runtime_error);
  EXPECT_EQ(writer.Depth(), 2);
  EXPECT_TRUE(writer.Started());
  writer.WriteRaw("ok", true, false);
  EXPECT_EQ(Output(), "<a><b>ok</b></a>\r\n");
}

}  // namespace
}  // namespace kelvane
