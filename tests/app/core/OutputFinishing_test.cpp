// Finishing with nothing asked: the output keeps its pages as they render, and gains what every finished
// output carries, its modification date and its XMP packet. Passwords checked against the strength
// before a run.
#include "app/core/OutputFinishing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

// Before a run, each password the settings protect with is asked of the engine's rule: 40-bit
// and 128-bit RC4 and 128-bit AES store PDFDocEncoding characters (ë, €, ß, ﬁ, Ł among them, not
// the soft hyphen), 256-bit AES any; the words name only the strengths the windows offer. A refusal names the
// password, the strength, and what each strength takes; a password the settings do not use is not asked
// about.
TEST(OutputFinishingTest, APasswordTheStrengthCannotStoreIsRefusedBeforeARun) {
  const std::string takes =
      " protection cannot store: 40-bit RC4, 128-bit RC4 (ARC-FOUR) and 128-bit AES take only the characters "
      "of "
      "the PDF standard's own encoding, PDFDocEncoding (the letters, digits and signs of Western European "
      "languages).";
  const struct {
    const char* password;
    int algorithm;
    const char* refusedBy;  // the strength's name in the refusal; nullptr: taken
  } cases[] = {
      {"Zo\u00EB \u20AC \u00DF", kAlgorithm40Bit, nullptr},
      {"Zo\u00EB \u20AC \u00DF", kAlgorithmRC4128, nullptr},
      {"Zo\u00EB \u20AC \u00DF", kAlgorithmAES128, nullptr},
      {"\u4E2D\u6587", kAlgorithm40Bit, "40-bit RC4"},
      {"\u4E2D\u6587", kAlgorithmRC4128, "128-bit RC4 (ARC-FOUR)"},
      {"\u4E2D\u6587", kAlgorithmAES128, "128-bit AES"},
      {"\u4E2D\u6587", kAlgorithmAES256, nullptr},
      {"A\u0100", kAlgorithmAES128, "128-bit AES"},         // Latin Extended-A, not in PDFDocEncoding
      {"\uFB01 \u0141 \u2212", kAlgorithmRC4128, nullptr},  // in PDFDocEncoding, not in Windows-1252
      {"a\u00ADb", kAlgorithmAES128, "128-bit AES"},        // the soft hyphen: in Windows-1252 only
      {"\u03A9", kAlgorithmRC4128, "128-bit RC4 (ARC-FOUR)"},
  };
  for (const auto& c : cases) {
    for (const bool open : {true, false}) {
      SCOPED_TRACE(std::string(c.password) + (open ? " to open" : " to edit"));
      FinishSettings finish;
      SettingsValues& v = finish.values;
      v.enabledPassword = true;
      v.algorithm = c.algorithm;
      v.requireOpenPassword = v.requirePermissionPassword = true;
      v.openPassword = v.repeatOpenPassword = open ? c.password : "plain";
      v.permissionPassword = v.repeatPermissionPassword = open ? "plain" : c.password;
      const std::string expected = c.refusedBy == nullptr
                                       ? std::string()
                                       : "The password to " + std::string(open ? "open" : "edit") +
                                             " the document holds a character that " + c.refusedBy + takes;
      EXPECT_EQ(FinishSettingsProblem(finish), expected);
      EXPECT_EQ(PrepareFinishSettings(finish), expected);
      // Not asked for: the password box is not checked, or protection is off.
      (open ? v.requireOpenPassword : v.requirePermissionPassword) = false;
      EXPECT_EQ(FinishSettingsProblem(finish), "");
      (open ? v.requireOpenPassword : v.requirePermissionPassword) = true;
      v.enabledPassword = false;
      EXPECT_EQ(FinishSettingsProblem(finish), "");
    }
  }
}

}  // namespace
}  // namespace folivane
