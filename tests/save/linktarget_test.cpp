/*
 * Checks how LinkTargetURI turns a link into a URI reference. One table holds links that must come
 * back byte for byte, a second pairs links with their escaped form, and a sweep over the 256 byte
 * values looks for bytes that must not remain in the result.
 */
#include "kelvane/save/detail/linktarget.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane {
namespace {

using detail::LinkTargetURI;

TEST(LinkTargetURITest, ValidReferencesStayAsTheyAre) {
  for (const char* link :
       {"https://example.org/a/b?x=1&y=%41#top", "mailto:ann@example.org", "http://[::1]:8080/",
        "file:///tmp/report.ods", "../other.ods", "#Sheet2.A1", "#'My sheet'!A1",
        "http://example.org/caf\xC3\xA9", "urn:isbn:0451450523", "", "a+b.c-d:rest"})
    EXPECT_EQ(LinkTargetURI(link), link) << link;
}

TEST(LinkTargetURITest, BytesAURICannotHoldAreEscapedWhereTheyStand) {
  struct Case {
    const char* link;
    const char* uri;
  };
  // A percent sign stays only before two hex digits, so "%4" becomes "%254". A colon is escaped
  // where the text before it cannot be a scheme, as in "1http:x", but not after a slash.
  const Case cases[] = {
      {"http://a.b/x y", "http://a.b/x%20y"},
      {"http://a.b/100%", "http://a.b/100%25"},
      {"http://a.b/%4", "http://a.b/%254"},
      {"http://a.b/%zz", "http://a.b/%25zz"},
      {"http://a.b/p[1]", "http://a.b/p%5B1%5D"},
      {"http://a.b/a#b#c", "http://a.b/a#b%23c"},
      {"http://a.b/\t\n\r\x01\x7F", "http://a.b/%09%0A%0D%01%7F"},
      {"http://a.b/\"<>\\^`{|}", "http://a.b/%22%3C%3E%5C%5E%60%7B%7C%7D"},
      {"C:\\dir\\f.ods", "C:%5Cdir%5Cf.ods"},
      {"1http:x", "1http%3Ax"},
      {":x", "%3Ax"},
      {"h_t:x/y:z", "h_t%3Ax/y:z"},
      {"http://a.b/p#x y", "http://a.b/p#x%20y"},
      // In the workbook: the sheet's name as it is, its spaces kept.
      {"#Other sheet.A1", "#Other sheet.A1"},
      {"#Other sheet#2.A1", "#Other sheet%232.A1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LinkTargetURI(c.link), c.uri) << c.link;
}

TEST(LinkTargetURITest, EveryByteGivesAReferenceOfURIBytesOnly) {
  for (int b = 0; b < 256; ++b) {
    // The count and character constructor keeps byte 0 in the link; a C string would end there.
    const std::string link = "http://a.b/" + std::string(1, static_cast<char>(b)) + "x";
    const std::string uri = LinkTargetURI(link);
    for (const char c : uri) {
      // Unsigned, so that bytes from 0x80 up compare above 0x20 where char is signed.
      const auto u = static_cast<unsigned char>(c);
      EXPECT_TRUE(u > 0x20 && u != 0x7F && std::string("\"<>\\^`{|}").find(c) == std::string::npos)
          << "byte " << b << " gives " << uri;
    }
  }
}

}  // namespace
}  // namespace kelvane
