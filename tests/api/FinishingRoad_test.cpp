// The finishing road of every output through the API alone: load, units and origin, information, a
// watermark font or picture added once and drawn on every page, encryption, saved over itself.
// Checked by qpdf, poppler and MuPDF on files of several producers and shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "engine/io/TStringViewStream.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/api/FinishingFixtures.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::W;
using namespace apitest::finishing;

constexpr int32_t kInches = 2;
constexpr int32_t kTopLeft = 1;

// The choices of one finishing run: a text watermark when text is set, otherwise the JPEG in
// picture. The non-Latin title and author are the values the tests read back through pdfinfo. With
// no other setting nothing is encrypted.
struct Road {
  WideString title = u"Отчёт 報告 Zoë";
  WideString author = u"Ἀριστοτέλης";
  WideString text;        // empty: the picture
  WideString font;        // empty: Helvetica
  std::string picture;    // JPEG bytes
  int32_t strength = -1;  // -1: no encryption
  // SetTransparency is given 100 minus this, so the default 30 passes 70, and a black picture
  // drawn at it renders as 70 % white.
  int32_t opacity = 30;   // percent
  WideString user = u"user";
  WideString owner = u"owner";
};

// The road through the API; every step's result is checked. The output replaces the input.
void Finish(const fs::path& file, const Road& road) {
  // Units and origin are set before anything is drawn, so every position and size Finish passes
  // counts in inches down from the top-left of the visible box.
  TZentaPDF pdf;
  ASSERT_EQ(pdf.LoadFromFile(W(file), u""), 1) << file;
  pdf.SetMeasurementUnits(kInches);
  pdf.SetOrigin(kTopLeft);
  // Code 2 sets what pdfinfo reports as Title and code 1 what it reports as Author; the tests
  // compare those fields.
  ASSERT_EQ(pdf.SetInformation(2, road.title), 1);
  ASSERT_EQ(pdf.SetInformation(1, road.author), 1);
  // The Add calls return 0 on failure, so whichever of font or image ends nonzero decides what the
  // page loop draws.
  int32_t font = 0, image = 0;
  if (!road.text.empty()) {
    // An empty font name selects the standard font code 4 (the Road notes call it Helvetica). The
    // subsetted TrueType font is given the text, so its subset holds those glyphs.
    font = road.font.empty() ? pdf.AddStandardFont(4) : pdf.AddTrueTypeSubsettedFont(road.font, road.text, 0);
    ASSERT_NE(font, 0);
  } else {
    TStringViewStream stream(road.picture);
    // The picture is added once, before the page loop, so every page names the same image object;
    // OneAddedResourceForAllPages checks this later.
    image = pdf.AddImageFromStream(stream, 0);
    ASSERT_NE(image, 0);
  }
  // Each page is selected, then given its transparency and, for text, its font and size, before
  // anything is drawn on it.
  for (int32_t page = 1; page <= pdf.PageCount(); ++page) {
    ASSERT_EQ(pdf.SelectPage(page), 1);
    ASSERT_EQ(pdf.SetTransparency(100 - road.opacity), 1);
    if (font != 0) {
      ASSERT_EQ(pdf.SelectFont(font), 1);
      ASSERT_EQ(pdf.SetTextSize(18), 1);
      // Text at one inch from the left and two down, turned 45 degrees; MuPDF still reads it as
      // one line.
      ASSERT_EQ(pdf.DrawRotatedText(1, 2, 45, road.text), 1) << page;
    } else {
      ASSERT_EQ(pdf.SelectImage(image), 1);
      // A one-inch square at (1, 2) inches. At 72 dpi it covers 72 pixels, starting 72 right and
      // 144 down from the crop box's corner.
      ASSERT_EQ(pdf.DrawImage(1, 2, 1, 1), 1) << page;
    }
  }
  if (road.strength >= 0) {
    // The first permission flag is 0, so printing is refused and the rest are allowed; the text
    // test expects print:no and copy:yes. On failure the error code is printed.
    ASSERT_EQ(pdf.Encrypt(road.owner, road.user, road.strength,
                          TZentaPDF::EncodePermissions(0, 1, 1, 1, 1, 1, 1, 1)),
              1)
        << pdf.LastErrorCode();
  }
  ASSERT_EQ(pdf.SaveToFile(W(file)), 1);
}

// pdfinfo's fields of a file opened with a user password.
std::map<std::string, std::string> PdfInfo(const fs::path& file, const std::string& password) {
  // UTF-8 output lets the non-Latin title and author compare with the UTF-8 literals in the tests.
  std::vector<std::string> argv = {"pdfinfo", "-enc", "UTF-8"};
  // An empty password means an unencrypted file, so no -upw is passed.
  if (!password.empty()) argv.insert(argv.end(), {"-upw", password});
  argv.push_back(file.string());
  const std::string out = pdforacle::RunExpecting(argv, {0}).out;
  std::map<std::string, std::string> fields;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // A line is split at its first colon only, so a value that holds colons, like the Encrypted
    // field's "print:no", stays whole. A line with nothing after the colon maps to an empty
    // string.
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const size_t value = line.find_first_not_of(' ', colon + 1);
    fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
  }
  return fields;
}

// SetUp skips the test when a required tool is missing. dir_ gives each test its own scratch
// folder.
class FinishingRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_FIXTURE_TOOLS();
    REQUIRE_TOOL("pdfinfo");
    REQUIRE_TOOL("pdftotext");
    REQUIRE_TOOL("pdfimages");
  }
  testenv::ScratchDir dir_;
};

TEST_F(FinishingRoadTest, TextOnEveryPageOfEveryProducerByStrength) {
  const std::vector<SourceFile> sources = MakeFinishingSources(dir_.Path());
  // R and P qpdf reports for the strengths 0-3 with printing not allowed and everything else allowed.
  const char* const revisions[] = {"2", "3", "4", "5"};
  // round keeps the output names distinct across all sources and strengths.
  int round = 0;
  for (const SourceFile& source : sources) {
    // Strength -1 is the unencrypted run, so each source is finished five times.
    for (int32_t strength = -1; strength <= 3; ++strength, ++round) {
      SCOPED_TRACE(source.name + " strength " + std::to_string(strength));
      const fs::path file = dir_ / ("out" + std::to_string(round) + ".pdf");
      fs::copy_file(source.file, file);
      Road road;
      road.text = u"CONFIDENTIAL";
      road.strength = strength;
      Finish(file, road);
      // A failed ASSERT inside Finish only returns from Finish, so the test stops here.
      if (HasFatalFailure()) return;
      const std::string password = strength >= 0 ? "user" : "";
      const fs::path plain = dir_ / ("plain" + std::to_string(round) + ".pdf");
      // A decrypted copy lets poppler, MuPDF and the resource checks read plain objects. An empty
      // password serves the unencrypted runs.
      pdforacle::RunExpecting({"qpdf", "--password=" + password, "--decrypt", file.string(), plain.string()},
                              {0});
      EXPECT_TRUE(pdforacle::QpdfCheck(plain).ok) << pdforacle::QpdfCheck(plain).output;
      const auto info = PdfInfo(file, password);
      EXPECT_EQ(info.at("Title"), "Отчёт 報告 Zoë");
      EXPECT_EQ(info.at("Author"), "Ἀριστοτέλης");
      EXPECT_EQ(info.at("Pages"), std::to_string(source.pages));
      if (strength >= 0) {
        const std::string shown =
            pdforacle::RunExpecting({"qpdf", "--password=owner", "--show-encryption", file.string()}, {0})
                .out;
        // revisions is indexed by strength; for example, strength 2 expects "R = 4".
        EXPECT_NE(shown.find(std::string("R = ") + revisions[strength]), std::string::npos) << shown;
        EXPECT_NE(shown.find("print low resolution: not allowed"), std::string::npos) << shown;
        EXPECT_NE(info.at("Encrypted").find("print:no"), std::string::npos) << info.at("Encrypted");
        EXPECT_NE(info.at("Encrypted").find("copy:yes"), std::string::npos) << info.at("Encrypted");
        // This is a string comparison. Strength 3 needs at least "1.7" and 2 needs "1.6"; the bare
        // "1." lets any 1.x version pass.
        const std::string minimum = strength == 3 ? "1.7" : strength == 2 ? "1.6" : "1.";
        EXPECT_GE(info.at("PDF version"), minimum);
      } else {
        EXPECT_EQ(info.at("Encrypted"), "no");
      }
      // pdftotext supplies each page's own label, while MuPDF supplies the watermark as a whole
      // line.
      const std::vector<std::string> texts = pdforacle::PageTexts(plain);
      const std::vector<std::string> turned = MuPdfPageTexts(plain);
      ASSERT_EQ(static_cast<int>(texts.size()), source.pages);
      ASSERT_EQ(static_cast<int>(turned.size()), source.pages);
      for (int page = 1; page <= source.pages; ++page) {
        const std::string& text = texts[static_cast<size_t>(page - 1)];
        EXPECT_NE(text.find(source.PageLabel(page)), std::string::npos) << page << ": " << text;
        const std::string& watermark = turned[static_cast<size_t>(page - 1)];
        EXPECT_NE(watermark.find("\nCONFIDENTIAL\n"), std::string::npos) << page << ": " << watermark;
      }
      // One font object for all pages.
      EXPECT_EQ(OneAddedResourceForAllPages(plain, "Font", "ZentaPDFF"), 1);
      // Only this source carries an XMP packet. The new title must replace the old one in it, not
      // sit beside it.
      if (source.name == "xmp packet") {
        const std::string meta = pdforacle::RunExpecting({"pdfinfo", "-meta", plain.string()}, {0}).out;
        EXPECT_NE(meta.find("Отчёт 報告 Zoë"), std::string::npos) << meta;
        EXPECT_EQ(meta.find("Old title"), std::string::npos) << meta;
      }
    }
  }
}

TEST_F(FinishingRoadTest, PictureWatermarkLandsWhereAskedInGreyOfItsOpacity) {
  const std::vector<SourceFile> sources = MakeFinishingSources(dir_.Path());
  // The JPEG's pixel size does not set its drawn size; DrawImage fixes that at one inch.
  const std::string jpeg = BlackJpeg(dir_.Path(), 72);
  constexpr int kDpi = 72;
  for (const SourceFile& source : sources) {
    SCOPED_TRACE(source.name);
    const fs::path file = dir_ / (source.name + "-picture.pdf");
    fs::copy_file(source.file, file);
    Road road;
    road.picture = jpeg;
    // Strength 2 sends the picture road through encryption and the decrypt step too.
    road.strength = 2;
    Finish(file, road);
    if (HasFatalFailure()) return;
    const fs::path plain = dir_ / (source.name + "-picture-plain.pdf");
    pdforacle::RunExpecting({"qpdf", "--password=user", "--decrypt", file.string(), plain.string()}, {0});
    EXPECT_TRUE(pdforacle::QpdfCheck(plain).ok) << pdforacle::QpdfCheck(plain).output;
    // One picture object drawn on every page.
    EXPECT_EQ(OneAddedResourceForAllPages(plain, "XObject", "ZentaPDFIm"), 1);
    // poppler draws that one object on every page (the sources hold no pictures of their own).
    const std::string listed = pdforacle::RunExpecting({"pdfimages", "-list", plain.string()}, {0}).out;
    std::set<std::string> objects;
    int drawn = 0;
    std::istringstream rows(listed);
    for (std::string row; std::getline(rows, row);) {
      std::istringstream fields(row);
      std::vector<std::string> words{std::istream_iterator<std::string>(fields), {}};
      // The header row and its dashed rule are skipped. words[10] is the object-number column, so
      // one distinct value means one object was drawn on every listed page.
      if (words.size() < 12 || words[0] == "page" || words[0].starts_with("-")) continue;
      objects.insert(words[10]);
      ++drawn;
    }
    EXPECT_EQ(drawn, source.pages) << listed;
    EXPECT_EQ(objects.size(), 1u) << listed;
    // Every pixel as in the source, but for the square one inch in from the left and two down
    // from the top of the visible box: there the black picture at 30 % shows as 70 % white.
    const auto before = pdforacle::RenderPages(source.file, 1, source.pages, kDpi);
    const auto after = pdforacle::RenderPages(plain, 1, source.pages, kDpi);
    const auto geometry = pdforacle::PageGeometries(source.file);
    const std::set<int> overhanging = OverhangingCropBoxes(source.file);
    for (int page = 0; page < source.pages; ++page) {
      // On rotated pages and on pages whose crop box overhangs the media box, the square's pixel
      // position differs, so those pages are skipped.
      if (source.rotated(page + 1)) continue;  // the square lies elsewhere on a turned page
      if (overhanging.count(page + 1) != 0) continue;
      // pdftoppm draws the media box; positions count from the visible (crop) box.
      const auto& boxes = geometry[static_cast<size_t>(page)];
      // At 72 dpi a point is a pixel. For the boxes file (media 100 200 712 992, crop 150 250 662
      // 942), left is 150-100+72 = 122 and top is 992-942+144 = 194.
      const int left = static_cast<int>(std::lround(boxes.cropBox.left - boxes.mediaBox.left)) + 72;
      const int top = static_cast<int>(std::lround(boxes.mediaBox.top - boxes.cropBox.top)) + 144;
      // A keep of 0.7 matches the 30 % opacity of black.
      EXPECT_TRUE(OnlySquareChanged(before[static_cast<size_t>(page)], after[static_cast<size_t>(page)], left,
                                    top, 72, 0.7))
          << "page " << page + 1;
    }
  }
}

TEST_F(FinishingRoadTest, WatermarksBeyondLatinAndOneFontForAllPages) {
  REQUIRE_TOOL("pdffonts");
  struct Case {
    WideString text;
    WideString font;
    std::string expected;
    std::string kind;  // pdffonts: name, then the kind of font and its encoding
    int ofKind = 1;    // rows of that kind: the watermark's, and the source's own Helvetica
  };
  // Each kind pattern must match whole pdffonts rows. Only the standard-font case expects two
  // rows.
  const Case cases[] = {
      {u"Zoë €", u"DejaVu Sans", "Zoë €",
       R"([A-Z]{6}\+DejaVuSans +CID TrueType +Identity-H +yes yes yes .*)"},
      // Helvetica's WinAnsi holds both.
      {u"Zoë €", u"", "Zoë €", "Helvetica +Type 1 +WinAnsi +no +no +no .*", 2},
      {u"機密文書", u"WenQuanYi Zen Hei", "機密文書",
       R"([A-Z]{6}\+WenQuanYiZenHei +CID TrueType +Identity-H +yes yes yes .*)"},
      // CFF outlines: the subset's CFF program, its codes the CIDs of its glyphs.
      {u"機密文書", u"Noto Sans CJK JP", "機密文書",
       R"([A-Z]{6}\+NotoSansCJKjp-Regular +CID Type 0C +Identity-H +yes yes yes .*)"},
  };
  pdffixture::PdfOptions options;
  options.name = "Intl";
  options.pages = 3;
  // One three-page source is copied afresh for each case.
  pdffixture::WritePdf(options, dir_ / "source.pdf");
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    const fs::path file = dir_ / ("intl" + std::to_string(round++) + ".pdf");
    fs::copy_file(dir_ / "source.pdf", file);
    Road road;
    road.text = c.text;
    road.font = c.font;
    // The strongest encryption, with a user password outside ASCII; qpdf must accept the same
    // password when decrypting.
    road.strength = 3;
    road.user = u"sésame";
    Finish(file, road);
    if (HasFatalFailure()) return;
    const fs::path plain = dir_ / ("intl-plain" + std::to_string(round) + ".pdf");
    pdforacle::RunExpecting({"qpdf", "--password=sésame", "--decrypt", file.string(), plain.string()}, {0});
    EXPECT_TRUE(pdforacle::QpdfCheck(plain).ok) << pdforacle::QpdfCheck(plain).output;
    const std::vector<std::string> texts = MuPdfPageTexts(plain);
    ASSERT_EQ(texts.size(), 3u);
    for (const std::string& text : texts)
      EXPECT_NE(text.find("\n" + c.expected + "\n"), std::string::npos) << text;
    EXPECT_EQ(OneAddedResourceForAllPages(plain, "Font", "ZentaPDFF"), 1);
    const std::string fonts = pdforacle::RunExpecting({"pdffonts", plain.string()}, {0}).out;
    int matching = 0;
    std::istringstream rows(fonts);
    for (std::string row; std::getline(rows, row);)
      matching += std::regex_match(row, std::regex(c.kind)) ? 1 : 0;
    EXPECT_EQ(matching, c.ofKind) << fonts;
  }
}

// The fresh document's first page is used without loading a file.
TEST_F(FinishingRoadTest, TextAFontCannotDrawIsRefusedWholeNotCutShort) {
  TZentaPDF pdf;
  const int32_t helvetica = pdf.AddStandardFont(4);
  ASSERT_NE(helvetica, 0);
  // Adding a font selects it, so no SelectFont is needed before drawing.
  EXPECT_EQ(pdf.SelectedFont(), helvetica);
  ASSERT_EQ(pdf.SelectPage(1), 1);
  // The whole string is refused with 0 when the font cannot draw part of it, and nothing is drawn;
  // the page text shows only the later "secret".
  EXPECT_EQ(pdf.DrawRotatedText(1, 1, 0, u"機密 secret"), 0);
  EXPECT_EQ(pdf.DrawRotatedText(1, 1, 0, u"secret"), 1);
  ASSERT_EQ(pdf.SaveToFile(W(dir_ / "refused.pdf")), 1);
  EXPECT_EQ(pdforacle::PageText(dir_ / "refused.pdf", 1), "secret");
}

}  // namespace
}  // namespace zenta
