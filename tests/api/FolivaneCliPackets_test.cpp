// Every output of the program's roads carries an XMP packet that says what its document
// information says, also when the source has no packet: exiftool reads the two alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/api/CliRun.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/ProtectedFiles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace {

namespace fs = std::filesystem;

// Two pages with the information pdfTeX and hyperref write (a title in UTF-16, dates with a
// zone, /Trapped and pdfTeX's banner), no packet; the objects in object streams, as pdfTeX
// stores them.
void WriteTeXLike(const fs::path& Out) {
  testpdf::TestPdf pdf("%PDF-1.5\n%\xD0\xD4\xC5\xD8\n");
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
  for (int k = 0; k < 2; ++k) {
    const std::string content = "BT /F1 12 Tf 72 700 Td (TeX p" + std::to_string(k + 1) + ") Tj ET";
    pdf.Object(3 + k, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 7 0 R >> >> /Contents " +
                          std::to_string(5 + k) + " 0 R >>");
    pdf.Object(5 + k,
               "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  pdf.Object(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
  // "Über die Größe" in UTF-16BE.
  pdf.Object(8,
             "<< /Title <FEFF00DC006200650072002000640069006500200047007200F600DF0065> "
             "/Author (A. Writer and B. Writer) /Subject (A study of sizes) /Keywords (alpha, beta) "
             "/Creator (LaTeX with hyperref) /Producer (pdfTeX-1.40.24) "
             "/CreationDate (D:20240131093000+01'00') /ModDate (D:20240201120000+01'00') /Trapped /False "
             "/PTEX.Fullbanner (This is pdfTeX, Version 3.141592653-2.6-1.40.24) >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 9 /Root 1 0 R /Info 8 0 R"));
  const fs::path plain = Out.string() + ".plain.pdf";
  testenv::WriteFile(plain, pdf.bytes);
  pdffixture::MakeVariant(plain, pdffixture::Variant::ObjectStreams, Out);
  fs::remove(plain);
}

// Two pages by Ghostscript with the information a DOCINFO pdfmark gives, without a packet.
void WriteGhostscript(const fs::path& Out) {
  pdforacle::RunExpecting({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-dOmitXMP",
                           "-sOutputFile=" + Out.string(), "-c",
                           "/Helvetica findfont 20 scalefont setfont "
                           "72 700 moveto (GS p1) show showpage 72 700 moveto (GS p2) show showpage "
                           "[ /Title (Ghost title) /Author (G. Writer) /Subject (Ghost subject) "
                           "/Keywords (gamma, delta) /Creator (dvips) /DOCINFO pdfmark"},
                          {0});
}

// exiftool's tags of File: "[Group] Tag" -> value.
std::map<std::string, std::string> Tags(const fs::path& File, const std::string& Password) {
  std::vector<std::string> argv{"exiftool", "-a", "-s", "-s", "-G1", "-XMP:all", "-PDF:all"};
  if (!Password.empty()) argv.insert(argv.end(), {"-password", Password});
  argv.push_back(File.string());
  std::map<std::string, std::string> tags;
  std::istringstream lines(pdforacle::RunExpecting(argv, {0}).out);
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(": ");
    if (colon != std::string::npos) tags[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return tags;
}

// The packet's tag for each information entry exiftool reads.
const std::pair<const char*, const char*> kMirrored[] = {
    {"[PDF] Title", "[XMP-dc] Title"},
    {"[PDF] Author", "[XMP-dc] Creator"},
    {"[PDF] Subject", "[XMP-dc] Description"},
    {"[PDF] Keywords", "[XMP-pdf] Keywords"},
    {"[PDF] Creator", "[XMP-xmp] CreatorTool"},
    {"[PDF] Producer", "[XMP-pdf] Producer"},
    {"[PDF] CreateDate", "[XMP-xmp] CreateDate"},
    {"[PDF] ModifyDate", "[XMP-xmp] ModifyDate"},
};

TEST(FolivaneCliPacketsTest, EveryOutputOfASourceWithoutAPacketGetsOneThatSaysWhatItsInformationSays) {
  REQUIRE_CLI();
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("exiftool");
  testenv::ScratchDir dir;
  const fs::path tex = dir / "tex.pdf";
  const fs::path gs = dir / "gs.pdf";
  const fs::path locked = dir / "locked.pdf";
  WriteTeXLike(tex);
  WriteGhostscript(gs);
  protectedfiles::Protect(tex, locked, "user", "owner", {"128", "--use-aes=y"});
  for (const fs::path& source : {tex, gs})
    ASSERT_EQ(Tags(source, "").count("[XMP-dc] Format"), 0u) << source << " has a packet";
  const std::string out = (dir / "out").string();
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> outputs;
    std::string password;  // of the outputs
  };
  const Case cases[] = {
      {"mergelist", {"mergelist", out + "-join.pdf", tex.string(), gs.string()}, {"-join.pdf"}, ""},
      {"mergelist, Ghostscript first",
       {"mergelist", out + "-gsjoin.pdf", gs.string(), tex.string()},
       {"-gsjoin.pdf"},
       ""},
      {"finish", {"finish", tex.string(), out + "-finish.pdf"}, {"-finish.pdf"}, ""},
      {"finish with a watermark",
       {"finish", gs.string(), out + "-stamp.pdf", "--text", "W"},
       {"-stamp.pdf"},
       ""},
      {"splitpages", {"splitpages", tex.string(), out + "-tex%d.pdf"}, {"-tex1.pdf", "-tex2.pdf"}, ""},
      {"splitpages of Ghostscript",
       {"splitpages", gs.string(), out + "-gs%d.pdf"},
       {"-gs1.pdf", "-gs2.pdf"},
       ""},
      {"splitpages protected",
       {"splitpages", locked.string(), out + "-locked%d.pdf", "user"},
       {"-locked1.pdf", "-locked2.pdf"},
       "user"},
      {"delete", {"delete", tex.string(), "", out + "-delete.pdf", "1"}, {"-delete.pdf"}, ""},
      {"delete of Ghostscript",
       {"delete", gs.string(), "", out + "-gsdelete.pdf", "2"},
       {"-gsdelete.pdf"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = clirun::Run(c.arguments);
    ASSERT_EQ(run.exitCode, 0) << run.said;
    for (const std::string& name : c.outputs) {
      SCOPED_TRACE(name);
      const auto tags = Tags(out + name, c.password);
      EXPECT_EQ(tags.count("[XMP-dc] Format"), 1u);
      for (const auto& [info, xmp] : kMirrored) {
        ASSERT_TRUE(tags.contains(info)) << info;
        EXPECT_FALSE(tags.at(info).empty()) << info;
        EXPECT_TRUE(tags.contains(xmp) && tags.at(xmp) == tags.at(info))
            << xmp << " says \"" << (tags.contains(xmp) ? tags.at(xmp) : "<none>") << "\" where " << info
            << " says \"" << tags.at(info) << "\"";
      }
    }
  }
}

// One engine makes the packet of each output written as saved from that output's own
// information, however close in time the outputs are made.
TEST(FolivaneCliPacketsTest, OneEngineMakesEachOutputsPacketFromItsOwnInformation) {
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("exiftool");
  testenv::ScratchDir dir;
  const fs::path tex = dir / "tex.pdf";
  const fs::path gs = dir / "gs.pdf";
  WriteTeXLike(tex);
  WriteGhostscript(gs);
  using zenta::apitest::W;
  zenta::TZentaPDF pdf;
  pdf.SetTempPath(W(dir.Path()));
  std::vector<fs::path> outputs;
  for (const auto& [first, second] : {std::pair{tex, gs}, std::pair{gs, tex}}) {
    const fs::path out = dir / ("join-" + first.stem().string() + ".pdf");
    pdf.ClearFileList(u"list");
    pdf.AddToFileList(u"list", W(first));
    pdf.AddToFileList(u"list", W(second));
    ASSERT_EQ(pdf.MergeFileListAsSaved(u"list", W(out)), 2) << pdf.LastErrorCode();
    outputs.push_back(out);
  }
  for (const fs::path& source : {tex, gs}) {
    const fs::path out = dir / ("extract-" + source.stem().string() + ".pdf");
    ASSERT_EQ(pdf.ExtractFilePagesAsSaved(W(source), u"", W(out), u"2"), 1) << pdf.LastErrorCode();
    outputs.push_back(out);
  }
  std::set<std::string> titles;
  for (const fs::path& out : outputs) {
    SCOPED_TRACE(out.filename().string());
    const auto tags = Tags(out, "");
    for (const auto& [info, xmp] : kMirrored) {
      ASSERT_TRUE(tags.contains(info)) << info;
      EXPECT_TRUE(tags.contains(xmp) && tags.at(xmp) == tags.at(info)) << xmp << " against " << info;
    }
    titles.insert(tags.at("[PDF] Title"));
  }
  EXPECT_EQ(titles.size(), 2u);
}

}  // namespace
