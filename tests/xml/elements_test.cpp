/*
 * Drives an element writer on top of an XML writer and compares the complete bytes that reach a
 * memory stream. The fixture joins stream, writer and element writer, starts the writer before
 * each test, and must finish it before the bytes are read. The last test builds its own set
 * because it installs a converter before the start.
 */
#include <gtest/gtest.h>

#include <string>

#include "kelvane/toolkit/streams.h"
#include "kelvane/xml/detail/elements.h"
#include "kelvane/xml/ksspxml.h"

namespace kelvane {
namespace {

using detail::kBlock;
using detail::kInline;
using detail::kOnNewLine;
using detail::kVerbatim;
using detail::TKElementWriter;

class ElementWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writer.SetTabLength(1);
    ASSERT_TRUE(writer.StartToStream(&stream));
  }
  std::string Output() {
    // Finish also adds the closing CR LF seen in the expected texts, so the output is complete
    // only after it.
    writer.Finish();
    return std::string(stream.Bytes());
  }

  TMemoryStream stream;
  TKsspXMLWriter writer;
  TKElementWriter out{writer};
};

// What an earlier call leaves in the writer's own list reaches no element.
TEST_F(ElementWriterTest, AnElementHasTheAttributesItStatesOnly) {
  writer.Attributes().Add("stale", "x", false);
  out.Start("a", {{"n", "1"}, {"skipped", "2", false}, {"m", "3"}}, kBlock);
  out.Empty("b", kOnNewLine);
  TKAttributes& list = out.NewList();
  // False here does not drop the attribute, as it does for skipped above: k is expected in the
  // output.
  list.Add("k", "4", false);
  out.Empty("c", list, kOnNewLine);
  out.Empty("d", out.NewList(), kOnNewLine);
  out.End();
  EXPECT_EQ(Output(), "\r\n<a n=\"1\" m=\"3\">\r\n <b/>\r\n <c k=\"4\"/>\r\n <d/>\r\n</a>\r\n");
}

TEST_F(ElementWriterTest, LayoutFlagsPlaceTheTagsAndChooseTheEscaping) {
  out.Start("a", kOnNewLine);
  out.Element("b", "x<y", {{"v", "\"q\""}}, kInline);
  out.Element("c", "&amp;", kInline | kVerbatim);
  out.Start("d", kBlock);
  out.Element("e", "t", kOnNewLine);
  out.End();
  out.End();
  EXPECT_EQ(Output(),
            "\r\n<a><b v=\"&quot;q&quot;\">x&lt;y</b><c>&amp;</c>\r\n <d>\r\n  <e>t</e>\r\n"
            " </d></a>\r\n");
}

TEST(ElementWriter, RawTextIsConvertedAndRawBytesAreNot) {
  TMemoryStream stream;
  TKsspXMLWriter writer;
  writer.SetTextConverter([](const std::string& piece) { return "[" + piece + "]"; });
  ASSERT_TRUE(writer.StartToStream(&stream));
  TKElementWriter out(writer);
  out.RawBytes("\xEF\xBB\xBF");
  out.Instruction("xml", {{"version", "1.0"}}, kInline);
  out.RawText("<p/>");
  writer.Finish();
  // The final CR LF forms a converted piece of its own.
  EXPECT_EQ(std::string(stream.Bytes()), "\xEF\xBB\xBF[<?xml version=\"1.0\"?>][<p/>][\r\n]");
}

}  // namespace
}  // namespace kelvane
