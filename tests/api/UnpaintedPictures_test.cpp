// An extract leaves out the pictures and forms of a shared resource dictionary that none of its
// pages paints, reading content through any chain of filters, and keeps every one when a page's
// content cannot be read whole.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/api/TZentaPDF.h"
#include "engine/document/TPDFDocument.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/direct/DirectAccessTestFiles.h"
#include "tests/support/CodecTestSupport.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

using apitest::W;

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string Picture(int n) {
  return Stream(
      "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
      "PICTURE-" + std::to_string(n));
}

// Three pages sharing one resource dictionary with pictures Im1..Im3 and a form Fm; page N paints
// ImN. Shared: "root" (inherited from the root node), "null" (the same, page 2 stating /Resources
// null, which is none) or "object" (one object every page names).
// Page 1 also paints Fm, which has no resources of its own and paints Im3 through the page's.
// With type3, the dictionary also holds a Type 3 font without resources of its own, whose glyph
// "a" paints Im2 with the page's.
// firstDict: entries of the first page's content stream (its filters; firstContent is encoded).
std::string ThreePages(const std::string& shared, const std::string& firstContent, bool type3 = false,
                       const std::string& firstDict = "") {
  std::map<int32_t, std::string> objects = {{1, "<< /Type /Catalog /Pages 2 0 R >>"}};
  const std::string resources = "<< /XObject << /Im1 11 0 R /Im2 12 0 R /Im3 13 0 R /Fm 14 0 R >>" +
                                std::string(type3 ? " /Font << /T3 15 0 R >>" : "") + " >>";
  if (type3) {
    objects[15] =
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] /CharProcs << /a 16 0 "
        "R >>"
        " /Encoding << /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths [1] >>";
    objects[16] = Stream("", "1 0 0 0 1 1 d1 /Im2 Do");
  }
  objects[3] = resources;
  std::string kids;
  for (int p = 1; p <= 3; ++p) {
    const int32_t page = 2 + 2 * p + 2;  // 6, 8, 10
    kids += std::to_string(page) + " 0 R ";
    objects[page] = "<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(page + 1) + " 0 R" +
                    (shared == "object"           ? " /Resources 3 0 R"
                     : shared == "null" && p == 2 ? " /Resources null"
                                                  : "") +
                    " >>";
    const std::string content = "q 10 0 0 10 0 0 cm /Im" + std::to_string(p) + " Do Q";
    objects[page + 1] = p == 1 ? Stream(firstDict, firstContent) : Stream("", content);
  }
  for (int n = 1; n <= 3; ++n) objects[10 + n] = Picture(n);
  objects[14] = Stream("/Type /XObject /Subtype /Form /BBox [0 0 1 1]", "/Im3 Do");
  objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count 3 /MediaBox [0 0 100 100]" +
               (shared != "object" ? " /Resources 3 0 R" : "") + " >>";
  testfiles::TestPdf pdf;
  for (const auto& [number, body] : objects) pdf.Object(number, body);
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(),
                                   "/Size " + std::to_string(objects.rbegin()->first + 1) + " /Root 1 0 R"));
  return pdf.bytes;
}

// A literal run-length encoding of Text (runs of at most 128 bytes), ended by the end code.
std::string RunLengthEncoded(const std::string& Text) {
  std::string out;
  for (std::size_t at = 0; at < Text.size(); at += 128) {
    const std::string run = Text.substr(at, 128);
    out += static_cast<char>(run.size() - 1) + run;
  }
  return out + '\x80';
}

TEST(UnpaintedPictures, ExtractAndDeleteKeepOnlyWhatTheirPagesPaint) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftoppm");
  using codectest::ZlibCompress;
  struct {
    const char* shared;
    std::string firstContent;
    int keptPages;     // pages 1..keptPages extracted, the others deleted
    std::string kept;  // pictures found in the output, of 1..3
    bool type3 = false;
    std::string firstDict = "";
  } cases[] = {
      {"root", "/Im1 Do", 1, "1"},
      {"object", "/Im1 Do", 1, "1"},
      {"object", "/Im1 Do", 2, "12"},
      {"null", "/Im1 Do", 2, "12"},
      {"root", "/Im1 Do /Fm Do", 1, "13"},        // the form paints Im3 with the page's resources
      {"object", "/Im1 Do (unclosed", 1, "123"},  // content not read whole: everything stays
      // glyphs that may paint with the page's resources: everything stays
      {"object", "/Im1 Do BT /T3 50 Tf 10 10 Td (a) Tj ET", 1, "123", true},
      // content read through a chain of filters
      {"object", ZlibCompress(ZlibCompress("/Im1 Do")), 1, "1", false, "/Filter [/FlateDecode /FlateDecode]"},
      {"root", codectest::EncodeHex(ZlibCompress("/Im1 Do /Fm Do")), 1, "13", false,
       "/Filter [/ASCIIHexDecode /FlateDecode]"},
      // a filter the engine does not decode: everything stays
      {"object", RunLengthEncoded("/Im1 Do"), 1, "123", false, "/Filter /RunLengthDecode"},
  };
  testenv::ScratchDir dir;
  for (const auto& c : cases) {
    const std::string source = ThreePages(c.shared, c.firstContent, c.type3, c.firstDict);
    testenv::WriteFile(dir / "in.pdf", source);
    TZentaPDF pdf;
    ASSERT_EQ(pdf.ExtractFilePages(W(dir / "in.pdf"), u"", W(dir / "extract.pdf"),
                                   WideFromUtf8("1-" + std::to_string(c.keptPages))),
              1);
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromFile(W(dir / "in.pdf"), u""), TVRXLoadResult::lrOkay);
    ASSERT_EQ(doc.DeletePages(c.keptPages + 1, 3 - c.keptPages), 3 - c.keptPages);
    ASSERT_TRUE(doc.SaveToFile(W(dir / "delete.pdf")));
    for (const char* output : {"extract.pdf", "delete.pdf"}) {
      SCOPED_TRACE(std::string(output) + ": " + c.shared + " " +
                   (c.firstDict.empty() ? c.firstContent : c.firstDict) + " " + std::to_string(c.keptPages));
      const auto check = pdforacle::QpdfCheck(dir / output, c.kept == "123");  // qpdf warns of the string
      EXPECT_TRUE(check.ok) << check.output;
      const std::string out = testenv::ReadFile(dir / output);
      std::string kept;
      for (char n : std::string("123"))
        if (out.find(std::string("PICTURE-") + n) != std::string::npos) kept += n;
      EXPECT_EQ(kept, c.kept);
      EXPECT_EQ(pdforacle::PageCount(dir / output), c.keptPages);
      for (int page = 1; page <= c.keptPages; ++page)
        EXPECT_TRUE(pdforacle::SamePage(dir / "in.pdf", page, dir / output, page, 36)) << page;
    }
    EXPECT_EQ(testenv::ReadFile(dir / "in.pdf"), source);  // the source is never changed
  }
}

}  // namespace
}  // namespace zenta
