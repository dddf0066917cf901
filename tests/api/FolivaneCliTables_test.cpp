// Every file the command line writes, through the program's jobs or the engine's own operations,
// has one cross-reference subsection starting at 0: its objects are numbered 1..N afresh,
// whatever numbers its inputs held (object streams, free numbers, numbers in the thousands), so
// the only free entries are entry 0 and numbers the file names but does not hold (what a link to
// a page left out leads on to), /Size is the entry count, every reference names an entry, no
// object is an object or cross-reference stream, and qpdf reads the file cleanly. What the trailer
// does not reach is not written (the plain copy of a protected file excepted, which copies it).
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/api/CliRun.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace {

namespace fs = std::filesystem;

struct Table {
  std::vector<std::pair<long, long>> subsections;  // first number, entry count
  std::string kinds;                               // 'n' or 'f' per entry, in table order
  long size = -1;                                  // the trailer's /Size
  std::string error;
};

Table Failed(std::string Error) {
  Table table;
  table.error = std::move(Error);
  return table;
}

long Number(std::string_view Text, size_t& At) {
  while (At < Text.size() && (Text[At] == ' ' || Text[At] == '\r' || Text[At] == '\n')) ++At;
  long value = -1;
  const auto [end, ec] = std::from_chars(Text.data() + At, Text.data() + Text.size(), value);
  if (ec != std::errc()) return -1;
  At = static_cast<size_t>(end - Text.data());
  return value;
}

// The table startxref names, read as written.
Table ReadTable(const std::string& Bytes) {
  Table table;
  const size_t startxref = Bytes.rfind("startxref");
  if (startxref == std::string::npos) return Failed("no startxref");
  size_t at = startxref + 9;
  const long offset = Number(Bytes, at);
  if (offset < 0 || Bytes.compare(static_cast<size_t>(offset), 5, "xref\n") != 0)
    return Failed("startxref names no table");
  at = static_cast<size_t>(offset) + 5;
  while (Bytes.compare(at, 7, "trailer") != 0) {
    const long first = Number(Bytes, at);
    const long count = Number(Bytes, at);
    if (first < 0 || count < 0 || Bytes[at] != '\n') return Failed("bad subsection header");
    ++at;
    table.subsections.emplace_back(first, count);
    for (long i = 0; i < count; ++i, at += 20) {
      if (at + 20 > Bytes.size() || Bytes.compare(at + 18, 2, " \n") != 0) return Failed("bad entry");
      table.kinds += Bytes[at + 17];
    }
    if (table.kinds.size() == 1 && Bytes.compare(at - 20, 20, "0000000000 65535 f \n") != 0)
      return Failed("entry 0 is not the free list's head");
  }
  const size_t size = Bytes.find("/Size ", at);
  if (size != std::string::npos) {
    at = size + 6;
    table.size = Number(Bytes, at);
  }
  return table;
}

// A file whose numbers are scattered: objects 1, 2, 40, 41 and 3000, numbers in between free.
std::string ScatteredPdf() {
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R /Extra 3000 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [40 0 R 41 0 R] /Count 2 /MediaBox [0 0 200 200] >>");
  pdf.Object(40, "<< /Type /Page /Parent 2 0 R >>");
  pdf.Object(41, "<< /Type /Page /Parent 2 0 R >>");
  pdf.Object(3000, "(far)");
  std::vector<testpdf::XRefRow> rows = pdf.InUseRows();
  rows.push_back({7, 0, 1, 'f'});
  pdf.StartXRef(pdf.ClassicSection(rows, "/Size 3001 /Root 1 0 R"));
  return pdf.bytes;
}

TEST(FolivaneCliTables, EveryOutputHasOneSubsectionFromZero) {
  REQUIRE_CLI();
  REQUIRE_TOOL("python3");
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  const fs::path source = dir / "source.pdf";
  const fs::path packed = dir / "packed.pdf";
  const fs::path locked = dir / "locked.pdf";
  const fs::path scattered = dir / "scattered.pdf";
  pdffixture::WritePdf(
      {.name = "Tables", .pages = 6, .outlines = 2, .linksPerPage = 1, .fields = {{"name", "Bob", 2}}},
      source);
  pdffixture::MakeVariant(source, pdffixture::Variant::ObjectStreams, packed);
  ASSERT_EQ(testenv::RunCommand({"qpdf", "--allow-weak-crypto", "--encrypt", "user", "owner", "128",
                                 "--use-aes=n", "--", packed.string(), locked.string()})
                .exitCode,
            0);
  testenv::WriteFile(scattered, ScatteredPdf());

  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> outputs;  // names in dir
    std::string password;              // of the outputs
  };
  const auto in = [&](const fs::path& File) { return File.string(); };
  const auto out = [&](const std::string& Name) { return (dir / Name).string(); };
  const std::vector<Case> cases = {
      {{"extract", in(packed), "", out("extract.pdf"), "2-3,6"}, {"extract.pdf"}, ""},
      {{"extract", in(locked), "user", out("extract-locked.pdf"), "4-5"}, {"extract-locked.pdf"}, "user"},
      {{"splitpages", in(packed), out("piece%d.pdf")}, {"piece1.pdf", "piece4.pdf", "piece6.pdf"}, ""},
      {{"splitpages", in(scattered), out("far%d.pdf")}, {"far1.pdf", "far2.pdf"}, ""},
      {{"delete", in(packed), "", out("delete.pdf"), "2-3"}, {"delete.pdf"}, ""},
      {{"finish", in(packed), out("finish.pdf"), "--title", "Tables"}, {"finish.pdf"}, ""},
      {{"finish", in(locked), out("finish-locked.pdf"), "--password", "user", "--text", "W"},
       {"finish-locked.pdf"},
       "user"},
      {{"resave", in(scattered), out("resave.pdf")}, {"resave.pdf"}, ""},
      {{"resave", in(packed), out("resave-packed.pdf")}, {"resave-packed.pdf"}, ""},
      {{"mergelist", out("mergelist.pdf"), in(packed), in(scattered), in(source)}, {"mergelist.pdf"}, ""},
      {{"merge", in(scattered), in(packed), out("merge.pdf")}, {"merge.pdf"}, ""},
      {{"decrypt", in(locked), out("decrypt.pdf"), "user"}, {"decrypt.pdf"}, ""},
      {{"encrypt", in(scattered), out("encrypt.pdf"), "2", "user", "owner"}, {"encrypt.pdf"}, "user"},
  };
  for (const Case& c : cases) {
    const clirun::CliRun run = clirun::Run(c.arguments);
    ASSERT_EQ(run.exitCode, 0) << c.arguments[0] << ": " << run.said << run.report;
    for (const std::string& name : c.outputs) {
      SCOPED_TRACE(c.arguments[0] + " " + name);
      const std::string bytes = testenv::ReadFile(dir / name);
      const Table table = ReadTable(bytes);
      EXPECT_EQ(table.error, "");
      EXPECT_EQ(table.subsections.size(), 1u);
      if (!table.error.empty() || table.subsections.size() != 1) continue;
      EXPECT_EQ(table.subsections[0].first, 0);
      EXPECT_GT(table.subsections[0].second, 3);
      EXPECT_EQ(table.kinds[0], 'f');
      for (size_t number = 1; number < table.kinds.size(); ++number)
        if (table.kinds[number] == 'f') {
          EXPECT_TRUE(std::regex_search(bytes, std::regex("[^0-9]" + std::to_string(number) + " [0-9]+ R")))
              << "free entry " << number << " is named nowhere";
        }
      EXPECT_EQ(table.size, table.subsections[0].second);
      const bool plainCopy = c.arguments[0] == "decrypt";
      EXPECT_EQ(pdforacle::QpdfObjectView(dir / name, {"qpdf"}, c.password).ReachFaults(!plainCopy),
                std::vector<std::string>{});
      std::vector<std::string> check{"qpdf", "--check"};
      if (!c.password.empty()) check.push_back("--password=" + c.password);
      check.push_back((dir / name).string());
      const testenv::CommandResult checked = testenv::RunCommand(check);
      EXPECT_EQ(checked.exitCode, 0) << checked.output;
      EXPECT_EQ(checked.output.find("WARNING"), std::string::npos) << checked.output;
    }
  }
  // The split and the join still hold their pages.
  EXPECT_EQ(pdforacle::PageCount(dir / "mergelist.pdf"), 6 + 2 + 6);
  EXPECT_EQ(pdforacle::PageCount(dir / "delete.pdf"), 4);
  EXPECT_EQ(pdforacle::PageTexts(dir / "extract.pdf"),
            (std::vector<std::string>{pdforacle::PageTexts(source)[1], pdforacle::PageTexts(source)[2],
                                      pdforacle::PageTexts(source)[5]}));
}

}  // namespace
