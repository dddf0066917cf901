// Every output of the program's roads carries an XMP packet that says what its document
// information says, also when the source has no packet: exiftool reads the two alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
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
  // The header's second line is a comment of high bytes, as PDF writers put there, and TestPdf
  // numbers each object as given; ClassicSection then writes one cross-reference row for every
  // object in use.
  testpdf::TestPdf pdf("%PDF-1.5\n%\xD0\xD4\xC5\xD8\n");
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // The /MediaBox sits on the Pages node, so both pages take it from their parent and neither
  // carries one of its own.
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792] >>");
  // With k at 0 and 1, pages are objects 3 and 4 and their contents 5 and 6: for k = 1, page 4
  // points at 6 0 R, which draws "(TeX p2)".
  for (int k = 0; k < 2; ++k) {
    const std::string content = "BT /F1 12 Tf 72 700 Td (TeX p" + std::to_string(k + 1) + ") Tj ET";
    pdf.Object(3 + k, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 7 0 R >> >> /Contents " +
                          std::to_string(5 + k) + " 0 R >>");
    // /Length is the content's byte count, taken from the same string the stream holds; the
    // newline before endstream is not counted.
    pdf.Object(5 + k,
               "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  // Both pages name this one font as /F1 through 7 0 R.
  pdf.Object(7, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>");
  // "Über die Größe" in UTF-16BE.
  pdf.Object(8,
             "<< /Title <FEFF00DC006200650072002000640069006500200047007200F600DF0065> "
             "/Author (A. Writer and B. Writer) /Subject (A study of sizes) /Keywords (alpha, beta) "
             "/Creator (LaTeX with hyperref) /Producer (pdfTeX-1.40.24) "
             "/CreationDate (D:20240131093000+01'00') /ModDate (D:20240201120000+01'00') /Trapped /False "
             "/PTEX.Fullbanner (This is pdfTeX, Version 3.141592653-2.6-1.40.24) >>");
  // /Size 9 covers objects 0 to 8, and /Info points at object 8; the catalog has no /Metadata, so
  // the source carries no packet.
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 9 /Root 1 0 R /Info 8 0 R"));
  // The classic file is written beside Out under a derived name, rewritten with object streams
  // into Out, then removed, so only Out is left in the folder.
  const fs::path plain = Out.string() + ".plain.pdf";
  testenv::WriteFile(plain, pdf.bytes);
  pdffixture::MakeVariant(plain, pdffixture::Variant::ObjectStreams, Out);
  fs::remove(plain);
}

// Two pages by Ghostscript with the information a DOCINFO pdfmark gives, without a packet.
void WriteGhostscript(const fs::path& Out) {
  // -dOmitXMP keeps gs from writing a packet, and the DOCINFO pdfmark after the two showpage calls
  // fills the information dictionary; RunExpecting accepts exit status 0 alone.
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
  // The XMP and PDF groups are both asked for so each information entry and its packet tag land in
  // one map; a tag read twice keeps its last value, since assignment overwrites.
  std::map<std::string, std::string> tags;
  for (auto& [tag, value] : pdforacle::ExifToolTags(File, {"-XMP:all", "-PDF:all"}, Password))
    tags[tag] = std::move(value);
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

// The CLI runs over two packetless sources and one protected copy, and each output must carry a
// packet whose tags agree with its /Info.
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
  // The XMP-dc Format tag marks a packet; were either source to have one, the test could not show
  // that a packet was added.
  for (const fs::path& source : {tex, gs})
    ASSERT_EQ(Tags(source, "").count("[XMP-dc] Format"), 0u) << source << " has a packet";
  // out is a prefix, and each case's output names are suffixes joined to it, so "-tex%d.pdf" gives
  // out-tex1.pdf and out-tex2.pdf in the scratch folder.
  const std::string out = (dir / "out").string();
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::vector<std::string> outputs;
    std::string password;  // of the outputs
  };
  // The delete rows pass an empty password before the output; deleting page 1 of the TeX file or
  // page 2 of the gs file leaves one page either way.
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
      // Outputs are read with the case's password, empty for all rows but the protected split.
      const auto tags = Tags(out + name, c.password);
      // Exactly one Format tag shows the output gained a packet even though no source had one.
      EXPECT_EQ(tags.count("[XMP-dc] Format"), 1u);
      for (const auto& [info, xmp] : kMirrored) {
        // Each information entry must be there and non-empty before its packet tag is compared, so
        // an empty pair cannot pass as a match.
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
  // There is no REQUIRE_CLI: the engine is driven in process through TZentaPDF, so one object
  // makes all four outputs in quick succession.
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("exiftool");
  testenv::ScratchDir dir;
  const fs::path tex = dir / "tex.pdf";
  const fs::path gs = dir / "gs.pdf";
  WriteTeXLike(tex);
  WriteGhostscript(gs);
  using zenta::apitest::W;
  zenta::TZentaPDF pdf;
  // The engine's temporary path points into the scratch folder.
  pdf.SetTempPath(W(dir.Path()));
  std::vector<fs::path> outputs;
  // The join runs in both orders, then each source gives an extract; the four outputs carry only
  // two titles, so a packet taken from another output's information shows up as a mismatch against
  // its own /Info.
  for (const auto& [first, second] : {std::pair{tex, gs}, std::pair{gs, tex}}) {
    const fs::path out = dir / ("join-" + first.stem().string() + ".pdf");
    // Clearing the list before each join keeps the second join from also holding the first join's
    // two files.
    pdf.ClearFileList(u"list");
    pdf.AddToFileList(u"list", W(first));
    pdf.AddToFileList(u"list", W(second));
    // MergeFileListAsSaved returns the number of files joined, 2 here; on any other value the
    // failure message shows LastErrorCode.
    ASSERT_EQ(pdf.MergeFileListAsSaved(u"list", W(out)), 2) << pdf.LastErrorCode();
    outputs.push_back(out);
  }
  for (const fs::path& source : {tex, gs}) {
    const fs::path out = dir / ("extract-" + source.stem().string() + ".pdf");
    // The range "2" takes page 2 of each two-page source alone, and the call returns 1 for the one
    // file written.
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
  // Two titles over four outputs: the TeX-first join and the TeX extract share one, the gs-first
  // join and the gs extract the other.
  EXPECT_EQ(titles.size(), 2u);
}

std::string Said(const std::map<std::string, std::string>& Tags, const std::string& Tag) {
  return Tags.contains(Tag) ? Tags.at(Tag) : std::string("<none>");
}

// A one-page PDF/A file whose packet is written as LibreOffice writes it (dc:creator an rdf:Seq,
// dc:title and dc:description rdf:Alt, pdf:Keywords and pdf:Producer elements); Info is its
// information dictionary's entries.
void WriteLibreOfficeLike(const fs::path& Out, const std::string& Info) {
  // Each value sits in an element of its own, wrapped in the Seq or Alt container the caller's
  // comment names; the values match the first source's /Info entries, so packet and information
  // agree before any finishing.
  const std::string packet =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF "
      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
      "  <rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
      "   <pdfaid:part>2</pdfaid:part>\n   <pdfaid:conformance>B</pdfaid:conformance>\n"
      "  </rdf:Description>\n"
      "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
      "   <dc:format>application/pdf</dc:format>\n"
      "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Corpus title</rdf:li></rdf:Alt></dc:title>\n"
      "   <dc:creator><rdf:Seq><rdf:li>Corpus Author</rdf:li></rdf:Seq></dc:creator>\n"
      "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">Writer PDF export</rdf:li></rdf:Alt>"
      "</dc:description>\n"
      "  </rdf:Description>\n"
      "  <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
      "   <pdf:Keywords>corpus, libreoffice</pdf:Keywords>\n   <pdf:Producer>LibreOffice 7.4</pdf:Producer>\n"
      "  </rdf:Description>\n"
      "  <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
      "   <xmp:CreatorTool>Writer</xmp:CreatorTool>\n"
      "   <xmp:CreateDate>2024-01-31T09:30:00+01:00</xmp:CreateDate>\n"
      "  </rdf:Description>\n </rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
  const std::string content = "BT /F1 12 Tf 72 700 Td (Office p1) Tj ET";
  testpdf::TestPdf pdf("%PDF-1.7\n%\xD0\xD4\xC5\xD8\n");
  // /Metadata 6 0 R attaches the packet to the catalog, so the second source still has an author,
  // subject and keywords in its packet although its /Info lacks them.
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 612 792] >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>");
  pdf.Object(4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  pdf.Object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  // /Length is the packet's byte size; the newline after it is not counted.
  pdf.Object(6, "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(packet.size()) +
                    " >>\nstream\n" + packet + "\nendstream");
  // Info is pasted into the dictionary as given, so callers pass whole entries in PDF syntax.
  pdf.Object(7, "<< " + Info + " >>");
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 8 /Root 1 0 R /Info 7 0 R"));
  testenv::WriteFile(Out, pdf.bytes);
}

// A finishing that sets the information changes what the packet says of it: a field left empty
// leaves no value the source's packet had, in whatever form the producer wrote it; the rest of a
// PDF/A packet stays.
TEST(FolivaneCliPacketsTest, FinishingLeavesThePacketSayingWhatTheInformationSays) {
  REQUIRE_CLI();
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("exiftool");
  REQUIRE_TOOL("xmllint");
  testenv::ScratchDir dir;
  // These entries match the packet's CreatorTool, Producer and CreateDate, which the finishing
  // must leave as they are.
  const std::string creation =
      "/Creator (Writer) /Producer (LibreOffice 7.4) /CreationDate (D:20240131093000+01'00')";
  const fs::path office = dir / "office.pdf";
  const fs::path officeWithout = dir / "office-without.pdf";
  const fs::path ghostscript = dir / "gs-pdfa.pdf";
  WriteLibreOfficeLike(office,
                       "/Title (Corpus title) /Author (Corpus Author) /Subject (Writer PDF export) "
                       "/Keywords (corpus, libreoffice) " +
                           creation);
  // The information without the entries the packet names.
  WriteLibreOfficeLike(officeWithout, "/Title (Corpus title) " + creation);
  // gs writes a PDF/A-2 file with a packet of its own; the pdfmark gives it the same author,
  // subject and keywords as the office files, so the author check below holds for all three
  // sources.
  pdforacle::RunExpecting({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite", "-dPDFA=2",
                           "-dPDFACompatibilityPolicy=1", "-sColorConversionStrategy=RGB",
                           "-sOutputFile=" + ghostscript.string(), "-c",
                           "/Helvetica findfont 20 scalefont setfont 72 700 moveto (GS p1) show showpage "
                           "[ /Title (Ghost title) /Author (Corpus Author) /Subject (Writer PDF export) "
                           "/Keywords (corpus, libreoffice) /DOCINFO pdfmark"},
                          {0});
  const struct {
    const char* what;
    std::vector<std::string> options;
  } changes[] = {
      {"a title alone", {"--title", "T"}},
      {"every field", {"--title", "T", "--author", "A. New", "--subject", "S", "--keywords", "k1, k2"}},
  };
  // The packet's tag of each information entry a finishing writes.
  const std::pair<const char*, const char*> finished[] = {
      {"Title", "[XMP-dc] Title"},
      {"Author", "[XMP-dc] Creator"},
      {"Subject", "[XMP-dc] Description"},
      {"Keywords", "[XMP-pdf] Keywords"},
  };
  for (const fs::path& source : {office, officeWithout, ghostscript}) {
    SCOPED_TRACE(source.filename().string());
    const auto before = Tags(source, "");
    // Every source's packet names the author before finishing, so a value missing afterwards is
    // the finishing's doing.
    ASSERT_EQ(before.at("[XMP-dc] Creator"), "Corpus Author");
    for (const auto& change : changes) {
      SCOPED_TRACE(change.what);
      // Every run writes the same name, and each run's exit code is checked before the file is
      // read.
      const fs::path out = dir / "out.pdf";
      std::vector<std::string> arguments{"finish", source.string(), out.string()};
      arguments.insert(arguments.end(), change.options.begin(), change.options.end());
      const auto run = clirun::Run(arguments);
      ASSERT_EQ(run.exitCode, 0) << run.said;
      const auto check = pdforacle::QpdfCheck(out);
      EXPECT_TRUE(check.ok) << check.output;

      const auto info = pdforacle::InformationEntries(out);
      const auto tags = Tags(out, "");
      const auto said = [&tags](const std::string& Tag) { return Said(tags, Tag); };
      for (const auto& [key, tag] : finished) {
        ASSERT_TRUE(info.contains(key)) << key;
        EXPECT_EQ(said(tag), info.at(key)) << tag << " against /Info's " << key;
      }
      EXPECT_EQ(info.at("Title"), "T");
      // The modification date must read the same in the packet and in /Info.
      EXPECT_EQ(said("[XMP-xmp] ModifyDate"), said("[PDF] ModifyDate"));
      // What the finishing does not write stays as the source's packet had it.
      for (const char* kept : {"[XMP-pdfaid] Part", "[XMP-pdfaid] Conformance", "[XMP-pdf] Producer",
                               "[XMP-xmp] CreatorTool", "[XMP-xmp] CreateDate"})
        EXPECT_EQ(said(kept), Said(before, kept)) << kept;

      // exiftool -b -XMP gives the raw packet; xmllint with --noout prints nothing for well-formed
      // XML, and --nonet keeps it from fetching anything.
      const std::string packet = pdforacle::RunExpecting({"exiftool", "-b", "-XMP", out.string()}, {0}).out;
      testenv::WriteFile(dir / "packet.xml", packet);
      const auto lint = testenv::RunCommand({"xmllint", "--noout", "--nonet", (dir / "packet.xml").string()});
      EXPECT_TRUE(lint.exitCode == 0 && lint.output.empty()) << lint.output << packet;
      // No copy of a value the finishing emptied is left anywhere in the packet.
      if (change.options.size() == 2) {
        for (const char* old : {"Corpus Author", "Writer PDF export", "corpus, libreoffice"})
          EXPECT_EQ(packet.find(old), std::string::npos) << old << "\n" << packet;
      }
    }
  }
}

}  // namespace
