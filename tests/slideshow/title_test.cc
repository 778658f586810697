#include "slideshow/title.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane {

namespace {

TEST(DecodeTitle, Table) {
  const std::string fffd = "\xef\xbf\xbd";  // U+FFFD
  const struct {
    const char* name;
    std::string alt, want;
  } cases[] = {
      {"no reference", "Tom and Jerry", "Tom and Jerry"},
      {"the named ones", "&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
      {"in the middle of text", "Tom &amp; Jerry", "Tom & Jerry"},
      {"decimal", "&#39;&#65;&#12354;", "'A\xe3\x81\x82"},
      {"leading zeros", "&#0000065;&#x000041;", "AA"},
      {"hex in either case", "&#x41;&#X42;&#x3a;&#x3A;&#x1F600;", "AB::\xf0\x9f\x98\x80"},
      {"the last code point", "&#x10FFFF;&#1114111;", "\xf4\x8f\xbf\xbf\xf4\x8f\xbf\xbf"},
      {"two and three UTF-8 bytes", "&#xE9;&#x7FF;&#x800;&#xFFFF;",
       "\xc3\xa9\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
      // Decoded once: what a reference gives is not read again.
      {"an escaped reference", "&amp;lt; &amp;amp; &#38;#65;", "&lt; &amp; &#65;"},
      {"zero", "a&#0;b&#x0;c", "a" + fffd + "b" + fffd + "c"},
      {"surrogates", "&#xD800;&#xDFFF;&#55296;", fffd + fffd + fffd},
      {"beyond the last code point", "&#x110000;&#1114112;", fffd + fffd},
      {"digits without end", "&#99999999999999999999999;&#xFFFFFFFFFFFFFFFFFFFF;", fffd + fffd},
      {"just outside the surrogates", "&#xD7FF;&#xE000;", "\xed\x9f\xbf\xee\x80\x80"},
      {"unknown names stay", "&nbsp;&copy;&AMP;", "&nbsp;&copy;&AMP;"},
      {"no semicolon", "&amp &#65 &#x41 &", "&amp &#65 &#x41 &"},
      {"no digits", "&#; &#x; &#-1; &#x-1;", "&#; &#x; &#-1; &#x-1;"},
      {"a hex digit in a decimal reference", "&#6A;", "&#6A;"},
      {"cut short at the end", "a&", "a&"},
      {"cut short after the hash", "a&#", "a&#"},
      {"cut short in the digits", "a&#x4", "a&#x4"},
      {"an ampersand before a reference", "&&amp;", "&&"},
      {"bytes that are no UTF-8 pass through", "\xff&amp;\x80", "\xff&\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string got = decodeTitle(c.alt);
    EXPECT_EQ(got, c.want);
    EXPECT_LE(got.size(), c.alt.size());
  }
}

}  // namespace

}  // namespace orvane
