// The join on streams, read back object by object: where the second file's objects go, how its
// page tree, fields and outline are linked into the first's, what its pages keep, that only what
// the output reaches is written, and which inputs refuse the join.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/api/TZentaPDF.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/direct/DirectAccessTestFiles.h"

namespace zenta {
namespace {

using Objects = std::map<int32_t, std::string>;

std::string FileOf(const Objects& objects, const std::string& trailer = "/Root 1 0 R") {
  testfiles::TestPdf pdf;
  for (const auto& [number, body] : objects) pdf.Object(number, body);
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(),
                                   "/Size " + std::to_string(objects.rbegin()->first + 1) + " " + trailer));
  return pdf.bytes;
}

std::string Squeezed(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') c = ' ';
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The joined file as its objects' text by number, with the trailer under 0.
struct Joined {
  int32_t result = 0;
  int32_t code = 0;
  std::map<int32_t, std::string> objects;
  std::string written;
  std::string Get(int32_t number) const {
    auto found = objects.find(number);
    return found == objects.end() ? "missing" : found->second;
  }
};

Joined Join(const std::string& first, const std::string& second) {
  TMemoryStream a(first);
  TMemoryStream b(second);
  TMemoryStream out;
  TZentaPDF pdf;
  Joined joined;
  joined.result = pdf.MergeStreams(a, b, out);
  joined.code = pdf.LastErrorCode();
  joined.written = out.DataString();
  if (joined.result != 1) return joined;
  TMemoryStream back(joined.written);
  TDizazPDFReader reader(back);
  EXPECT_EQ(reader.ErrorCode(), TDizazPDFErrorCode::ecNone);
  for (int32_t number : reader.UsedObjectNumbers())
    if (TPDFObject* object = reader.GetCachedObject(number))
      joined.objects[number] = Squeezed(object->Output());
  if (reader.TrailerDict() != nullptr) joined.objects[0] = Squeezed(reader.TrailerDict()->Output());
  return joined;
}

// A: three pages in objects 1..10, no form. B: two pages in objects 1..8, its root without /Type.
Objects FirstFile(const std::string& rootExtra = "", const std::string& catalogExtra = "") {
  return {
      {1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>"},
      {2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 612 792] " + rootExtra + " >>"},
      {3, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>"},
      {4, "<< /Type /Page /Parent 2 0 R /Contents 7 0 R >>"},
      {5, "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>"},
      {6, "<< /Length 0 >>\nstream\n\nendstream"},
      {7, "<< /Length 0 >>\nstream\n\nendstream"},
      {8, "<< /Length 0 >>\nstream\n\nendstream"},
      {9, "<< /Producer (first) >>"},
      {10, "(spare)"}};
}

Objects SecondFile(const std::string& rootExtra = "", const std::string& pageExtra = "",
                   const std::string& catalogExtra = "") {
  return {{1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>"},
          {2, "<< /Kids [3 0 R 4 0 R] /Count 2 " + rootExtra + " >>"},
          {3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R " + pageExtra + " >>"},
          {4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /MediaBox [0 0 100 200] /Rotate 180 >>"},
          {5, "<< /Length 0 >>\nstream\n\nendstream"},
          {6, "<< /Length 0 >>\nstream\n\nendstream"},
          {7, "(seven)"},
          {8, "(eight)"}};
}

TEST(MergeStreamsTest, TheSecondFileMovesAboveTheFirstAndHangsUnderItsRoot) {
  const Joined joined = Join(FileOf(FirstFile(), "/Root 1 0 R /Info 9 0 R"), FileOf(SecondFile()));
  ASSERT_EQ(joined.result, 1);
  // Only what the trailer reaches is written, numbered in the order of the join's numbers: the
  // first file's spare object 10 stays behind, so its new form (its object 11) is the tenth; of
  // the second file (moved by 11) its page tree, objects 2..6, is written as 11..15, and its
  // catalog and its strings 7 and 8, which nothing reaches, stay behind.
  EXPECT_EQ(joined.Get(10), "<< /Fields [ ] /CO [ ] /NeedAppearances false >>");
  EXPECT_EQ(joined.Get(1), "<< /Type /Catalog /Pages 2 0 R /AcroForm 10 0 R >>");
  EXPECT_EQ(joined.Get(2),
            "<< /Type /Pages /Kids [ 3 0 R 4 0 R 5 0 R 11 0 R ] /Count 5 /MediaBox [ 0 0 612 792 ] >>");
  EXPECT_EQ(joined.Get(11), "<< /Kids [ 12 0 R 13 0 R ] /Count 2 /Parent 2 0 R /Type /Pages >>");
  EXPECT_EQ(
      joined.Get(12),
      "<< /Type /Page /Parent 11 0 R /Contents 14 0 R /MediaBox [ 0 0 612 792 ] /CropBox [ 0 0 612 792 ] "
      "/Rotate 0 >>");
  for (int32_t number = 1; number <= 15; ++number) EXPECT_NE(joined.Get(number), "missing") << number;
  int catalogs = 0;
  for (const auto& [number, text] : joined.objects) {
    EXPECT_TRUE(text != "(seven)" && text != "(eight)" && text != "(spare)") << number;
    catalogs += text.find("/Type /Catalog") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(catalogs, 1);
  EXPECT_EQ(joined.Get(16), "missing");
  EXPECT_NE(joined.Get(0).find("/Size 16"), std::string::npos) << joined.Get(0);
  EXPECT_NE(joined.Get(0).find("/Info 9 0 R"), std::string::npos) << joined.Get(0);
}

// Free numbers of either file (the first's 10 in the middle, the second's 9 and 10 at the end) leave
// no gap: the output numbers its 15 objects 1..15 in one subsection, and its references follow.
TEST(MergeStreamsTest, FreeNumbersOfTheFilesLeaveNoGap) {
  testfiles::TestPdf first;
  Objects firstObjects = FirstFile("", "/Spare 11 0 R");
  firstObjects.erase(10);
  firstObjects[11] = "(spare)";
  for (const auto& [number, body] : firstObjects) first.Object(number, body);
  std::vector<testfiles::XRefRow> firstRows = first.InUseRows();
  firstRows.push_back({10, 0, 1, 'f'});
  first.StartXRef(first.ClassicSection(firstRows, "/Size 12 /Root 1 0 R"));
  testfiles::TestPdf second;
  for (const auto& [number, body] : SecondFile()) second.Object(number, body);
  std::vector<testfiles::XRefRow> rows = second.InUseRows();
  rows.push_back({9, 10, 1, 'f'});
  rows.push_back({10, 0, 1, 'f'});
  second.StartXRef(second.ClassicSection(rows, "/Size 11 /Root 1 0 R"));
  const Joined joined = Join(first.bytes, second.bytes);
  ASSERT_EQ(joined.result, 1);
  const size_t table = joined.written.rfind("\nxref\n");
  ASSERT_NE(table, std::string::npos);
  EXPECT_EQ(joined.written.substr(table, 11), "\nxref\n0 16\n");
  EXPECT_NE(joined.Get(0).find("/Size 16"), std::string::npos) << joined.Get(0);
  for (int32_t number = 1; number <= 15; ++number) EXPECT_NE(joined.Get(number), "missing") << number;
  // The first file's objects keep their order (its information 9, which its trailer does not
  // name, stays behind), its spare object 11 now the ninth; its new form follows, then the second
  // file's page tree.
  EXPECT_EQ(joined.Get(1), "<< /Type /Catalog /Pages 2 0 R /Spare 9 0 R /AcroForm 10 0 R >>");
  EXPECT_EQ(joined.Get(9), "(spare)");
  EXPECT_EQ(joined.Get(10), "<< /Fields [ ] /CO [ ] /NeedAppearances false >>");
  EXPECT_EQ(joined.Get(11), "<< /Kids [ 12 0 R 13 0 R ] /Count 2 /Parent 2 0 R /Type /Pages >>");
  EXPECT_EQ(joined.Get(15), "<< /Length 0 >> stream endstream");
  TMemoryStream back(joined.written);
  TDizazPDFReader reader(back);
  EXPECT_EQ(reader.ObjectCount(), 15);
  EXPECT_EQ(reader.UsedObjectNumbers().size(), 15u);
}

// What the second file's pages write into themselves so that the first file's root passes nothing
// on to them.
TEST(MergeStreamsTest, SecondPagesKeepWhatTheyInheritedInTheirFile) {
  struct Case {
    const char* name;
    std::string firstRoot, secondRoot, secondPage;
    std::string expectedPage;       // object 11, B's page 1
    std::string expectedOtherCrop;  // the crop box of object 12, B's page 2, which has its own box
  };
  const Case cases[] = {
      {"own boxes, no rotation anywhere, under a turned first root", "/Rotate 90", "",
       "/MediaBox [0 0 300 300] /CropBox [0 0 200 200]",
       "<< /Type /Page /Parent 10 0 R /Contents 13 0 R /MediaBox [ 0 0 300 300 ] /CropBox [ 0 0 200 200 ] "
       "/Rotate 0 >>",
       "[ 0 0 100 200 ]"},
      {"rotation from its own root", "", "/Rotate 90 /MediaBox [0 0 50 60]", "",
       "<< /Type /Page /Parent 10 0 R /Contents 13 0 R /MediaBox [ 0 0 50 60 ] /CropBox [ 0 0 50 60 ] "
       "/Rotate 90 >>",
       "[ 0 0 100 200 ]"},
      {"no box anywhere", "/CropBox [0 0 10 10]", "", "",
       "<< /Type /Page /Parent 10 0 R /Contents 13 0 R /MediaBox [ 0 0 612 792 ] /CropBox [ 0 0 612 792 ] "
       "/Rotate 0 >>",
       "[ 0 0 100 200 ]"},
      {"crop box inherited by reference", "", "/CropBox 7 0 R", "/MediaBox 8 0 R",
       "<< /Type /Page /Parent 10 0 R /Contents 13 0 R /MediaBox 16 0 R /CropBox 15 0 R /Rotate 0 >>",
       "15 0 R"},
  };
  for (const Case& c : cases) {
    Objects second = SecondFile(c.secondRoot, c.secondPage);
    if (std::string(c.name).find("reference") != std::string::npos) {
      second[7] = "[0 0 40 40]";
      second[8] = "[0 0 80 80]";
    }
    const Joined joined = Join(FileOf(FirstFile(c.firstRoot)), FileOf(second));
    ASSERT_EQ(joined.result, 1) << c.name;
    // Written: the first file's 1..8 and its new form, then the second's page tree (and boxes).
    EXPECT_EQ(joined.Get(11), c.expectedPage) << c.name;
    // A page with its own box and rotation takes its crop box from its tree, else its own box.
    EXPECT_EQ(
        joined.Get(12),
        "<< /Type /Page /Parent 10 0 R /Contents 14 0 R /MediaBox [ 0 0 100 200 ] /Rotate 180 /CropBox " +
            c.expectedOtherCrop + " >>")
        << c.name;
  }
}

TEST(MergeStreamsTest, FieldsAndOutlinesOfTheSecondFileAreLinkedIn) {
  struct Case {
    const char* name;
    std::string firstCatalog, secondCatalog;
    Objects firstExtra, secondExtra;
    std::map<int32_t, std::string> expected;
  };
  const Objects secondForm = {{7, "<< /FT /Tx /T (b1) >>"}, {8, "<< /FT /Tx /T (b2) >>"}};
  const Objects secondOutline = {{7, "<< /Type /Outlines /First 8 0 R /Last 9 0 R /Count 2 >>"},
                                 {8, "<< /Title (b-one) /Parent 7 0 R /Next 9 0 R /Dest [3 0 R /Fit] >>"},
                                 {9, "<< /Title (b-two) /Parent 7 0 R /Prev 8 0 R /Dest [4 0 R /Fit] >>"}};
  const Objects firstOutline = {{11, "<< /Type /Outlines /First 12 0 R /Last 12 0 R /Count 1 >>"},
                                {12, "<< /Title (a-one) /Parent 11 0 R /Dest [3 0 R /Fit] >>"}};
  const Case cases[] = {
      {"fields into a new form, appearances needed",
       "",
       "/AcroForm << /Fields [7 0 R 8 0 R] /CO [8 0 R] /NeedAppearances true >>",
       {},
       secondForm,
       // Written: A's 1..8 and its new form (9), then B's 2..8 (10..16); B's direct form became its
       // object 9, which only its catalog names.
       {{9, "<< /Fields [ 15 0 R 16 0 R ] /CO [ 16 0 R ] /NeedAppearances true >>"}}},
      {"fields into the first file's form, which keeps its flag",
       "/AcroForm 11 0 R",
       "/AcroForm << /Fields [7 0 R 8 0 R] /NeedAppearances false >>",
       {{11, "<< /Fields [] /NeedAppearances true >>"}},
       secondForm,
       {{9, "<< /Fields [ 15 0 R 16 0 R ] /NeedAppearances true /CO [ ] /DR << >> >>"}}},
      {"outline made the first file's",
       "",
       "/Outlines 7 0 R",
       {},
       secondOutline,
       // B's outline root (its 7) is the output's: B's 2..9 are written as 10..17.
       {{1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 9 0 R /Outlines 15 0 R >>"},
        {15, "<< /Type /Outlines /First 16 0 R /Last 17 0 R /Count 2 >>"}}},
      {"outlines appended",
       "/Outlines 11 0 R",
       "/Outlines 7 0 R",
       firstOutline,
       secondOutline,
       // The first file holds 12 objects and gets its form as 13: the offset is 13. Written: A's 1..8,
       // 11, 12 and 13 (1..11), then B's page tree (12..16) and its two items (17, 18); B's outline
       // root stays behind.
       {{9, "<< /Type /Outlines /First 10 0 R /Last 18 0 R /Count 3 >>"},
        {10, "<< /Title (a-one) /Parent 9 0 R /Dest [ 3 0 R /Fit ] /Next 17 0 R >>"},
        {17, "<< /Title (b-one) /Parent 9 0 R /Next 18 0 R /Dest [ 13 0 R /Fit ] /Prev 10 0 R >>"},
        {18, "<< /Title (b-two) /Parent 9 0 R /Prev 17 0 R /Dest [ 14 0 R /Fit ] >>"},
        {19, "missing"}}},
  };
  for (const Case& c : cases) {
    Objects first = FirstFile("", c.firstCatalog);
    for (const auto& [number, body] : c.firstExtra) first[number] = body;
    Objects second = SecondFile("", "", c.secondCatalog);
    for (const auto& [number, body] : c.secondExtra) second[number] = body;
    const Joined joined = Join(FileOf(first), FileOf(second));
    ASSERT_EQ(joined.result, 1) << c.name;
    for (const auto& [number, text] : c.expected)
      EXPECT_EQ(joined.Get(number), text) << c.name << ", object " << number;
  }
}

// Two forms with a field and a font of the same name: the second file's field takes a free name,
// its font goes into the first form's resources under a free name, and its appearance texts
// follow the font, also where the form-level one is handed to a field that had none.
TEST(MergeStreamsTest, TheSecondFormKeepsItsNamesFontsAndAppearances) {
  Objects first = FirstFile("", "/AcroForm 11 0 R");
  first[11] = "<< /Fields [12 0 R] /DR << /Font << /Helv 13 0 R >> >> /DA (/Helv 0 Tf 0 g) >>";
  first[12] = "<< /FT /Tx /T (a) /V (first) >>";
  first[13] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  Objects second = SecondFile("", "", "/AcroForm 9 0 R");
  second[7] = "<< /FT /Tx /T (a) /V (second) /DA (/Helv 12 Tf 0 g) >>";
  second[8] = "<< /FT /Tx /T (a_2) /Kids [10 0 R] >>";
  second[9] =
      "<< /Fields [7 0 R 8 0 R] /DR << /Font << /Helv 11 0 R /Cour 12 0 R >> >> /DA (/Cour 10 Tf 0 g) >>";
  second[10] = "<< /Parent 8 0 R /DA (/Helv 8 Tf) /V (kid) >>";
  second[11] = "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>";
  second[12] = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>";
  const Joined joined = Join(FileOf(first), FileOf(second));
  ASSERT_EQ(joined.result, 1);
  // The first file holds 13 objects: the offset is 13. Written: A's 1..8 and 11..13 (1..11), then
  // of B its page tree, its fields and its fonts (12..21); B's form and catalog stay behind.
  EXPECT_EQ(
      joined.Get(9),
      "<< /Fields [ 10 0 R 17 0 R 18 0 R ] /DR << /Font << /Helv 11 0 R /Helv_2 20 0 R /Cour 21 0 R >> >> "
      "/DA (/Helv 0 Tf 0 g) /CO [ ] >>");
  EXPECT_EQ(joined.Get(17), "<< /FT /Tx /T (a_3) /V (second) /DA (/Helv_2 12 Tf 0 g) >>");
  EXPECT_EQ(joined.Get(18), "<< /FT /Tx /T (a_2) /Kids [ 19 0 R ] /DA (/Cour 10 Tf 0 g) >>");
  EXPECT_EQ(joined.Get(19), "<< /Parent 18 0 R /DA (/Helv_2 8 Tf) /V (kid) >>");
  EXPECT_EQ(joined.Get(22), "missing");
}

TEST(MergeStreamsTest, InputsThatCannotBeJoinedWriteNothing) {
  const std::string plain = FileOf(FirstFile());
  const std::string encrypted = FileOf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                        {2, "<< /Type /Pages /Kids [] /Count 0 >>"},
                                        {3, "<< /Filter /Standard /V 2 /R 3 /O <00> /U <00> /P -4 >>"}},
                                       "/Root 1 0 R /Encrypt 3 0 R /ID [<01> <01>]");
  const std::string noTree = FileOf({{1, "<< /Type /Catalog >>"}});
  struct Case {
    const char* name;
    std::string first, second;
    int32_t code;
  };
  const Case cases[] = {
      {"protected second input", plain, encrypted, zecInputEncrypted},
      {"protected first input", encrypted, plain, zecInputEncrypted},
      {"not a PDF file", plain, "no header here", zecInputDamaged},
      {"no page tree", plain, noTree, zecInputDamaged},
  };
  for (const Case& c : cases) {
    const Joined joined = Join(c.first, c.second);
    EXPECT_EQ(joined.result, 0) << c.name;
    EXPECT_EQ(joined.code, c.code) << c.name;
    EXPECT_EQ(joined.written, "") << c.name;
  }
}

// A kid that names a missing object, counted by /Count, is a blank page; the form the join makes
// for the first file takes a number of its own and never stands in the tree for that page.
TEST(MergeStreamsTest, AKidNamingAMissingObjectStaysABlankPage) {
  const std::string file = FileOf({{1, "<< /Type /Catalog /Pages 2 0 R >>"},
                                   {2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"},
                                   {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>"}},
                                  "/Root 1 0 R");
  const Joined joined = Join(file, file);
  ASSERT_EQ(joined.result, 1);
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(joined.written, u""), TVRXLoadResult::lrOkay);
  EXPECT_FALSE(doc.Repaired());
  EXPECT_EQ(doc.PageTree().PageCount(), 4);
  const std::string catalog = joined.Get(1);
  const size_t form = catalog.find("/AcroForm ");
  ASSERT_NE(form, std::string::npos) << catalog;
  const std::string formText = joined.Get(std::stoi(catalog.substr(form + 10)));
  EXPECT_EQ(formText.find("/Parent"), std::string::npos) << formText;
}

}  // namespace
}  // namespace zenta
