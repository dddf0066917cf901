// The view's operations outside the split and the join, on small plain and protected files
// written out and read back by qpdf and poppler.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/io/TStringViewStream.h"
#include "engine/io/TZentaPDFStagedOutput.h"
#include "engine/security/TDizazPDFCrypt.h"
#include "engine/security/TDizazPDFEncrypted.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/TPDFScratchArena.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

// Builds a stream object's text with /Length taken from data.size(), so the declared length always
// matches the bytes given: data "abc" gives "/Length 3". Empty data gives "/Length 0", used below
// for streams whose bytes come from a file named by /F.
std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Three pages: page 1 in the root; pages 2 and 3 under a node giving them a 300 x 400 box and
// /Rotate 90. Page 1 draws an external file; two more streams name files outside the folder.
std::string ViewFile() {
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // The root node's /MediaBox is inherited by page 10, which has none of its own; node 3 replaces
  // it with 300 x 400 and adds /Rotate 90 for its two kids.
  pdf.Object(2, "<< /Type /Pages /Kids [10 0 R 3 0 R] /Count 3 /MediaBox [0 0 612 792] >>");
  pdf.Object(3,
             "<< /Type /Pages /Parent 2 0 R /Kids [11 0 R 12 0 R] /Count 2 /MediaBox [0 0 300 400] "
             "/Rotate 90 >>");
  pdf.Object(4, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.Object(5, "<< /Title (Old title) /Author (Me) >>");
  pdf.Object(10, "<< /Type /Page /Parent 2 0 R /Contents 20 0 R /Resources << /Font << /F1 4 0 R >> >> >>");
  pdf.Object(11, "<< /Type /Page /Parent 3 0 R /Contents 21 0 R /Resources << /Font << /F1 4 0 R >> >> >>");
  // Page 12 sets /Rotate 0 itself, overriding the 90 it would inherit from node 3.
  pdf.Object(12,
             "<< /Type /Page /Parent 3 0 R /Rotate 0 /Contents 22 0 R /Resources << /Font << /F1 4 0 R >> "
             ">> >>");
  // Object 20 holds no data: /F names a file relative to the folder later given to
  // EmbedFileStreams, and /FFilter is the filter applied to that file's bytes.
  pdf.Object(20, Stream("/F (sub/content.hex) /FFilter /ASCIIHexDecode", ""));
  // The filter is named inside an array here, not as a single name as in object 20's /FFilter.
  pdf.Object(21, Stream("/Filter [/ASCIIHexDecode]",
                        "4254202F46312031322054662032302032302054642028506167652032292054"
                        "6A204554>"));
  pdf.Object(22, Stream("", "BT /F1 12 Tf 20 20 Td (Page 3) Tj ET"));
  // Both paths lead out of the embedding folder, one by a parent step and one absolute; the test
  // expects both to stay external and unread.
  pdf.Object(23, Stream("/F (../outside.txt)", ""));
  pdf.Object(24, Stream("/F (/etc/hostname)", ""));
  // /Info 5 0 R makes object 5 the information dictionary that GetInformation and SetInformation
  // work on.
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size 25 /Root 1 0 R /Info 5 0 R"));
  return pdf.bytes;
}

// Writes every object of the view (object and cross-reference streams as null), encrypted again
// for its number when the file is protected.
void WriteView(TDizazPDFReader& reader, TDizazPDFInfo& info, TDizazPDFDocument& view, const fs::path& out) {
  TZentaPDFStagedOutput output(WideFromPath(out));
  TDizazPDFWriter writer(output.Stream());
  writer.New("1.4");
  TPDFScratchArena scratch;
  // Only a protected file needs each object encrypted again; objects of a plain file are written
  // as output.
  const bool protectedFile = info.Encrypted() == TDizazPDFEncrypted::spEncrypted;
  // Numbers run up to the view's ObjectCount, so objects the view added (new pages, changed
  // information) are written too; each object gets a fresh arena from scratch.Next().
  for (int32_t number = 1; number <= view.ObjectCount(); ++number) {
    TPDFObject* object = view.GetObject(number, &scratch.Next());
    const auto* stream = PDFCast<TPDFStream>(object);
    // Only a stream has a dictionary to check for a type; a stream without one counts as untyped.
    const std::string type =
        stream != nullptr && stream->Dictionary() ? stream->Dictionary()->DictType() : "";
    if (object == nullptr || type == "ObjStm" || type == "XRef") {
      writer.AddObject(number, view.GetGenNum(number), "null");
    } else if (protectedFile && number != view.GetEncryptionDictObjNum()) {
      writer.AddObject(
          number, view.GetGenNum(number),
          info.Crypt().EncryptedOutput(*object, writer.FileNumber(number), view.GetGenNum(number)));
    } else {
      writer.AddObject(number, view.GetGenNum(number), object->Output());
    }
  }
  // The reader's trailer is reused, keeping /Root, /Info and, for a protected file, the /Encrypt
  // and /ID that let qpdf and poppler decrypt the written objects.
  writer.AddTrailer(reader.TrailerDict(), 0);
  output.Commit();
}

TEST(DocumentViewTest, PageInfoFiltersPagesAndExternalFiles) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftotext");
  testenv::ScratchDir dir;
  // content.hex lies under root/sub to match object 20's relative /F; outside.txt lies beside
  // root, where "../outside.txt" reaches out of the folder.
  fs::create_directories(dir / "root" / "sub");
  testenv::WriteFile(dir / "root" / "sub" / "content.hex",
                     "4254202F463120313220546620323020323020546420284578746572"
                     "6E616C2920546A204554>");
  testenv::WriteFile(dir / "outside.txt", "BT /F1 12 Tf (Secret) Tj ET");
  const std::string bytes = ViewFile();
  TStringViewStream input(bytes);
  TDizazPDFReader reader(input);
  // The info object is made even for this plain file because WriteView asks it whether the file is
  // encrypted.
  TDizazPDFInfo info(reader, "", false);
  TDizazPDFDocument view(reader);

  const auto pages = view.GetPageInfo();
  ASSERT_EQ(pages.size(), 3u);
  struct Expected {
    double width, height, rotate;
  };
  // Page 1 takes the root's 612 x 792; pages 2 and 3 take node 3's 300 x 400, page 2 keeping the
  // inherited /Rotate 90 and page 3 its own 0.
  const Expected expected[] = {{612, 792, 0}, {300, 400, 90}, {300, 400, 0}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pages[i].Width, expected[i].width) << i;
    EXPECT_EQ(pages[i].Height, expected[i].height) << i;
    EXPECT_EQ(pages[i].Rotate, expected[i].rotate) << i;
  }
  // The filter is found with either value of the second argument, once in /FFilter and once in
  // /Filter; no object names FlateDecode.
  EXPECT_TRUE(view.SearchForFilter("ASCIIHexDecode", true));
  EXPECT_TRUE(view.SearchForFilter("ASCIIHexDecode", false));
  EXPECT_FALSE(view.SearchForFilter("FlateDecode", false));

  EXPECT_EQ(view.GetInformation("Title"), u"Old title");
  // A title with a non-ASCII character, later looked for in pdfinfo's output of the written file.
  EXPECT_TRUE(view.SetInformation("Title", u"Nouveau ✓"));
  EXPECT_TRUE(view.EmbedFileStreams(WideFromPath(dir / "root")));
  // Three pages, plus two new, less the hidden second page, give 4; the written file's second page
  // text is then that of the old page 3.
  EXPECT_TRUE(view.NewPages(2));
  TPDFIndRef* second = view.FindPageRef(2);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(view.HidePage(*second));
  EXPECT_EQ(view.PageCount(), 4);

  const fs::path out = dir / "out.pdf";
  WriteView(reader, info, view, out);
  EXPECT_TRUE(pdforacle::QpdfCheck(out).ok) << pdforacle::QpdfCheck(out).output;
  EXPECT_EQ(pdforacle::PageCount(out), 4);
  const auto texts = pdforacle::PageTexts(out);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0], "External");
  EXPECT_EQ(texts[1], "Page 3");
  // No "Secret" in the output shows outside.txt was never embedded, and both outside paths remain
  // as /F strings.
  const std::string written = testenv::ReadFile(out);
  EXPECT_EQ(written.find("Secret"), std::string::npos);
  EXPECT_NE(written.find("(../outside.txt)"), std::string::npos);  // left external
  EXPECT_NE(written.find("(/etc/hostname)"), std::string::npos);
  const auto title = pdforacle::RunExpecting({"pdfinfo", out.string()}, {0}).out;
  EXPECT_NE(title.find("Nouveau ✓"), std::string::npos) << title;
}

// The pieces a page renderer would use: the view's image lists and their properties, and its font
// collection, which takes the font files it lists with it and finds objects in the renderer's arena.
TEST(DocumentViewTest, ImageListsAndTheFontCollectionOfARenderer) {
  const std::string bytes = ViewFile();
  TStringViewStream input(bytes);
  TDizazPDFReader reader(input);
  testenv::ScratchDir dir;
  {
    TDizazPDFDocument view(reader);
    TPDFImageList* list = view.NewImageList();
    // Property 400 reads the kind masked to its low 7 bits, so 0x83 reads 3; 401 and 402 read the
    // width and height.
    list->Add({0x83, 640, 480});  // a kind with a flag above its low 7 bits
    list->Add({4, 1, 2});
    // A list the view did not make, so HasImageList rejects it.
    TPDFImageList stranger;
    EXPECT_TRUE(view.HasImageList(list));
    EXPECT_FALSE(view.HasImageList(&stranger));
    EXPECT_FALSE(view.HasImageList(nullptr));
    // A property outside 400 to 402, an index past the end or negative, or a null list all read 0.
    const struct {
      const TPDFImageList* list;
      int index, property;
      int32_t value;
    } cases[] = {
        {list, 0, 400, 3}, {list, 0, 401, 640}, {list, 0, 402, 480}, {list, 1, 400, 4},  {list, 1, 402, 2},
        {list, 0, 403, 0}, {list, 0, 399, 0},   {list, 2, 401, 0},   {list, -1, 401, 0}, {nullptr, 0, 401, 0},
    };
    for (const auto& c : cases)
      EXPECT_EQ(TDizazPDFDocument::GetImageIntProperty(c.list, c.index, c.property), c.value)
          << c.index << " " << c.property;

    TPDFFontCollection& fonts = view.FontCollection();
    EXPECT_TRUE(fonts.InstallFonts);
    EXPECT_FALSE(fonts.UsingTextFunnel);
    EXPECT_EQ(fonts.ResourceList.Count(), 0);
    TPDFStructure arena;
    TPDFIndRef* ref = arena.NewIndirectRef(4, 0);
    ASSERT_TRUE(fonts.OnFindObject);
    // Until TempStructure points at an arena, OnFindObject finds nothing; afterwards reference 4 0
    // R resolves to the Helvetica font dictionary.
    EXPECT_EQ(fonts.OnFindObject(ref), nullptr);  // no renderer arena set
    view.TempStructure = &arena;
    const auto* font = PDFCast<TPDFDictionary>(fonts.OnFindObject(ref));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->StringValue("BaseFont"), "Helvetica");
    // Both files exist, but only installed.ttf is listed in ResourceList, so when the view is
    // destroyed at the block's end the listed file is removed and kept.ttf stays.
    testenv::WriteFile(dir / "installed.ttf", "font bytes");
    testenv::WriteFile(dir / "kept.ttf", "font bytes");
    fonts.ResourceList.Add((dir / "installed.ttf").string());
  }
  EXPECT_FALSE(fs::exists(dir / "installed.ttf"));
  EXPECT_TRUE(fs::exists(dir / "kept.ttf"));
}

TEST(DocumentViewTest, InformationOfProtectedFilesReadAndWrittenUnderTheirNumbers) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "plain.pdf", ViewFile());
  struct Case {
    const char* what;
    std::vector<std::string> options;
  };
  // The options go between "qpdf" and the two file names; the second case also puts objects, among
  // them the information dictionary, into object streams.
  const Case cases[] = {
      {"AES-256", {"--encrypt", "user", "owner", "256", "--"}},
      {"AES-128, objects in object streams",
       {"--object-streams=generate", "--encrypt", "user", "owner", "128", "--use-aes=y", "--"}},
  };
  // The counter gives each case its own input and output file names.
  int round = 0;
  for (const auto& c : cases) {
    const fs::path locked = dir / ("locked" + std::to_string(round) + ".pdf");
    const fs::path out = dir / ("out" + std::to_string(round++) + ".pdf");
    std::vector<std::string> argv{"qpdf"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.insert(argv.end(), {(dir / "plain.pdf").string(), locked.string()});
    pdforacle::RunExpecting(argv, {0});
    const std::string bytes = testenv::ReadFile(locked);
    TStringViewStream input(bytes);
    TDizazPDFReader reader(input);
    TDizazPDFInfo info(reader, "", false);
    // The user password is given before the view is made, so the information values it reads are
    // decrypted ones.
    info.SetPassword("user");
    ASSERT_EQ(info.Encrypted(), TDizazPDFEncrypted::spEncrypted) << c.what;
    TDizazPDFDocument view(reader);
    EXPECT_EQ(view.GetInformation("Title"), u"Old title") << c.what;
    EXPECT_EQ(view.GetInformation("Author"), u"Me") << c.what;
    EXPECT_TRUE(view.SetInformation("Title", u"Заголовок")) << c.what;
    WriteView(reader, info, view, out);
    // RunTool, unlike RunExpecting, leaves the exit code to the test so qpdf's output can go into
    // the failure message.
    const auto check = pdforacle::RunTool({"qpdf", "--password=user", "--check", out.string()});
    EXPECT_EQ(check.exitCode, 0) << c.what << check.out << check.err;
    const auto shown = pdforacle::RunExpecting({"pdfinfo", "-upw", "user", out.string()}, {0}).out;
    EXPECT_NE(shown.find("Заголовок"), std::string::npos) << c.what << shown;
    // The spacing after "Author:" matches pdfinfo's padding of its labels.
    EXPECT_NE(shown.find("Author:          Me"), std::string::npos) << c.what << shown;
  }
}

}  // namespace
}  // namespace zenta
