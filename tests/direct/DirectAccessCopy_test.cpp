// Whole-file copies through the direct-access reader and writer: every object of real files
// (made at test time by qpdf from a small source of ours, plus a hybrid file and an incremental
// update of our own) is read and written into a new file that qpdf accepts and whose pages read
// like the source's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/direct/DirectAccessTestFiles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

using testfiles::ObjectStreamBody;
using testfiles::TestPdf;
using testfiles::XRefRow;

std::string PageContent(int page, const std::string& label) {
  const std::string text = "BT /F1 18 Tf 72 700 Td (" + label + " page " + std::to_string(page) + ") Tj ET";
  return "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream";
}

// Catalog 1, pages 2, font 3, info 4, an unused object 5, then page and content objects from 10 on.
std::string SourceFile(int pages) {
  TestPdf pdf;
  std::string kids;
  for (int p = 1; p <= pages; ++p) kids += std::to_string(8 + 2 * p) + " 0 R ";
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  pdf.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.Object(4, "<< /Title (Copy source) /Producer (tests) >>");
  pdf.Object(5, "(unused)");
  for (int p = 1; p <= pages; ++p) {
    pdf.Object(8 + 2 * p, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                              std::to_string(9 + 2 * p) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    pdf.Object(9 + 2 * p, PageContent(p, "Source"));
  }
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(),
                                   "/Size " + std::to_string(10 + 2 * pages) + " /Root 1 0 R /Info 4 0 R"));
  return pdf.bytes;
}

// The same document as a hybrid file: catalog, pages and font in an object stream, listed free in
// the classic table and compressed in its /XRefStm stream.
std::string HybridFile() {
  TestPdf pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
  pdf.Object(5, ObjectStreamBody({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                  {2, "<< /Type /Pages /Kids [10 0 R 12 0 R] /Count 2 >>"},
                                  {3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}}));
  for (int p = 1; p <= 2; ++p) {
    pdf.Object(8 + 2 * p, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                              std::to_string(9 + 2 * p) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
    pdf.Object(9 + 2 * p, PageContent(p, "Hybrid"));
  }
  const int64_t stream = pdf.XRefStream(6, {{1, 5, 0, 'c'}, {2, 5, 1, 'c'}, {3, 5, 2, 'c'}}, "/Size 14");
  std::vector<XRefRow> rows = {{0, 0, 65535, 'f'}, {1, 0, 0, 'f'}, {2, 0, 0, 'f'}, {3, 0, 0, 'f'}};
  for (const auto& [number, offset] : pdf.offsets)
    if (number >= 5) rows.push_back({number, offset, 0, 'n'});
  pdf.StartXRef(pdf.ClassicSection(rows, "/Size 14 /Root 1 0 R /XRefStm " + std::to_string(stream)));
  return pdf.bytes;
}

// An incremental update that replaces page 2's content and frees the unused object.
std::string UpdatedFile(const std::string& base) {
  TestPdf pdf;
  pdf.bytes = base;
  const int64_t previous = std::stoll(base.substr(base.rfind("startxref\n") + 10));
  pdf.offsets.clear();
  const int64_t content = pdf.Object(13, PageContent(2, "Updated"));
  pdf.StartXRef(pdf.ClassicSection({{0, 0, 65535, 'f'}, {5, 0, 1, 'f'}, {13, content, 0, 'n'}},
                                   "/Size 16 /Root 1 0 R /Prev " + std::to_string(previous)));
  return pdf.bytes;
}

struct CopyResult {
  TDizazPDFErrorCode error = TDizazPDFErrorCode::ecNone;
  std::string securityInfo;
  int32_t pageCount = 0;
  bool sawCompressed = false;
};

// Reads every object and writes it under its own number, as the split does (a protected file is
// copied as stored).
CopyResult CopyFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  CopyResult result;
  TZentaPDFWideFileStream input(WideFromPath(from), 0x20);
  TDizazPDFReader reader(input);
  result.error = reader.ErrorCode();
  if (result.error != TDizazPDFErrorCode::ecNone) return result;
  TDizazPDFInfo info(reader, "", false);
  result.securityInfo = info.SecurityInfo(0);
  info.GetBasic();
  result.pageCount = info.PageCount();
  reader.FixTrailer();

  TZentaPDFWideFileStream output(WideFromPath(to), 0xFF00);
  TDizazPDFWriter writer(output);
  writer.New("1.4");
  auto scratch = std::make_unique<TPDFStructure>();
  int parsed = 0;
  for (int32_t number : reader.UsedObjectNumbers()) {
    if (++parsed % 100 == 0) scratch = std::make_unique<TPDFStructure>();
    result.sawCompressed = result.sawCompressed || reader.IsCompact(number);
    TPDFObject* object = reader.GetObject(number, scratch.get());
    std::string text = object == nullptr ? "null" : object->Output();
    // Cross-reference and object streams mean nothing in a file with a classic table.
    if (auto* stream = PDFCast<TPDFStream>(object)) {
      const std::string type = stream->Dictionary()->DictType();
      if (type == "XRef" || type == "ObjStm") text = "null";
    }
    writer.AddObject(number, reader.GetGenNum(number), text);
  }
  writer.AddTrailer(reader.TrailerDict(), 0);
  return result;
}

std::string PdfText(const std::filesystem::path& file) {
  return testenv::RunCommand({"pdftotext", "-layout", file.string(), "-"}).output;
}

// The text of a fixture as poppler reads it after qpdf has rewritten it plainly (poppler does not
// read every hybrid layout).
std::string ReferenceText(const std::filesystem::path& file) {
  const auto plain = file.parent_path() / ("plain-" + file.filename().string());
  if (testenv::RunCommand({"qpdf", file.string(), plain.string()}).exitCode != 0) return "qpdf failed";
  return PdfText(plain);
}

TEST(DirectAccessCopy, EveryObjectOfRealFilesCopies) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdfinfo");
  testenv::ScratchDir dir;
  const auto source = dir / "source.pdf";
  testenv::WriteFile(source, SourceFile(3));
  testenv::WriteFile(dir / "hybrid.pdf", HybridFile());
  testenv::WriteFile(dir / "updated.pdf", UpdatedFile(SourceFile(3)));
  struct Variant {
    std::string name;
    std::vector<std::string> qpdfArguments;  // empty: written above
    bool compressed;
  };
  const std::vector<Variant> variants = {
      {"source.pdf", {}, false},
      {"hybrid.pdf", {}, true},
      {"updated.pdf", {}, false},
      {"objstm.pdf", {"--object-streams=generate"}, true},
      {"linearized.pdf", {"--linearize"}, false},
      {"linearized-objstm.pdf", {"--linearize", "--object-streams=generate"}, true},
  };
  for (const Variant& v : variants) {
    const auto file = dir / v.name;
    if (!v.qpdfArguments.empty()) {
      std::vector<std::string> command = {"qpdf"};
      command.insert(command.end(), v.qpdfArguments.begin(), v.qpdfArguments.end());
      command.push_back(source.string());
      command.push_back(file.string());
      ASSERT_EQ(testenv::RunCommand(command).exitCode, 0) << v.name;
    }
    const auto copy = dir / ("copy-" + v.name);
    const CopyResult copied = CopyFile(file, copy);
    ASSERT_EQ(copied.error, TDizazPDFErrorCode::ecNone) << v.name;
    EXPECT_EQ(copied.securityInfo, "0") << v.name;
    EXPECT_GT(copied.pageCount, 0) << v.name;
    EXPECT_EQ(copied.sawCompressed, v.compressed) << v.name;
    const auto check = testenv::RunCommand({"qpdf", "--check", copy.string()});
    EXPECT_EQ(check.exitCode, 0) << v.name << "\n" << check.output;
    const std::string text = PdfText(copy);
    EXPECT_EQ(text, ReferenceText(file)) << v.name;
    EXPECT_NE(text.find("page 2"), std::string::npos) << v.name;
    const auto pages = testenv::RunCommand({"pdfinfo", copy.string()}).output;
    EXPECT_NE(pages.find(v.name == "hybrid.pdf" ? "Pages:           2" : "Pages:           3"),
              std::string::npos)
        << v.name << pages;
  }
  EXPECT_NE(PdfText(dir / "copy-updated.pdf").find("Updated page 2"), std::string::npos);
}

// Every file of the real-world corpus is opened and copied whole without a crash; where qpdf reads
// the source cleanly and it is not protected, the copy passes qpdf's check with the same pages.
TEST(DirectAccessCopy, CorpusCopiesPassQpdf) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_CORPUS();
  testenv::ScratchDir dir;
  int compared = 0;
  for (const auto& item : std::filesystem::directory_iterator(testenv::CorpusDir() / "qpdf-qtest")) {
    if (item.path().extension() != ".pdf") continue;
    const std::string name = item.path().filename().string();
    const auto copy = dir / name;
    const CopyResult copied = CopyFile(item.path(), copy);
    if (copied.error != TDizazPDFErrorCode::ecNone || copied.securityInfo != "0") continue;
    if (testenv::RunCommand({"qpdf", "--check", item.path().string()}).exitCode != 0) continue;
    ++compared;
    const auto check = testenv::RunCommand({"qpdf", "--check", copy.string()});
    EXPECT_EQ(check.exitCode, 0) << name << "\n" << check.output.substr(0, 2000);
    EXPECT_EQ(testenv::RunCommand({"qpdf", "--show-npages", copy.string()}).output,
              testenv::RunCommand({"qpdf", "--show-npages", item.path().string()}).output)
        << name;
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace zenta
