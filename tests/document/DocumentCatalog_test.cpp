// Catalog settings, the form model, and whole-document edits (replacing an object, re-serialising
// and reloading through the spool file, removing the encryption, the listings), checked on the
// saved files by qpdf.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using doctest::Obj;
using doctest::Plain;
using doctest::WithCatalog;
using testjson::Json;

// A one-page file whose object 4 is the page's content stream; the ReplaceObj test loads it and
// swaps that stream for one of its own.
const std::string kOnePage = doctest::ClassicPdf(
    {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")),
     Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")),
     Plain(3, Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>")),
     Plain(4, Obj(4, "<< /Length 22 >>\nstream\n0 0 1 rg 10 10 50 50 re f\nendstream"))},
    "/Root 1 0 R");

std::string Text(const pdforacle::QpdfObjectView& view, const Json* value) {
  const Json* resolved = view.Resolve(value);
  if (resolved == nullptr) return "<none>";
  if (resolved->type == Json::jBool) return resolved->flag ? "true" : "false";
  return resolved->text;
}

// A blank document starts at the defaults (no page mode, no layout, untagged). Each setting is
// then written, saved, checked by qpdf entry by entry, and read back by the engine after a reload.
TEST(DocumentCatalog, SettingsAsQpdfReadsThem) {
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  EXPECT_EQ(doc.GetPageMode(), TPDFPageMode::pmUseNone);
  EXPECT_EQ(doc.GetPageLayout(), TPDFPageLayout::plNone);
  EXPECT_FALSE(doc.IsTaggedPDF());
  EXPECT_TRUE(doc.SetPageMode(TPDFPageMode::pmUseAttachments));
  EXPECT_TRUE(doc.SetPageLayout(TPDFPageLayout::plTwoPageRight));
  // Setting the same preference twice leaves only the later value, so the table expects
  // /HideToolbar true.
  EXPECT_TRUE(doc.SetBoolViewerPreferences("HideToolbar", false));
  EXPECT_TRUE(doc.SetBoolViewerPreferences("HideToolbar", true));
  EXPECT_TRUE(doc.SetNameViewerPreferences("Direction", "R2L"));
  EXPECT_TRUE(doc.SetOpenActionMenu("FullScreen"));
  doc.SetMarkInfo(true);
  EXPECT_TRUE(doc.IsTaggedPDF());
  doc.NewAcroForm();
  EXPECT_TRUE(doc.HasFormData());

  const fs::path file = dir / "catalog.pdf";
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  const auto check = pdforacle::QpdfCheck(file);
  EXPECT_TRUE(check.ok) << check.output;
  const pdforacle::QpdfObjectView view(file, {"qpdf"});
  const Json* catalog = view.Catalog();
  ASSERT_NE(catalog, nullptr);
  const auto entry = [&](std::initializer_list<const char*> path) {
    const Json* at = catalog;
    for (const char* key : path) at = at != nullptr ? view.Get(at, key) : nullptr;
    return Text(view, at);
  };
  struct Row {
    std::initializer_list<const char*> path;
    const char* value;
  };
  const Row rows[] = {{{"/PageMode"}, "/UseAttachments"},
                      {{"/PageLayout"}, "/TwoPageRight"},
                      {{"/ViewerPreferences", "/HideToolbar"}, "true"},
                      {{"/ViewerPreferences", "/Direction"}, "/R2L"},
                      {{"/OpenAction", "/Type"}, "/Action"},
                      {{"/OpenAction", "/S"}, "/Named"},
                      {{"/OpenAction", "/N"}, "/FullScreen"},
                      {{"/MarkInfo", "/Marked"}, "true"}};
  // The first key of the path goes into the failure message, naming the catalog entry that
  // differs.
  for (const Row& row : rows) EXPECT_EQ(entry(row.path), row.value) << *row.path.begin();
  // Find reads the entry without resolving it, and qpdf shows an indirect reference as a string. A
  // string here therefore means NewAcroForm put the form into an object of its own.
  const Json* form = catalog->Find("/AcroForm");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->type, Json::jString) << "the form is an object of its own";
  const Json* fields = view.Get(catalog, "/AcroForm");
  ASSERT_NE(fields, nullptr);
  // A new form starts with an empty /Fields array.
  EXPECT_EQ(view.Get(fields, "/Fields")->items.size(), 0u);

  TPDFDocument saved;
  ASSERT_EQ(saved.LoadFromFile(file.u16string(), u""), TVRXLoadResult::lrOkay);
  EXPECT_EQ(saved.GetPageMode(), TPDFPageMode::pmUseAttachments);
  EXPECT_EQ(saved.GetPageLayout(), TPDFPageLayout::plTwoPageRight);
  EXPECT_TRUE(saved.IsTaggedPDF());
  // Choosing plNone removes /PageLayout from the catalog instead of writing a value, so
  // FindIndexByKeyName reports -1.
  EXPECT_TRUE(saved.SetPageLayout(TPDFPageLayout::plNone));
  EXPECT_EQ(saved.GetRootDict()->FindIndexByKeyName("PageLayout"), -1);
  saved.SetMarkInfo(false);
  EXPECT_FALSE(saved.IsTaggedPDF());
}

// Each row puts its own entries in the catalog and states what the getters must return. Unknown
// names, a string in place of a name and a string in place of the boolean all fall back to the
// defaults. References are followed, so /PageMode 5 0 R reads /FullScreen and /MarkInfo 6 0 R
// reads as tagged. /PageLayout pointing at the same /FullScreen gives plNone, because that is no
// layout name.
TEST(DocumentCatalog, NamesReadBack) {
  struct Row {
    const char* catalogEntries;
    TPDFPageMode mode;
    TPDFPageLayout layout;
    bool tagged;
  };
  const Row rows[] = {
      {"", TPDFPageMode::pmUseNone, TPDFPageLayout::plNone, false},
      {"/PageMode /UseOC /PageLayout /OneColumn /MarkInfo << /Marked true >>", TPDFPageMode::pmUseOC,
       TPDFPageLayout::plOneColumn, true},
      {"/PageMode /Bogus /PageLayout (OneColumn) /MarkInfo << /Marked (true) >>", TPDFPageMode::pmUseNone,
       TPDFPageLayout::plNone, false},
      {"/PageMode 5 0 R /PageLayout 5 0 R /MarkInfo 6 0 R", TPDFPageMode::pmFullScreen,
       TPDFPageLayout::plNone, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.catalogEntries);
    // Objects 5 and 6 are in every file, but only the last row refers to them.
    const std::string file = doctest::ClassicPdf(
        {Plain(1, Obj(1, std::string("<< /Type /Catalog /Pages 2 0 R ") + row.catalogEntries + " >>")),
         Plain(2, Obj(2, "<< /Type /Pages /Kids [ ] /Count 0 >>")), Plain(5, Obj(5, "/FullScreen")),
         Plain(6, Obj(6, "<< /Marked true >>"))},
        "/Root 1 0 R");
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
    EXPECT_EQ(doc.GetPageMode(), row.mode);
    EXPECT_EQ(doc.GetPageLayout(), row.layout);
    EXPECT_EQ(doc.IsTaggedPDF(), row.tagged);
    EXPECT_FALSE(doc.HasFormData());
  }
}

// The form is found under the misspelt key, which the load renames. The XFA datasets are then
// changed and must come back from the saved string.
TEST(DocumentCatalog, FormSpeltAcroformAndItsXFAWrittenOnSave) {
  const std::string datasets =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><d>1</d></xfa:datasets>";
  const std::string changed =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><d>2</d></xfa:datasets>";
  const std::string file = doctest::ClassicPdf(
      // The catalog names the form under a key of the wrong case.
      {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R /Acroform 3 0 R >>")),
       Plain(2, Obj(2, "<< /Type /Pages /Kids [ ] /Count 0 >>")),
       Plain(3, Obj(3, "<< /Fields [4 0 R] /XFA [(datasets) 5 0 R] >>")),
       Plain(4, Obj(4, "<< /FT /Tx /T (name) >>")),
       Plain(5, Obj(5, "<< /Length " + std::to_string(datasets.size()) + " >>\nstream\n" + datasets +
                           "\nendstream"))},
      "/Root 1 0 R");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
  ASSERT_TRUE(doc.HasFormData());
  EXPECT_EQ(doc.AcroForm()->FieldCount(), 1);
  // After loading, the catalog holds the form only under /AcroForm.
  EXPECT_EQ(doc.GetRootDict()->FindIndexByKeyName("Acroform"), -1);
  EXPECT_GE(doc.GetRootDict()->FindIndexByKeyName("AcroForm"), 0);
  // LoadXFA must succeed before XFA() is used; the datasets set next replace the <d>1</d> packet.
  ASSERT_TRUE(doc.AcroForm()->LoadXFA());
  ASSERT_TRUE(doc.AcroForm()->XFA()->SetDatasetsXML(changed));

  TPDFDocument saved;
  ASSERT_EQ(saved.LoadFromString(doc.SaveToString(), u""), TVRXLoadResult::lrOkay);
  ASSERT_TRUE(saved.HasFormData());
  ASSERT_TRUE(saved.AcroForm()->LoadXFA());
  EXPECT_EQ(saved.AcroForm()->XFA()->DatasetsXML(), changed);
  // ResetForm drops the XFA, so XFA() gives null afterwards.
  EXPECT_TRUE(saved.ResetForm());
  EXPECT_EQ(saved.AcroForm()->XFA(), nullptr);
}

// Each page carries one widget, listed both in the page's /Annots and in the form's /Fields.
// Deleting the second page must take its field "gone" out of the form model, leaving only "kept".
TEST(DocumentCatalog, FormModelFollowsAPageDeletion) {
  const std::string file = doctest::ClassicPdf(
      {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [5 0 R 6 0 R] >> >>")),
       Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>")),
       Plain(3, Obj(3, "<< /Type /Page /Parent 2 0 R /Annots [5 0 R] >>")),
       Plain(4, Obj(4, "<< /Type /Page /Parent 2 0 R /Annots [6 0 R] >>")),
       Plain(5, Obj(5, "<< /Subtype /Widget /FT /Tx /T (kept) /P 3 0 R /Rect [0 0 10 10] >>")),
       Plain(6, Obj(6, "<< /Subtype /Widget /FT /Tx /T (gone) /P 4 0 R /Rect [0 0 10 10] >>"))},
      "/Root 1 0 R");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
  ASSERT_TRUE(doc.HasFormData());
  ASSERT_EQ(doc.AcroForm()->FieldCount(), 2);
  ASSERT_EQ(doc.DeletePages(2, 1), 1);
  ASSERT_TRUE(doc.HasFormData());
  ASSERT_EQ(doc.AcroForm()->FieldCount(), 1);
  EXPECT_EQ(doc.AcroForm()->Field(0)->ChildTitle(), u"kept");
}

TEST(DocumentCatalog, ReplaceObjAndListings) {
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(kOnePage, u""), TVRXLoadResult::lrOkay);
  // Reaching object 2's Obj() decodes it. The listings then show the catalog and object 2 decoded
  // with their text, while objects 3 and 4, never touched, show only dashes.
  doc.FindObj(2)->Obj();
  // IndObjects gives each object's header on a CRLF-ended line, in number order.
  EXPECT_EQ(doc.IndObjects(), "1 0 obj\r\n2 0 obj\r\n3 0 obj\r\n4 0 obj\r\n");
  EXPECT_EQ(doc.IndObjSummary(),
            "1 Decoded --------  ------- << /Type /Catalog /Pages 2 0 R >> endobj \r\n"
            "2 Decoded --------  ------- << /Type /Pages /Kids [ 3 0 R ] /Count 1 >> endobj \r\n"
            "3 ------- --------  ------- \r\n"
            "4 ------- --------  ------- \r\n");

  TPDFStructure& arena = doc.Structure();
  // ReplaceObj refuses a number the document lacks, a null pointer, and an object made by another
  // TPDFStructure. Only objects from the document's own arena are accepted.
  EXPECT_FALSE(doc.ReplaceObj(9, 0, arena.NewNull()));
  EXPECT_FALSE(doc.ReplaceObj(4, 0, nullptr));
  TPDFStructure other;
  EXPECT_FALSE(doc.ReplaceObj(4, 0, other.NewNull()));
  // Generations are not compared.
  ASSERT_TRUE(doc.ReplaceObj(4, 7, arena.NewStream("1 0 0 rg 10 10 50 50 re f\n", false)));
  // The stream just placed under number 4 cannot also be placed under 3.
  EXPECT_FALSE(doc.ReplaceObj(3, 0, doc.FindObj(4)->Obj())) << "an object already numbered";
  const std::string saved = doc.SaveToString();
  // The new content "1 0 0 rg 10 10 50 50 re f\n" is 26 bytes, hence /Length 26. The saved header
  // is "4 0 obj", not the generation passed in.
  EXPECT_NE(saved.find("4 0 obj\n<</Length 26>>\nstream\n1 0 0 rg"), std::string::npos) << saved;
}

TEST(DocumentCatalog, CompactAndReloadThroughTheSpoolFile) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  // A page whose content is long enough to be spooled.
  std::string content;
  // Draws 120 bars one point wide. in.pdf, holding the same bytes, is the rendering reference.
  for (int i = 0; i < 120; ++i) content += "0 0 1 rg " + std::to_string(i) + " 10 1 50 re f\n";
  const std::string file = doctest::ClassicPdf(
      {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")),
       Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")),
       Plain(3, Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>")),
       Plain(4, Obj(4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                           "\nendstream"))},
      "/Root 1 0 R");
  testenv::WriteFile(dir / "in.pdf", file);

  TPDFDocument doc;
  // Reload fails while no spool file has been set.
  EXPECT_FALSE(doc.Reload()) << "no spool file";
  ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
  const fs::path spool = dir / "spool.dat";
  // The spool file must be named before Compact, which writes object bodies into it.
  ASSERT_TRUE(doc.SetTempFileName(spool.u16string()));
  doc.PageTree().SetPage(1);
  doc.Compact();
  // After compaction the content stream is spooled and the catalog is marked Recoded. The spool
  // file ends up larger than the content alone.
  EXPECT_TRUE(doc.FindObj(4)->Spooled());
  EXPECT_TRUE(doc.FindObj(1)->Recoded());
  EXPECT_GT(fs::file_size(spool), content.size());
  // Drawing after the compaction lands in the page as well.
  doc.PageTree().SetPage(1);
  // The page is 200 by 100 points and is rendered at 72 dpi, so one pixel is one point. The black
  // square drawn here is expected over x 150 to 169 and y 70 to 89, counted from the bottom.
  doc.PageTree().Painter().SetFillColor(0, 0, 0);
  doc.PageTree().Painter().Rectangle(150, 90, 20, 20, true, false);
  // Reload brings everything back from the spool file and then deletes it, leaving the document
  // with no temporary file.
  ASSERT_TRUE(doc.Reload());
  EXPECT_FALSE(fs::exists(spool));
  EXPECT_FALSE(doc.HasTempFile());
  EXPECT_EQ(doc.GetObjCount(), 6);  // the page got a "q" stream and an engine layer

  const fs::path out = dir / "out.pdf";
  ASSERT_TRUE(doc.SaveToFile(out.u16string()));
  const auto check = pdforacle::QpdfCheck(out);
  EXPECT_TRUE(check.ok) << check.output;
  const pdforacle::Raster page = pdforacle::RenderPage(out, 1, 72);
  const pdforacle::Raster source = pdforacle::RenderPage(dir / "in.pdf", 1, 72);
  ASSERT_EQ(page.gray.size(), source.gray.size());
  // Raster rows run from the top, so y counted from the bottom becomes row height-1-y. On this
  // 100-pixel-high page, y 0 is row 99.
  const auto at = [&](const pdforacle::Raster& raster, int x, int yFromBottom) {
    return static_cast<int>(
        raster.gray[static_cast<size_t>((raster.height - 1 - yFromBottom) * raster.width + x)]);
  };
  // Samples every seventh point. Inside the new square the pixel must be black; everywhere else
  // the output must match the source rendering, so the spooled content came back unchanged.
  for (int x = 0; x < 200; x += 7)
    for (int y = 0; y < 100; y += 7)
      EXPECT_EQ(at(page, x, y), x >= 150 && x < 170 && y >= 70 && y < 90 ? 0 : at(source, x, y))
          << x << " " << y;
}

// A stand-in cipher: strings (alone or in a dictionary) are stored in upper case and read in lower
// case.
void AttachCaseCipher(TPDFDocument& doc) {
  // Gathers the object itself and, for a dictionary, its direct values one level deep. Only the
  // strings among them are rewritten byte by byte, so strings nested deeper or inside arrays stay
  // as they are.
  const auto recase = [](TPDFObject& object, int (*change)(int)) {
    std::vector<TPDFObject*> strings{&object};
    if (auto* dict = PDFCast<TPDFDictionary>(&object))
      for (const TPDFEntry& entry : dict->Entries()) strings.push_back(entry.Value);
    for (TPDFObject* item : strings) {
      auto* text = PDFCast<TPDFString>(item);
      if (text == nullptr) continue;
      std::string bytes = text->AsString();
      for (char& c : bytes) c = static_cast<char>(change(static_cast<unsigned char>(c)));
      text->SetTo(bytes);
    }
  };
  // Only the password "open" is accepted, and only as a user password; the owner flag is never
  // set.
  doc.OnTryPassword = [](const WideString& password, bool& user, bool&) { user = password == u"open"; };
  // Decryption lower-cases and encryption upper-cases. Each lambda holds its own copy of recase.
  doc.OnDecryptObject = [=](TPDFObject& object, int32_t, int32_t) { recase(object, ::tolower); };
  doc.OnEncryptObject = [=](TPDFObject& object, int32_t, int32_t) { recase(object, ::toupper); };
}

TEST(DocumentCatalog, DecryptWritesEverythingPlain) {
  const std::string file = doctest::ClassicPdf(
      WithCatalog({Plain(3, Obj(3, "<< /Title (SECRET TITLE) /Subject 6 0 R >>")),
                   Plain(5, Obj(5, "<< /Filter /Standard >>")), Plain(6, Obj(6, "(SECOND)"))}),
      "/Root 1 0 R /Info 3 0 R /Encrypt 5 0 R /ID [<00> <00>]");
  TPDFDocument plainDoc;
  ASSERT_EQ(plainDoc.LoadFromString(doctest::ClassicPdf(WithCatalog({}), "/Root 1 0 R"), u""),
            TVRXLoadResult::lrOkay);
  // Decrypt fails on a document that was never encrypted.
  EXPECT_FALSE(plainDoc.Decrypt());

  TPDFDocument wrong;
  AttachCaseCipher(wrong);
  // A refused password makes the load report lrWrongPassword, and Decrypt then fails too.
  EXPECT_EQ(wrong.LoadFromString(file, u"nope"), TVRXLoadResult::lrWrongPassword);
  EXPECT_FALSE(wrong.Decrypt());

  TPDFDocument doc;
  AttachCaseCipher(doc);
  ASSERT_EQ(doc.LoadFromString(file, u"open"), TVRXLoadResult::lrOkay);
  EXPECT_TRUE(doc.HasOwnerPassword());
  EXPECT_TRUE(doc.HasUserPassword());
  // Saving while still encrypted runs OnEncryptObject, so strings are upper-cased again on the way
  // out and the file still holds "(SECRET TITLE)".
  const std::string encrypted = doc.SaveToString();
  EXPECT_NE(encrypted.find("(SECRET TITLE)"), std::string::npos);
  // Decrypt removes object 5 and the encryption state. The next save writes the strings as read,
  // in lower case, with no /Encrypt or /Standard left.
  ASSERT_TRUE(doc.Decrypt());
  EXPECT_FALSE(doc.IsEncrypted());
  EXPECT_FALSE(doc.HasOwnerPassword());
  EXPECT_EQ(doc.FindObj(5), nullptr);
  const std::string plain = doc.SaveToString();
  EXPECT_NE(plain.find("(secret title)"), std::string::npos) << plain;
  EXPECT_NE(plain.find("(second)"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("/Encrypt"), std::string::npos);
  EXPECT_EQ(plain.find("/Standard"), std::string::npos);
}

}  // namespace
}  // namespace zenta
