// Which text is the object a cross-reference entry names: its header must give the entry's number
// and generation, as other readers require. The document, a save that copies a large stream's
// stored bytes, and the direct-access reader apply the same rule, so every way of reading or
// saving a file sees the same objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/direct/TDizazPDFReader.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

using doctest::Obj;
using doctest::Plain;

// A page whose content (4) is a stream larger than a save reads at once, so that a save of the
// unread file copies its stored bytes; the table and the page's reference give TableGeneration,
// the object's header HeaderGeneration.
std::string PageWithLargeContent(int TableGeneration, int HeaderGeneration) {
  std::string content;
  while (content.size() < 6000) content += "0 0 1 rg 10 10 50 50 re f\n";
  const std::string gen = std::to_string(TableGeneration);
  return doctest::ClassicPdf(
      {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")),
       Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")),
       Plain(3, Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 " + gen + " R >>")),
       Plain(
           4,
           Obj(4, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
               HeaderGeneration),
           TableGeneration)},
      "/Root 1 0 R");
}

TEST(ObjectGenerationsTest, EveryReadAndSaveTakesTheObjectOnlyUnderItsOwnGeneration) {
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  const struct { int table, header; } cases[] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  for (const auto& c : cases) {
    const std::string file = PageWithLargeContent(c.table, c.header);
    const bool same = c.table == c.header;
    const std::string label = std::to_string(c.table) + " in the table, " + std::to_string(c.header) + " obj";

    // What qpdf takes object 4 to be.
    testenv::WriteFile(dir / "in.pdf", file);
    const auto shown = testenv::RunCommand(
        {"qpdf", "--show-object=4," + std::to_string(c.table), (dir / "in.pdf").string()});
    EXPECT_EQ(shown.output.find("/Length") != std::string::npos, same) << label << "\n" << shown.output;

    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay) << label;
    const std::string unread = doc.SaveToString();  // copies the stream's stored bytes
    for (int i = 0; i < doc.GetObjCount(); ++i) doc.IndObj(i)->Obj();
    EXPECT_EQ(PDFCast<TPDFStream>(doc.FindObj(4)->Obj()) != nullptr, same) << label;
    EXPECT_EQ(doc.SaveToString(), unread) << label;
    EXPECT_EQ(unread.find("0 0 1 rg") != std::string::npos, same) << label;

    TMemoryStream stream(file);
    TDizazPDFReader reader(stream);
    EXPECT_EQ(PDFCast<TPDFStream>(reader.GetObject(4, nullptr)) != nullptr, same) << label;
  }
}

}  // namespace
}  // namespace zenta
