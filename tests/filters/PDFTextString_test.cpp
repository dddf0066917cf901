#include "engine/filters/PDFTextString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>

#include "engine/base/UnicodeConversion.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

using namespace std::literals;

WideString Units(std::initializer_list<char16_t> units) { return WideString(units); }

std::string HexBytes(std::string_view s) {
  std::string out;
  for (char c : s) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(c));
    out += buf;
  }
  return out;
}

std::string HexUnits(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

// Every character PDFDocEncoding defines, from the printable codes (no control codes, no undefined ones).
WideString AllPDFDocCharacters() {
  WideString text;
  for (int code = 0x18; code < 256; ++code)
    if (code != 0x7F && code != 0x9F && code != 0xAD) text += PDFDocEncodingTable()[code];
  return text;
}

TEST(PDFTextStringTest, PDFDocEncodingTableAndIndex) {
  struct Case {
    int code;
    char16_t value;
  };
  const Case entries[] = {
      {0x00, 0x0000}, {0x09, 0x0009}, {0x16, 0x0017}, {0x17, 0x0017}, {0x18, 0x02D8}, {0x1F, 0x02DC},
      {0x41, 0x0041}, {0x7F, 0xFFFD}, {0x80, 0x2022}, {0x8A, 0x2212}, {0x93, 0xFB01}, {0x9E, 0x017E},
      {0x9F, 0xFFFD}, {0xA0, 0x20AC}, {0xA1, 0x00A1}, {0xAD, 0xFFFD}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
  };
  for (const auto& e : entries) EXPECT_EQ(PDFDocEncodingTable()[e.code], e.value) << std::hex << e.code;

  // Every defined code is found again from its character; where two codes share a character the
  // lower one is given.
  for (int code = 0; code < 256; ++code) {
    const char16_t value = PDFDocEncodingTable()[code];
    const int expected = code == 0x16 ? 0x17 : (value == 0xFFFD ? 0x7F : code);
    EXPECT_EQ(PDFDocEncodingIndex(value), expected) << std::hex << code;
  }
  const std::pair<char16_t, int> lookups[] = {
      {0x0016, -1},   {0x00A0, -1},   {0x00AD, -1},
      {0x4E2D, -1},   {0x0141, 0x95}, {0x2022, 0x80},
      {0x20AC, 0xA0}, {0xFEFF, -1},   {0x0195, -1} /* low byte of a table value, not the value */,
  };
  for (const auto& [c, code] : lookups) EXPECT_EQ(PDFDocEncodingIndex(c), code) << std::hex << int(c);

  EXPECT_EQ(TextToPDFDocBytes(u"A\u2022\u4E2D\u20AC\u00E9"), "A\x80?\xA0\xE9");
}

TEST(PDFTextStringTest, Encode) {
  struct Case {
    WideString text;
    bool pdfDocForbidden;
    std::string expected;
  };
  const Case cases[] = {
      {u"", false, ""},
      {u"Hello", false, "Hello"},
      {u"x\u2022", false, "x\x80"},
      {u"\u20AC5", false,
       "\xA0"
       "5"},
      {u"\u00E9t\u00E9", false, "\xE9t\xE9"},
      {u"\u4E2D", false, "\xFE\xFF\x4E\x2D"},
      {u"a\u4E2D", false, "\xFE\xFF\x00\x61\x4E\x2D"s},  // one unmappable character sends it all to UTF-16
      {u"\u00A0", false, "\xFE\xFF\x00\xA0"s},           // no-break space has no PDFDocEncoding code
      {u"A", true, "\xFE\xFF\x00\x41"s},
      {u"\U0001F600", false, "\xFE\xFF\xD8\x3D\xDE\x00"s},
      {u"\uFEFF\u4E2D", false, "\xFE\xFF\xFE\xFF\x4E\x2D"},  // a leading U+FEFF is text, kept behind the mark
      {Units({0xD800, 0x4E2D}), false, "\xFE\xFF\xFF\xFD\x4E\x2D"},
      {Units({0xE703, 0xF800}) + u"abcdef", false, "abc"},
      {Units({0xE700, 0xF800}) + u"abcdef", false, ""},
      // Text whose PDFDocEncoding bytes would open with FE FF or FF FE goes to UTF-16.
      {u"\u00FE\u00FFab", false, "\xFE\xFF\x00\xFE\x00\xFF\x00\x61\x00\x62"s},
      {u"\u00FF\u00FE", false, "\xFE\xFF\x00\xFF\x00\xFE"s},
      {u"\u00FEx\u00FF", false, "\xFEx\xFF"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HexBytes(EncodeTextString(c.text, c.pdfDocForbidden)), HexBytes(c.expected))
        << HexUnits(c.text);
}

TEST(PDFTextStringTest, Decode) {
  struct Case {
    std::string bytes;
    WideString expected;
  };
  const Case cases[] = {
      {"", u""},
      {"Hello", u"Hello"},
      {"\xFE\xFF\x00\x41"s, u"A"},
      {"\xFF\xFE\x41\x00"s, u"A"},
      {"\x80", u"\u2022"},
      {"\x7F", u"\uFFFD"},
      {"\xA0\xAD\x18", u"\u20AC\uFFFD\u02D8"},
      {"\xFE\xFF", u""},
      {"\xFE\xFF\x00\x41\x4E"s, u"A\u4E00"},  // odd last byte is a high byte
      {"\xFF\xFE\x41\x00\x42"s, u"A"},        // odd last byte is ignored
      {"\xFE\xFF\xD8\x3D\xDE\x00"s, u"\U0001F600"},
      {"\xFE\xFF\xD8\x3D\x00\x41"s, u"\uFFFDA"},  // lone high surrogate does not eat the A
      {"\xFE\xFF\xFE\xFF\x4E\x2D", u"\uFEFF\u4E2D"},
      {"\xFE", u"\u00FE"},
      {"\xFF\xFE\x00\xD8"s, Units({0xD800})},  // UTF-16LE units are taken as they are
  };
  for (const auto& c : cases)
    EXPECT_EQ(HexUnits(DecodeTextString(c.bytes)), HexUnits(c.expected)) << HexBytes(c.bytes);
}

TEST(PDFTextStringTest, EncodeThenDecodeKeepsValidText) {
  const WideString texts[] = {
      AllPDFDocCharacters(),
      u"Line\tone\r\nLine two",
      u"\u4E2D\u6587 \u0420\u0443\u0441\u0441\u043A\u0438\u0439 \U0001F600 \u00E9",
      u"\uFEFF\u2022 \u00A0",
      u"\u0016",  // a code whose table entry is another character: must not come back changed
      u"\u00FE\u00FF title",
      u"\u00FF\u00FE title",
  };
  for (const auto& text : texts)
    EXPECT_EQ(HexUnits(DecodeTextString(EncodeTextString(text))), HexUnits(text));
  EXPECT_EQ(EncodeTextString(AllPDFDocCharacters()).size(), AllPDFDocCharacters().size());
}

TEST(PDFTextStringTest, TextThatLooksLikeALengthMarkerSurvivesEveryResave) {
  // Private-use units at the start of a string in a file are text, not a marker: decoding and
  // encoding again, any number of times, writes the same bytes.
  const std::string stored[] = {
      "\xFE\xFF\xE7\x03\xF8\x00\x00\x61\x00\x62\x00\x63\x00\x64"s,
      "\xFE\xFF\xE7\xE7\xF8\xFF\xE7\xE7\xF8"s,  // markers within markers, an odd last byte
      "\xFF\xFE\x00\xE7\x00\xF8\x41\x00"s,
  };
  for (const auto& bytes : stored) {
    const WideString read = DecodeTextString(bytes);
    const std::string written = EncodeTextString(read);
    EXPECT_EQ(HexUnits(DecodeTextString(written)), HexUnits(read)) << HexBytes(bytes);
    EXPECT_EQ(HexBytes(EncodeTextString(DecodeTextString(written))), HexBytes(written)) << HexBytes(bytes);
    EXPECT_EQ(StripLengthMarker(read).size(), (bytes.size() - 2) / 2 + bytes.size() % 2) << HexBytes(bytes);
  }
  // A marker the caller puts in front still cuts the text.
  EXPECT_EQ(EncodeTextString(Units({0xE702, 0xF800}) + u"abc"), "ab");
}

// A small PDF whose /Title holds Bytes, to let poppler read the text string.
std::string PDFWithTitle(std::string_view bytes) {
  std::string hex;
  for (char c : bytes) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(c));
    hex += buf;
  }
  const std::string objects[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
      "<< /Title <" + hex + "> >>",
  };
  std::string pdf = "%PDF-1.4\n";
  std::string xref = "xref\n0 5\n0000000000 65535 f \n";
  for (size_t i = 0; i < std::size(objects); ++i) {
    char entry[24];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    xref += entry;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xrefOffset = pdf.size();
  pdf += xref + "trailer\n<< /Size 5 /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xrefOffset) +
         "\n%%EOF\n";
  return pdf;
}

TEST(PDFTextStringTest, PopplerReadsEncodedTitles) {
  REQUIRE_TOOL("pdfinfo");
  const WideString titles[] = {
      AllPDFDocCharacters(),
      u"\u4E2D\u6587 \u0420\u0443\u0441\u0441\u043A\u0438\u0439 \U0001F600 \u00A0\u00E9",
  };
  testenv::ScratchDir dir;
  for (const auto& title : titles) {
    const auto file = dir / "title.pdf";
    testenv::WriteFile(file, PDFWithTitle(EncodeTextString(title)));
    const auto result = testenv::RunCommand({"pdfinfo", "-enc", "UTF-8", file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const size_t start = result.output.find("Title:");
    ASSERT_NE(start, std::string::npos) << result.output;
    const size_t end = result.output.find('\n', start);
    std::string shown = result.output.substr(start + 6, end - start - 6);
    shown.erase(0, shown.find_first_not_of(' '));
    EXPECT_EQ(shown, WideToUTF8(title));
  }
}

}  // namespace
}  // namespace zenta
