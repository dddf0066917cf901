// Stream data that the split and the join copy unchanged goes from the input to the output by
// ranges: every such stream must hold exactly the bytes the input stores, whatever its /Length
// said, as qpdf reads them on both sides.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/document/TPDFDocument.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/syntax/TPDFStructure.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/direct/DirectAccessTestFiles.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::W;
using pdforacle::QpdfCheck;
using pdforacle::RunExpecting;
using pdforacle::RunTool;
using testenv::WriteFile;

// Bytes that never spell a keyword: a fixed pseudo-random sequence.
std::string NoiseBytes(size_t count, uint32_t seed) {
  std::string bytes(count, '\0');
  for (char& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<char>(seed >> 24);
  }
  return bytes;
}

struct StreamCase {
  const char* name;
  size_t size;
  std::string declared;         // the /Length text; "@" makes it a reference to an object holding this size
  std::string beforeEnd;        // what stands between the data and "endstream"
  bool longDictionary = false;  // longer than the first read of an object's text
};

// Catalog 1, pages 2, page 3; the streams from 10 on, hung on the page so that a split and every
// copy a join makes keep them.
std::string StreamFile(const std::vector<StreamCase>& cases) {
  testfiles::TestPdf pdf;
  std::string extra;
  int32_t next = 10;
  std::map<int32_t, std::string> lengths;
  for (size_t i = 0; i < cases.size(); ++i) {
    const StreamCase& c = cases[i];
    const int32_t number = next++;
    extra += std::to_string(number) + " 0 R ";
    std::string length = c.declared;
    if (length.starts_with("@")) {
      const int32_t holder = 100 + static_cast<int32_t>(i);
      lengths[holder] = length.substr(1);
      length = std::to_string(holder) + " 0 R";
    }
    const std::string padding = c.longDictionary ? " /Padding (" + std::string(6000, 'p') + ")" : "";
    pdf.Object(number, "<< /Length " + length + padding + " >>\nstream\n" +
                           NoiseBytes(c.size, static_cast<uint32_t>(i + 1)) + c.beforeEnd + "endstream");
  }
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Extra [" + extra + "] >>");
  for (const auto& [number, text] : lengths) pdf.Object(number, text);
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 200 /Root 1 0 R"));
  return pdf.bytes;
}

std::string RawData(const fs::path& file, int32_t number) {
  return RunExpecting({"qpdf", "--show-object=" + std::to_string(number), "--raw-stream-data", file.string()},
                      {0, 3})
      .out;
}

// The numbers of the first page's /Extra streams in a written file, which numbers its objects afresh
// (0 for each one qpdf does not find).
std::vector<int32_t> ExtraStreamNumbers(const fs::path& file, size_t Count) {
  const pdforacle::QpdfObjectView view(file, {"qpdf", "pages"});
  const testjson::Json* extra =
      view.PageObjects().empty() ? nullptr : view.Get(view.Object(view.PageObjects()[0]), "/Extra");
  std::vector<int32_t> numbers(Count, 0);
  for (size_t i = 0; extra != nullptr && i < Count && i < extra->items.size(); ++i)
    numbers[i] = std::stoi(extra->items[i].text);
  return numbers;
}

// The object numbers of a file that qpdf reads as streams.
std::vector<int32_t> StreamNumbers(const fs::path& file) {
  std::vector<int32_t> numbers;
  const std::string xref = RunExpecting({"qpdf", "--show-xref", file.string()}, {0, 3}).out;
  size_t at = 0;
  while (at < xref.size()) {
    const size_t end = xref.find('\n', at);
    const std::string line = xref.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? xref.size() : end + 1;
    if (line.find("uncompressed") == std::string::npos) continue;
    const int32_t number = std::stoi(line.substr(0, line.find('/')));
    if (RunTool({"qpdf", "--show-object=" + std::to_string(number), "--raw-stream-data", file.string()})
            .exitCode != 2)
      numbers.push_back(number);
  }
  return numbers;
}

TEST(StoredStreamCopy, CopiedStreamsHoldTheStoredBytes) {
  REQUIRE_TOOL("qpdf");
  const std::vector<StreamCase> cases = {
      {"small", 300, "300", "\n"},
      {"buffered", 9000, "9000", "\n"},
      {"file to file", 300000, "300000", "\r\n"},
      {"length by reference", 12000, "@12000", "\n"},
      {"too short", 20000, "5000", "\n"},
      {"too long", 20000, "90000", "\n"},
      {"far past the file", 20000, "999999999", "\n"},
      {"runs into endstream", 20000, "20004", "\n"},
      {"wrong by reference", 20000, "@20", "\n"},
      {"no length", 20000, "/None", "\n"},
      {"white space before endstream", 20000, "20000", "\r\n   \n"},
      {"large dictionary", 300000, "300000", "\n", true},
  };
  // A folder of its own: test programs of several builds may run at the same time.
  testenv::ScratchDir scratch;
  const fs::path dir = scratch.Path();
  const fs::path input = dir / "in.pdf";
  WriteFile(input, StreamFile(cases));

  // What each stream stores: its data, as the file says and qpdf reads it. Where /Length is
  // wrong, qpdf's recovery also keeps the end of line before "endstream", which is no data.
  std::vector<std::string> stored;
  for (size_t i = 0; i < cases.size(); ++i) {
    stored.push_back(NoiseBytes(cases[i].size, static_cast<uint32_t>(i + 1)));
    const std::string read = RawData(input, 10 + static_cast<int32_t>(i));
    EXPECT_TRUE(read == stored[i] || read == stored[i] + cases[i].beforeEnd) << cases[i].name;
  }

  // Each stream longer than one small read is located without reading its data whole.
  {
    TZentaPDFWideFileStream file(W(input), 0x20);
    TDizazPDFReader reader(file);
    for (size_t i = 0; i < cases.size(); ++i) {
      if (cases[i].size < 4096) continue;
      TPDFStructure arena;
      std::optional<TPDFStoredRange> data;
      ASSERT_NE(reader.GetObjectHead(10 + static_cast<int32_t>(i), arena, data), nullptr) << cases[i].name;
      ASSERT_TRUE(data.has_value()) << cases[i].name;
      EXPECT_TRUE(reader.ReadStoredData(*data) == stored[i]) << cases[i].name;
    }
  }

  TZentaPDF pdf;
  const fs::path split = dir / "split.pdf";
  ASSERT_EQ(pdf.ExtractFilePages(W(input), u"", W(split), u"1"), 1);
  EXPECT_TRUE(QpdfCheck(split).ok) << QpdfCheck(split).output;
  const std::vector<int32_t> splitNumbers = ExtraStreamNumbers(split, cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string copied = RawData(split, splitNumbers[i]);
    EXPECT_TRUE(copied == stored[i]) << cases[i].name << ": " << copied.size() << " bytes for "
                                     << stored[i].size();
  }

  // The join holds every stream twice (once per copy of the input), each with its stored bytes.
  const fs::path joined = dir / "joined.pdf";
  ASSERT_EQ(pdf.MergeFiles(W(input), W(input), W(joined)), 1);
  EXPECT_TRUE(QpdfCheck(joined).ok) << QpdfCheck(joined).output;
  std::map<std::string, int> found;
  for (int32_t number : StreamNumbers(joined)) ++found[RawData(joined, number)];
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(found[stored[i]], 2) << cases[i].name;

  // A document loaded from a file reads it on demand and saves unchanged streams by ranges: over
  // the very file it was loaded from (which it goes on reading as it was opened), then once more.
  const fs::path own = dir / "own.pdf";
  fs::copy_file(input, own);
  TPDFDocument document;
  ASSERT_EQ(document.LoadFromFile(W(own), u""), TVRXLoadResult::lrOkay);
  ASSERT_TRUE(document.SaveToFile(W(own)));
  const fs::path again = dir / "again.pdf";
  ASSERT_TRUE(document.SaveToFile(W(again)));
  for (const fs::path& saved : {own, again}) {
    EXPECT_TRUE(QpdfCheck(saved).ok) << QpdfCheck(saved).output;
    const std::vector<int32_t> numbers = ExtraStreamNumbers(saved, cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      const std::string copied = RawData(saved, numbers[i]);
      EXPECT_TRUE(copied == stored[i])
          << saved << ", " << cases[i].name << ": " << copied.size() << " bytes for " << stored[i].size();
    }
  }
}

}  // namespace
}  // namespace zenta
