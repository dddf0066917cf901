// Finishing with nothing asked: the output keeps its pages as they render, and gains what every finished
// output carries, its modification date and its XMP packet.
#include "app/core/OutputFinishing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/wrapper/TPDFLibrary.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;
using pdforacle::RunExpecting;

TEST(OutputFinishingTest, NothingAskedKeepsThePagesAndStampsDateAndMetadata) {
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("pdfinfo");
  REQUIRE_TOOL("pdftotext");
  testenv::ScratchDir dir;
  pdffixture::WritePdf({.name = "Kept", .pages = 3, .outlines = 2, .compress = true}, dir / "plain.pdf");
  pdffixture::MakeVariant(dir / "plain.pdf", pdffixture::Variant::ObjectStreams, dir / "packed.pdf");
  const fs::path packed = dir / "packed.pdf";
  const auto texts = pdforacle::PageTexts(packed);
  const auto renders = pdforacle::RenderPages(packed, 1, 3);
  ASSERT_EQ(RunExpecting({"pdfinfo", "-meta", packed.string()}, {0}).out, "");
  ASSERT_EQ(RunExpecting({"pdfinfo", packed.string()}, {0}).out.find("ModDate:"), std::string::npos);

  // Saved over itself, and written into a new file.
  for (const bool over : {true, false}) {
    SCOPED_TRACE(over);
    const fs::path staged = dir / "staged.pdf";
    const fs::path file = over ? staged : dir / "out.pdf";
    fs::remove(dir / "out.pdf");
    fs::copy_file(packed, staged, fs::copy_options::overwrite_existing);
    TPDFLibrary library;
    if (over) {
      EXPECT_EQ(FinishOutputFile(library, file.string(), FinishSettings{}, {}), "");
    } else {
      EXPECT_EQ(FinishOutputInto(library, staged.string(), file.string(), FinishSettings{}, {}), "");
      EXPECT_EQ(testenv::ReadFile(staged), testenv::ReadFile(packed));
    }

    EXPECT_TRUE(pdforacle::QpdfCheck(file).ok) << pdforacle::QpdfCheck(file).output;
    EXPECT_EQ(pdforacle::PageTexts(file), texts);
    const auto after = pdforacle::RenderPages(file, 1, 3);
    ASSERT_EQ(after.size(), renders.size());
    for (size_t page = 0; page < after.size(); ++page)
      EXPECT_TRUE(pdforacle::SameRaster(after[page], renders[page]));
    EXPECT_EQ(pdforacle::OutlineTargets(file).size(), 2u);
    const std::string info = RunExpecting({"pdfinfo", file.string()}, {0}).out;
    EXPECT_NE(info.find("ModDate:"), std::string::npos) << info;
    const std::string meta = RunExpecting({"pdfinfo", "-meta", file.string()}, {0}).out;
    EXPECT_NE(meta.find("xmpmeta"), std::string::npos) << meta;
    EXPECT_NE(meta.find("ModifyDate"), std::string::npos) << meta;
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++files;
    EXPECT_EQ(files, over ? 3u : 4u);  // nothing left aside
  }
}

}  // namespace
}  // namespace folivane
