// Why a file cannot be read: one look at the file tells a missing name, a folder, a pipe, an
// empty file, a file that is not a PDF, a PDF cut short beyond repair and a protection the engine
// does not read apart from files it reads. qpdf agrees on which ones can be read at all.
#include "app/core/UnreadableFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/wrapper/TPDFLibrary.h"
#include "engine/base/WideText.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;

// A one-page file whose trailer names Encrypt (none when empty).
std::string OnePage(const std::string& Encrypt) {
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  pdf.StartXRef(pdf.ClassicSection(
      pdf.InUseRows(),
      "/Size 4 /Root 1 0 R" + (Encrypt.empty() ? "" : " /Encrypt " + Encrypt + " /ID [<01> <01>]")));
  return pdf.bytes;
}

TEST(UnreadableFileTest, EachCauseIsToldApartAndNamed) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  pdffixture::WritePdf({.name = "Plain", .pages = 3}, dir / "plain.pdf");
  pdforacle::RunExpecting({"qpdf", "--encrypt", "user", "owner", "128", "--use-aes=y", "--",
                           (dir / "plain.pdf").string(), (dir / "locked.pdf").string()},
                          {0});
  pdffixture::MakeVariant(dir / "plain.pdf", pdffixture::Variant::Truncated, dir / "cut.pdf");
  pdffixture::MakeVariant(dir / "plain.pdf", pdffixture::Variant::DamagedNoXref, dir / "mended.pdf");
  testenv::WriteFile(dir / "empty.pdf", "");
  testenv::WriteFile(dir / "letter.pdf", "Dear reader,\nthis is not a PDF document.\n");
  testenv::WriteFile(dir / "header-only.pdf", "%PDF-1.4\nnothing more\n");
  testenv::WriteFile(dir / "pubsec.pdf", OnePage("<< /Filter /Adobe.PubSec /V 4 /R 4 >>"));
  fs::create_directory(dir / "folder.pdf");
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);

  struct Case {
    const char* file;
    TFileCondition condition;
    TFileProtection protection;
    const char* reason;  // after a failed load
  };
  const Case cases[] = {
      {"gone.pdf", TFileCondition::Missing, TFileProtection::Unreadable,
       "the file is not there (No such file or directory)"},
      {"folder.pdf", TFileCondition::NotOpenable, TFileProtection::Unreadable,
       "the file cannot be opened (Is a directory)"},
      // Looked at without waiting for a writer, and never read: it could give bytes without end.
      {"pipe.pdf", TFileCondition::NotOpenable, TFileProtection::Unreadable,
       "the name is not a regular file"},
      {"empty.pdf", TFileCondition::Empty, TFileProtection::Unreadable, "the file is empty"},
      {"letter.pdf", TFileCondition::NotPdf, TFileProtection::Unreadable, "the file is not a PDF document"},
      {"header-only.pdf", TFileCondition::Damaged, TFileProtection::Unreadable,
       "the file is a PDF document damaged beyond repair"},
      {"cut.pdf", TFileCondition::Damaged, TFileProtection::Unreadable,
       "the file is a PDF document damaged beyond repair"},
      {"pubsec.pdf", TFileCondition::Readable, TFileProtection::Unknown,
       "the file is protected by a method this program does not read"},
      // Files the engine reads: a load that failed all the same met a damage the index hides.
      {"plain.pdf", TFileCondition::Readable, TFileProtection::Plain,
       "the file is a PDF document damaged beyond repair"},
      {"mended.pdf", TFileCondition::Readable, TFileProtection::Plain,
       "the file is a PDF document damaged beyond repair"},
      {"locked.pdf", TFileCondition::Readable, TFileProtection::Protected,
       "the file is a PDF document damaged beyond repair"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = dir / c.file;
    const TFileInspection inspection = TPDFLibrary::InspectFile(file.u16string());
    EXPECT_EQ(inspection.Condition, c.condition);
    EXPECT_EQ(inspection.Protection, c.protection);
    EXPECT_EQ(TPDFLibrary::FileProtection(file.u16string()), c.protection);
    EXPECT_EQ(UnreadableReason(file.string()), c.reason);
    EXPECT_EQ(UnreadableFileText(file.string()), "Cannot read \"" + file.string() + "\": " + c.reason + ".");
    // qpdf reads exactly the regular files the engine reads and can decrypt.
    if (fs::is_regular_file(file)) {
      const bool qpdfReads =
          pdforacle::RunTool({"qpdf", "--check", "--password=user", file.string()}).exitCode != 2;
      EXPECT_EQ(qpdfReads,
                c.condition == TFileCondition::Readable && c.protection != TFileProtection::Unknown);
    }
  }
  // The password's case comes from the engine's code, whatever the file.
  EXPECT_EQ(UnreadableReason((dir / "locked.pdf").string(), EngineCode::zecWrongPassword),
            "the password is missing or wrong");
  EXPECT_EQ(UnreadableRowText((dir / "empty.pdf").string()), "The file is empty");
}

// A name the windows got already decoded, with U+FFFD for bytes that are not UTF-8, leads to no
// file: the row says the name could not be read as it is, not that the file is gone. The bytes
// themselves are read, and a file whose name truly holds U+FFFD is read as any other.
TEST(UnreadableFileTest, ANameDecodedWithReplacementsIsNotAFileThatIsGone) {
  testenv::ScratchDir dir;
  const fs::path bytes = dir / "bad\xFFname.pdf", decoded = dir / "bad\xEF\xBF\xBDname.pdf";
  testenv::WriteFile(bytes, OnePage(""));
  const TFileInspection read = TPDFLibrary::InspectFile(zenta::WideFromPath(bytes));
  EXPECT_EQ(read.Condition, TFileCondition::Readable);
  EXPECT_EQ(read.Protection, TFileProtection::Plain);
  EXPECT_EQ(TPDFLibrary::InspectFile(zenta::WideFromPath(decoded)).Condition, TFileCondition::Missing);
  const std::string cause =
      "the name could not be read as it is (bytes of it that are not UTF-8 were replaced)";
  EXPECT_EQ(UnreadableReason(decoded.string()), cause);
  EXPECT_EQ(UnreadableRowText(decoded.string()), "T" + cause.substr(1));
  EXPECT_EQ(UnreadableReason((dir / "gone.pdf").string()),
            "the file is not there (No such file or directory)");
  testenv::WriteFile(decoded, OnePage(""));
  EXPECT_EQ(TPDFLibrary::InspectFile(zenta::WideFromPath(decoded)).Condition, TFileCondition::Readable);
}

}  // namespace
}  // namespace folivane
