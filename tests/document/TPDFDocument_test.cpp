// Loading a document from hand-made files: the header, the object table from one or several
// cross-reference sections, the repair scan, junk before the header, and the load results.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/EngineExceptions.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/filters/FlateCodec.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

using doctest::Obj;
using doctest::Plain;
using doctest::WithCatalog;

std::string ValueOf(TPDFDocument& doc, int number) {
  TPDFIndObj* indirect = doc.FindObj(number);
  if (indirect == nullptr) return "<missing>";
  TPDFObject* object = indirect->Obj();
  return object != nullptr ? object->Output() : "<nil>";
}

std::vector<int> Numbers(const TPDFDocument& doc) {
  std::vector<int> numbers;
  for (int i = 0; i < doc.GetObjCount(); ++i) numbers.push_back(doc.IndObj(i)->ObjNum());
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

const std::string kBody = doctest::ClassicPdf(WithCatalog({Plain(3, Obj(3, "(three)"))}), "/Root 1 0 R");

TEST(TPDFDocumentTest, HeaderGivesTheVersionOrRefusesTheFile) {
  const struct {
    std::string header;
    TVRXLoadResult result;
    std::string version;
  } cases[] = {
      {"%PDF-1.7\n", TVRXLoadResult::lrOkay, "1.7"},
      // A version the header does not give as digit, dot, digit is held as 1.4, so that a save
      // always names one.
      {"%PDF-x\n", TVRXLoadResult::lrOkay, "1.4"},
      {"%PDF-17\n", TVRXLoadResult::lrOkay, "1.4"},
      {"%PDF-1.4.1\n%PDF-1.5\n", TVRXLoadResult::lrOkay, "1.4"},
      {"%!PS-Adobe-3.0 PDF-1.3\n", TVRXLoadResult::lrOkay, "1.3"},
      // No header: read by the cross-reference data, as other readers read it.
      {"%!PS-Adobe-3.0\n", TVRXLoadResult::lrOkay, "1.4"},
      {"%PS-1.4\n", TVRXLoadResult::lrOkay, "1.4"},
  };
  for (const auto& c : cases) {
    TPDFDocument doc;
    EXPECT_EQ(doc.LoadFromString(doctest::ClassicPdf(WithCatalog({}), "/Root 1 0 R", c.header), u""),
              c.result)
        << c.header;
    if (c.result == TVRXLoadResult::lrOkay) {
      EXPECT_EQ(doc.Version(), c.version) << c.header;
    }
  }
  // Without a header and without objects the file is no PDF.
  for (const std::string& text : {std::string("%PS-1.4\nshowpage\n"), std::string("1 0 obj\n<< >>\n")}) {
    TPDFDocument doc;
    EXPECT_EQ(doc.LoadFromString(text, u""), TVRXLoadResult::lrError) << text;
  }
}

TEST(TPDFDocumentTest, FailedLoadLeavesAnEmptyDocument) {
  for (const std::string& file :
       {doctest::ClassicPdf({Plain(1, Obj(1, "<< /Type /Catalog >>"))}, "/Root 1 0 R"),
        std::string("not a PDF at all"), std::string()}) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(kBody, u""), TVRXLoadResult::lrOkay);
    EXPECT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrError);
    EXPECT_EQ(doc.GetObjCount(), 0);
    EXPECT_EQ(doc.FindObj(1), nullptr);
    ASSERT_NE(doc.Trailer(), nullptr);
    EXPECT_EQ(doc.Trailer()->Count(), 0);
    EXPECT_TRUE(doc.Source().Empty());
  }
}

TEST(TPDFDocumentTest, JunkBeforeTheHeaderIsCutOff) {
  for (size_t junk : {300u, 2000u}) {
    TPDFDocument doc;
    const std::string prefix(junk, 'j');
    ASSERT_EQ(doc.LoadFromString(prefix + kBody, u""), TVRXLoadResult::lrOkay) << junk;
    EXPECT_EQ(ValueOf(doc, 3), "(three)") << junk;
    EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2, 3})) << junk;
  }
}

TEST(TPDFDocumentTest, NewerSectionsWinAndFreeEntriesDeleteOlderObjects) {
  // An update of the file: object 3 replaced, object 4 marked free (deleted, as qpdf and mutool
  // read it), object 5 added.
  std::string file = doctest::ClassicPdf(WithCatalog({Plain(3, Obj(3, "(old)")), Plain(4, Obj(4, "(four)"))}),
                                         "/Root 1 0 R");
  const size_t firstXRef = std::stoul(file.substr(file.rfind("startxref") + 10));
  const size_t new3 = file.size();
  file += Obj(3, "(new)");
  const size_t new5 = file.size();
  file += Obj(5, "(five)");
  const size_t xref = file.size();
  file += "xref\n0 1\n0000000000 65535 f \n3 3\n" + doctest::Padded(static_cast<int64_t>(new3), 10) +
          " 00000 n \n0000000000 00001 f \n" + doctest::Padded(static_cast<int64_t>(new5), 10) +
          " 00000 n \ntrailer\n<< /Size 6 /Root 1 0 R /Prev " + std::to_string(firstXRef) +
          " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
  EXPECT_FALSE(doc.Repaired());
  EXPECT_EQ(ValueOf(doc, 3), "(new)");
  EXPECT_EQ(ValueOf(doc, 4), "<missing>");
  EXPECT_EQ(ValueOf(doc, 5), "(five)");
  EXPECT_EQ(doc.MaxObjNum(), 5);
  EXPECT_EQ(doc.XRefPosList,
            (std::vector<int64_t>{static_cast<int64_t>(xref), static_cast<int64_t>(firstXRef)}));
  // The trailer serves without the section's own keys.
  EXPECT_EQ(doc.Trailer()->FindValueByKeyName("Prev", false), nullptr);
  EXPECT_NE(doc.Trailer()->FindValueByKeyName("Root", false), nullptr);
}

// A reference of the file past its table names nothing, also once the document numbers new
// objects there; a text the document makes itself keeps its references to them.
TEST(TPDFDocumentTest, ReferencesPastTheTableNameNoNewObject) {
  const std::string file = doctest::ClassicPdf(
      {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")),
       Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")),
       Plain(3, Obj(3, "<< /Type /Page /Parent 2 0 R /Annots [4 0 R 2 0 R] /Next 5 0 R >>"))},
      "/Root 1 0 R /Extra 4 0 R");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
  // Both made before anything is parsed: the numbers the file's references name.
  EXPECT_EQ(doc.NewEmptyDictRef()->ObjNum, 4);
  TPDFIndRef* made = doc.NewEmptyDictRef();
  EXPECT_EQ(made->ObjNum, 5);
  auto* page = PDFCast<TPDFDictionary>(doc.FindObj(3)->Obj());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->FindValueByKeyName("Annots", false)->Output(), "[ null 2 0 R ]");
  EXPECT_EQ(page->FindValueByKeyName("Next", false)->Output(), "null");
  EXPECT_EQ(doc.Trailer()->FindValueByKeyName("Extra", false)->Output(), "null");

  page->Add("Made", made);
  doc.FindObj(3)->Recode();
  page = PDFCast<TPDFDictionary>(doc.FindObj(3)->Obj());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->FindValueByKeyName("Made", true), doc.FindObj(5)->Obj());

  // An /Encrypt past the table is a protection the engine does not read, never a plain file.
  TPDFDocument locked;
  EXPECT_EQ(locked.LoadFromString(
                doctest::ClassicPdf(WithCatalog({}), "/Root 1 0 R /Encrypt 9 0 R /ID [<01> <01>]"), u""),
            TVRXLoadResult::lrWrongPassword);
}

TEST(TPDFDocumentTest, TableNumberedOneTooHighIsRenumbered) {
  std::string file = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (const std::string& text : {Obj(1, "<< /Type /Catalog /Pages 2 0 R >>"),
                                  Obj(2, "<< /Type /Pages /Kids [ ] /Count 0 >>"), Obj(3, "(three)")}) {
    offsets.push_back(file.size());
    file += text;
  }
  const size_t xref = file.size();
  file += "xref\n0 1\n0000000000 65535 f \n2 3\n";
  for (size_t offset : offsets) file += doctest::Padded(static_cast<int64_t>(offset), 10) + " 00000 n \n";
  file += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ValueOf(doc, 3), "(three)");
}

TEST(TPDFDocumentTest, RepairTakesTheLastCopyOfEachObject) {
  // No cross-reference data at all; object 3 was updated by appending a new copy.
  const std::string body = "%PDF-1.4\n" + Obj(1, "<< /Type /Catalog /Pages 2 0 R >>") +
                           Obj(2, "<< /Type /Pages /Kids [ ] /Count 0 >>") + Obj(3, "(old)") +
                           Obj(4, "(four)") + Obj(3, "(new)");
  for (const std::string& file :
       {body + "trailer\n<< /Root 1 0 R /Size 5 >>\n%%EOF\n",
        body + "trailer\n<< /Root 1 0 R /Size 5 >>\nstartxref\n12\n%%EOF\n",
        body + "xref\n0 5\n000\ntrailer\n<< /Size 5 /Root 1 0 R /Info << /Nested (x) >> >>\n"}) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
    EXPECT_TRUE(doc.Repaired());
    EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(ValueOf(doc, 3), "(new)");
    EXPECT_EQ(ValueOf(doc, 4), "(four)");
  }
}

TEST(TPDFDocumentTest, RepairWithoutATrailerUsesTheCrossReferenceStreamOrTheCatalog) {
  // A file cut before its cross-reference stream keeps no trailer; the catalog stands in.
  const std::string file =
      doctest::XRefStreamPdf(WithCatalog({Plain(3, Obj(3, "(three)"))}), "/Root 1 0 R", 20);
  const std::string cutBeforeXRef = file.substr(0, file.find("20 0 obj"));
  const std::string cutAfterXRef = file.substr(0, file.rfind("startxref"));
  for (const std::string& damaged : {cutBeforeXRef, cutAfterXRef}) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(damaged, u""), TVRXLoadResult::lrOkay);
    EXPECT_TRUE(doc.Repaired());
    EXPECT_EQ(ValueOf(doc, 3), "(three)");
  }
}

TEST(TPDFDocumentTest, CompressedCrossReferenceDataClaimsNoMoreObjectsThanTheFileCanHold) {
  // A few kilobytes of Flate data that decode to two million compressed-object entries: the table
  // keeps no more entries than the file could hold (a million at the least), and the objects
  // written first still load.
  std::string file = "%PDF-1.5\n";
  const auto at = [&file] { return static_cast<char>(file.size()); };
  std::string data = std::string("\x01\0\0\0", 4) + at() + std::string(1, '\0');
  file += Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  data += std::string("\x01\0\0\0", 4) + at() + std::string(1, '\0');
  file += Obj(2, "<< /Type /Pages /Kids [ ] /Count 0 >>");
  constexpr int kClaimed = 2000000;
  for (int i = 0; i < kClaimed; ++i) data += std::string("\x02\0\0\0\x07\0", 6);
  const std::string packed = DeflateString(data);
  const std::string xref = std::to_string(file.size());
  file += Obj(3, "<< /Type /XRef /Size " + std::to_string(kClaimed + 3) + " /Index [1 " +
                     std::to_string(kClaimed + 2) + "] /W [1 4 1] /Root 1 0 R /Filter /FlateDecode /Length " +
                     std::to_string(packed.size()) + " >>\nstream\n" + packed + "\nendstream");
  file += "startxref\n" + xref + "\n%%EOF\n";
  ASSERT_LT(file.size(), 100000u);

  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
  EXPECT_FALSE(doc.Repaired());
  ASSERT_NE(doc.FindObj(2), nullptr);
  const auto* pages = PDFCast<TPDFDictionary>(doc.FindObj(2)->Obj());
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->DictType(), "Pages");
  EXPECT_GT(doc.GetObjCount(), 2);
  EXPECT_LE(doc.GetObjCount(), 1000000);
}

TEST(TPDFDocumentTest, SecondLoadIntoTheSameDocumentStartsAfresh) {
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(kBody, u""), TVRXLoadResult::lrOkay);
  const std::string other =
      doctest::ClassicPdf(WithCatalog({Plain(3, Obj(3, "(other)")), Plain(7, Obj(7, "7"))}), "/Root 1 0 R");
  ASSERT_EQ(doc.LoadFromString(other, u""), TVRXLoadResult::lrOkay);
  EXPECT_EQ(ValueOf(doc, 3), "(other)");
  EXPECT_EQ(Numbers(doc), (std::vector<int>{1, 2, 3, 7}));
}

TEST(TPDFDocumentTest, LoadFromFileReadsTheFileAndRaisesWhenItCannotOpenIt) {
  testenv::ScratchDir scratch;
  const auto path = scratch / "three.pdf";
  testenv::WriteFile(path, kBody);
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromFile(path.u16string(), u""), TVRXLoadResult::lrOkay);
  EXPECT_EQ(ValueOf(doc, 3), "(three)");
  EXPECT_EQ(doc.SourceFileSize, static_cast<int64_t>(kBody.size()));
  EXPECT_THROW(doc.LoadFromFile((scratch / "missing.pdf").u16string(), u""), EFCreateError);
}

}  // namespace
}  // namespace zenta
