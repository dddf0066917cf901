// A small output of a large file carries no table of the file's unused numbers: one page of a
// hundred comes out about as small as qpdf makes it (within 1.25 times; 1.20 measured at most).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/api/TZentaPDF.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

TEST(SplitOutputSize, OnePageOfAHundredIsAsSmallAsQpdfs) {
  REQUIRE_TOOL("qpdf");
  const fs::path dir = testing::TempDir() + "/split_output_size";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path source = dir / "source.pdf";
  pdffixture::LabelledPages(source, 100);
  for (const char* page : {"1", "57", "100"}) {
    TZentaPDF pdf;
    const fs::path ours = dir / "ours.pdf";
    const fs::path theirs = dir / "theirs.pdf";
    ASSERT_EQ(pdf.ExtractFilePages(apitest::W(source), u"", apitest::W(ours), WideFromUtf8(page)), 1);
    pdforacle::RunExpecting({"qpdf", "--empty", "--pages", source.string(), page, "--", theirs.string()},
                            {0});
    EXPECT_TRUE(pdforacle::QpdfCheck(ours).ok) << pdforacle::QpdfCheck(ours).output;
    EXPECT_EQ(pdforacle::PageCount(ours), 1);
    EXPECT_LE(fs::file_size(ours) * 10, fs::file_size(theirs) * 125 / 10)
        << page << ": " << fs::file_size(ours) << " bytes against " << fs::file_size(theirs);
  }
}

}  // namespace
}  // namespace zenta
