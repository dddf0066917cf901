// The file copy and the probe of the temporary folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/base/RandomSource.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::FileSizeCap;
using apitest::FolderNames;
using apitest::W;

// Mode flags given to OpenWideFileStream to keep input.pdf open for reading while the
// refused-copies test tries to copy over it.
constexpr uint16_t kOpenInput = 0x20;

// Bytes of every value, longer than one copy chunk.
std::string BinaryContents(size_t size) {
  std::string bytes(size, '\0');
  // The i / 251 term shifts the pattern every 251 bytes, so it does not simply repeat every 256;
  // byte 1, for example, is 7919 & 0xFF = 239.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
  return bytes;
}

TEST(CopyFileCheckedTest, CopiesWholeFilesOverOldTargets) {
  testenv::ScratchDir dir;
  // Each size overwrites a longer, different old target, so leftover bytes or a kept old length
  // would fail the comparison; size 0 checks that an empty source empties the target.
  for (size_t size : {size_t{0}, size_t{1}, size_t{200000}}) {
    const std::string contents = BinaryContents(size);
    testenv::WriteFile(dir / "source.pdf", contents);
    testenv::WriteFile(dir / "target.pdf", "an older, different target");
    TZentaPDF pdf;
    EXPECT_TRUE(pdf.CopyFileChecked(W(dir / "source.pdf"), W(dir / "target.pdf"))) << size;
    EXPECT_EQ(testenv::ReadFile(dir / "target.pdf"), contents) << size;
    EXPECT_EQ(testenv::ReadFile(dir / "source.pdf"), contents) << size;
  }
  // Only the two named files remain after all three copies, so no working file is left in the
  // folder.
  EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"source.pdf", "target.pdf"}));
}

TEST(CopyFileCheckedTest, RefusedCopiesLeaveEveryFileAsItWas) {
  testenv::ScratchDir dir;
  const fs::path source = dir / "source.pdf";
  const fs::path input = dir / "input.pdf";
  testenv::WriteFile(source, "source");
  testenv::WriteFile(input, "input being read");
  fs::create_symlink(source, dir / "link.pdf");
  fs::create_hard_link(source, dir / "hard.pdf");
  fs::create_directory(dir / "folder");
  // The stream stays open for the whole loop, so the copy onto input.pdf runs while another open
  // holds that file.
  const auto reading = OpenWideFileStream(W(input), kOpenInput);
  // The snapshot is taken after the links and the folder exist, so the check after the loop shows
  // that no refused copy added or removed an entry.
  const auto before = FolderNames(dir.Path());
  struct Case {
    fs::path from, to;
  };
  const Case cases[] = {
      {dir / "missing.pdf", dir / "new.pdf"},
      {source, input},             // over a file another operation is reading
      {source, source},            // over itself
      {source, dir / "link.pdf"},  // over itself through a link
      {dir / "hard.pdf", source},  // the same file under two names
      {source, dir / "folder"},
      {source, dir / "no-folder" / "new.pdf"},
      {dir / "folder", dir / "new.pdf"},
  };
  TZentaPDF pdf;
  for (const auto& c : cases) {
    EXPECT_FALSE(pdf.CopyFileChecked(W(c.from), W(c.to))) << c.from << " -> " << c.to;
  }
  EXPECT_EQ(testenv::ReadFile(source), "source");
  EXPECT_EQ(testenv::ReadFile(input), "input being read");
  EXPECT_EQ(FolderNames(dir.Path()), before);
  // A copy aimed at a directory must not create a file inside it either.
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

TEST(CopyFileCheckedTest, AWriteThatFailsPartWayKeepsTheOldTarget) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "source.pdf", BinaryContents(300000));
  testenv::WriteFile(dir / "target.pdf", "old target");
  TZentaPDF pdf;
  bool copied = true;
  {
    // The cap lives only in this block, so the checks below read and compare files without the
    // limit.
    FileSizeCap cap(100000);  // the disk fills up a third of the way
    copied = pdf.CopyFileChecked(W(dir / "source.pdf"), W(dir / "target.pdf"));
  }
  EXPECT_FALSE(copied);
  // The old target survives a copy that fails partway, so the target must not be truncated before
  // the whole write has succeeded.
  EXPECT_EQ(testenv::ReadFile(dir / "target.pdf"), "old target");
  EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"source.pdf", "target.pdf"}));
}

TEST(TestTempPathTest, ProbesTheFolderAndLeavesNothingBehind) {
  testenv::ScratchDir dir;
  testenv::WriteFile(dir / "a-file", "x");
  fs::create_directory(dir / "temp");
  struct Case {
    fs::path folder;
    int32_t expected;
  };
  const Case cases[] = {
      {dir / "temp", 1},
      {dir / "temp" / "", 1},
      {dir / "missing", 0},
      {dir / "a-file", 0},
  };
  for (const auto& c : cases) {
    TZentaPDF pdf;
    pdf.SetTempPath(W(c.folder));
    // Each case uses a fresh object, so no temp path carries over; a trailing separator is
    // accepted, while a missing path or a regular file gives 0.
    EXPECT_EQ(pdf.TestTempPath(), c.expected) << c.folder;
  }
  EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"a-file", "temp"}));
  // A successful probe removes its own file.
  EXPECT_TRUE(fs::is_empty(dir / "temp"));
}

TEST(TestTempPathTest, AFailedWriteLeavesNoProbe) {
  testenv::ScratchDir dir;
  TZentaPDF pdf;
  pdf.SetTempPath(W(dir.Path()));
  int32_t result = 1;
  {
    FileSizeCap cap(1);  // the two bytes of the probe do not fit
    result = pdf.TestTempPath();
  }
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST(TestTempPathTest, AProbeNameThatIsTakenBelongsToSomeoneElse) {
  testenv::ScratchDir dir;
  // Every draw of the random source gives its own byte: the first tag is "01010101".
  unsigned char draw = 0;
  // The lambda captures draw by reference, so each call fills its buffer with the next byte value.
  SetRandomSourceForTesting([&draw](void* buffer, size_t count) { std::memset(buffer, ++draw, count); });
  testenv::WriteFile(dir / "01010101.dat", "not the probe's");
  TZentaPDF pdf;
  pdf.SetTempPath(W(dir.Path()));
  const int32_t result = pdf.TestTempPath();
  // The stub is removed before any expectation, so later tests get the normal random source back.
  SetRandomSourceForTesting(nullptr);
  // A result of 1 means the probe moved past the taken name and still succeeded; the checks below
  // show that it neither touched that file nor left its own.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(testenv::ReadFile(dir / "01010101.dat"), "not the probe's");
  EXPECT_EQ(FolderNames(dir.Path()), (std::set<std::string>{"01010101.dat"}));
}

}  // namespace
}  // namespace zenta
