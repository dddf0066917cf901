// Sound files the engine once read short: a catalog that carries a /Linearized key (the file's
// first object), a classic trailer longer than any fixed window, and a stream dictionary over 4 KB
// whose nested dictionary ends at a token no reader knows. Each is read as qpdf and poppler read
// it, and a save, a protected save and an extract keep what it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/document/TPDFPageTree.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfJson.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::W;

// A one-page file: the catalog (with CatalogExtra), the page tree, a page, the objects of Extra
// from number 4 on, a classic table and a trailer holding TrailerExtra.
std::string OnePageFile(const std::string& CatalogExtra, const std::vector<std::string>& Extra,
                        const std::string& TrailerExtra) {
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R " + CatalogExtra + " >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  for (size_t i = 0; i < Extra.size(); ++i) pdf.Object(static_cast<int32_t>(4 + i), Extra[i]);
  const int64_t table = pdf.ClassicSection(
      pdf.InUseRows(), "/Size " + std::to_string(4 + Extra.size()) + " /Root 1 0 R " + TrailerExtra);
  pdf.StartXRef(table);
  return pdf.bytes;
}

fs::path Written(const fs::path& File, const std::string& Bytes) {
  testenv::WriteFile(File, Bytes);
  return File;
}

std::string PopplerTitle(const fs::path& File) {
  const auto info = testenv::RunCommand({"pdfinfo", File.string()});
  const size_t line = info.output.find("Title:");
  if (line == std::string::npos) return {};
  size_t value = info.output.find_first_not_of(' ', line + 6);
  return info.output.substr(value, info.output.find('\n', value) - value);
}

TEST(ReadWholeTest, CatalogCarryingLinearizedKeepsItsPages) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  testenv::ScratchDir dir;
  const fs::path input = Written(dir / "catalog.pdf", OnePageFile("/Linearized 1", {}, ""));
  ASSERT_TRUE(pdforacle::QpdfCheck(input, true).ok);
  ASSERT_EQ(pdforacle::PopplerPageCount(input), 1);

  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromFile(W(input), u""), TVRXLoadResult::lrOkay);
  EXPECT_FALSE(doc.Repaired());
  EXPECT_EQ(doc.PageTree().PageCount(), 1);
  EXPECT_FALSE(doc.Linearized());  // the key sits on the catalog: no linearization dictionary

  // A save, and one through the finishing road with new protection: both keep the page tree.
  const fs::path saved = dir / "saved.pdf";
  ASSERT_TRUE(doc.SaveToFile(W(saved)));
  apitest::TZentaPDFInside pdf;
  ASSERT_EQ(pdf.LoadFromFile(W(input), u""), 1);
  ASSERT_EQ(pdf.Encrypt(u"owner", u"user", 2, TZentaPDF::EncodePermissions(1, 1, 1, 1, 1, 1, 1, 1)), 1);
  const fs::path protectedCopy = dir / "protected.pdf";
  ASSERT_EQ(pdf.SaveToFile(W(protectedCopy)), 1);
  for (const fs::path& output : {saved, protectedCopy}) {
    // qpdf warns, as it does of the source, that the catalog's /Linearized is no linearization.
    const std::string password = output == protectedCopy ? "--password=user" : "--password=";
    const auto check = testenv::RunCommand({"qpdf", password, "--check", output.string()});
    EXPECT_TRUE(check.exitCode == 0 || check.exitCode == 3) << output << check.output;
    EXPECT_EQ(check.output.find("ERROR"), std::string::npos) << output << check.output;
    TPDFDocument reloaded;
    ASSERT_EQ(reloaded.LoadFromFile(W(output), output == protectedCopy ? u"user" : u""),
              TVRXLoadResult::lrOkay)
        << output;
    EXPECT_EQ(reloaded.PageTree().PageCount(), 1) << output;
  }
  EXPECT_EQ(pdforacle::PopplerPageCount(saved), 1);
}

TEST(ReadWholeTest, RealLinearizationDictionaryIsToldApartAndNotWritten) {
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  const fs::path plain =
      Written(dir / "plain.pdf", OnePageFile("", {"<< /Title (Linear) >>"}, "/Info 4 0 R"));
  const fs::path linearized = dir / "linearized.pdf";
  ASSERT_EQ(testenv::RunCommand({"qpdf", "--linearize", plain.string(), linearized.string()}).exitCode, 0);
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromFile(W(linearized), u""), TVRXLoadResult::lrOkay);
  EXPECT_TRUE(doc.Linearized());
  const std::string saved = doc.SaveToString();
  EXPECT_EQ(saved.find("/Linearized"), std::string::npos);
  EXPECT_NE(saved.find("/Title"), std::string::npos);
}

// Trailers of every length, one with ">>" inside a string before /Info: each is read whole, the
// file counts as sound, and the title its /Info names survives a save and an extract.
TEST(ReadWholeTest, TrailerOfAnyLengthIsReadWhole) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  struct Case {
    const char* name;
    std::string note;
  };
  const std::vector<Case> cases = {
      {"short", "(n)"},
      {"3,000-byte string", "(" + std::string(3000, 'x') + ")"},
      {"'>>' inside the string past 2 KB", "(" + std::string(2100, 'x') + ">>" + std::string(900, 'x') + ")"},
      {"'>>' inside the string at 100 bytes",
       "(" + std::string(100, 'x') + ">>" + std::string(3000, 'x') + ")"},
      {"200 KB of nested arrays and strings",
       "[" + std::string(20000, ' ') + "[(>>) (<<)] (" + std::string(200000, 'a') + ")]"},
  };
  testenv::ScratchDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path input = Written(dir / "input.pdf", OnePageFile("", {"<< /Title (Kept title) >>"},
                                                                  "/Note " + c.note + " /Info 4 0 R"));
    ASSERT_TRUE(pdforacle::QpdfCheck(input).ok);
    ASSERT_EQ(PopplerTitle(input), "Kept title");

    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromFile(W(input), u""), TVRXLoadResult::lrOkay);
    EXPECT_FALSE(doc.Repaired());
    EXPECT_EQ(Utf8FromWide(doc.GetInfo("Title")), "Kept title");
    const fs::path saved = dir / "saved.pdf";
    ASSERT_TRUE(doc.SaveToFile(W(saved)));
    TZentaPDF pdf;
    const fs::path extract = dir / "extract.pdf";
    ASSERT_EQ(pdf.ExtractFilePages(W(input), u"", W(extract), u"1"), 1);
    EXPECT_EQ(pdf.LastErrorCode(), 0);
    for (const fs::path& output : {saved, extract}) {
      EXPECT_TRUE(pdforacle::QpdfCheck(output).ok) << output;
      EXPECT_EQ(PopplerTitle(output), "Kept title") << output;
    }
  }
}

// A first read that ends right after a nested dictionary's ">>" has not read the trailer whole:
// the keys after it count, wherever that cut falls.
TEST(ReadWholeTest, TrailerCutAfterANestedDictionaryIsReadOn) {
  for (size_t pad = 3950; pad < 4100; ++pad) {
    const std::string bytes = OnePageFile("", {"<< /Title (Kept title) >>"},
                                          "/Note << /A (" + std::string(pad, 'x') + ") >> /Info 4 0 R");
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(bytes, u""), TVRXLoadResult::lrOkay) << pad;
    EXPECT_FALSE(doc.Repaired()) << pad;
    EXPECT_EQ(Utf8FromWide(doc.GetInfo("Title")), "Kept title") << pad;
  }
}

// A trailer left open stays damage however far the file runs: the repair scan reads the file.
TEST(ReadWholeTest, TrailerWithoutItsEndIsDamage) {
  std::string bytes = OnePageFile("", {}, "/Note (");
  const size_t end = bytes.find(">>\nstartxref");
  ASSERT_NE(end, std::string::npos);
  bytes.replace(end, 2, std::string(5000, ' '));
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(bytes, u""), TVRXLoadResult::lrOkay);
  EXPECT_TRUE(doc.Repaired());
  EXPECT_EQ(doc.PageTree().PageCount(), 1);
}

// Embedded files over 4 KB whose stream dictionary the first 4 KB cannot settle: /Params starting
// with a token no reader knows (the parse of the dictionary ends there: an empty dictionary, never
// the hex string that "<<" cut from its end would read as), and a /Desc string past the first
// 4 KB that holds "stream" (the keyword is the one after the dictionary). A save before parsing,
// one after, and an extract all write what a parse of the whole object reads.
TEST(ReadWholeTest, LongStreamDictionaryIsWrittenAsParsed) {
  REQUIRE_TOOL("qpdf");
  struct Case {
    const char* name;
    std::string entries;
    std::string desc;  // the /Desc string's bytes, empty when there is none
  };
  const std::string longDesc = "stream\n" + std::string(6000, 'd');
  const std::vector<Case> cases = {
      {"unknown token", "/Params <<* /Size 5000 >>", ""},
      {"'stream' in a long string", "/Desc (" + longDesc + ") /Params << /Size 5000 >>", longDesc},
  };
  const std::string data(5000, 'A');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = OnePageFile(
        "/Names << /EmbeddedFiles << /Names [(a.txt) 5 0 R] >> >>",
        {"<< /Type /EmbeddedFile /Length 5000 " + c.entries + " >>\nstream\n" + data + "\nendstream",
         "<< /Type /Filespec /F (a.txt) /EF << /F 4 0 R >> >>"},
        "");
    testenv::ScratchDir dir;
    const fs::path input = Written(dir / "input.pdf", bytes);

    std::vector<fs::path> outputs;
    {
      TPDFDocument doc;
      ASSERT_EQ(doc.LoadFromFile(W(input), u""), TVRXLoadResult::lrOkay);
      outputs.push_back(Written(dir / "unread.pdf", doc.SaveToString()));
      for (int i = 0; i < doc.GetObjCount(); ++i) doc.IndObj(i)->Obj();
      outputs.push_back(Written(dir / "parsed.pdf", doc.SaveToString()));
    }
    TZentaPDF pdf;
    ASSERT_EQ(pdf.ExtractFilePages(W(input), u"", W(dir / "extract.pdf"), u"1"), 1);
    outputs.push_back(dir / "extract.pdf");
    for (const fs::path& output : outputs) {
      SCOPED_TRACE(output.filename().string());
      EXPECT_TRUE(pdforacle::QpdfCheck(output).ok);
      const qpdfjson::Json objects = qpdfjson::QpdfObjects(output, "inline");
      int embedded = 0;
      for (const auto& [key, object] : objects.members) {
        const qpdfjson::Json* stream = object.Find("stream");
        const qpdfjson::Json* dict = stream != nullptr ? stream->Find("dict") : nullptr;
        const qpdfjson::Json* type = dict != nullptr ? dict->Find("/Type") : nullptr;
        if (type == nullptr || type->text != "/EmbeddedFile") continue;
        ++embedded;
        const qpdfjson::Json* params = dict->Find("/Params");
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(params->type, qpdfjson::Json::jObject);
        const qpdfjson::Json* desc = dict->Find("/Desc");
        EXPECT_EQ(desc != nullptr ? pdforacle::JsonStringBytes(*desc) : "", c.desc);
        EXPECT_EQ(qpdfjson::Base64Decode(stream->Find("data")->text), data);
      }
      EXPECT_EQ(embedded, 1);
    }
  }
}

}  // namespace
}  // namespace zenta
