/*
 * Tests opening files by wide-character name. The cases cover which mode values give read or write
 * access, creation and truncation, refusal of folders, pipes, empty names and names containing
 * NUL, and seeks and short reads. They also check write errors on a full device, offsets past 4
 * GiB, and that names reach the file system as UTF-8. A failed open throws EFCreateError and
 * leaves the file system as it was.
 */
#include "engine/io/TZentaPDFWideFileStream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "engine/base/EngineExceptions.h"
#include "engine/io/WideFileRoutines.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

WideString Name(const std::filesystem::path& path) { return WideFromPath(path); }

// Rewinds and expects 'o', the first byte the test writes before each open.
bool CanRead(TStream& stream) {
  char c = 0;
  stream.SetPosition(0);
  return stream.Read(&c, 1) == 1 && c == 'o';
}

// Overwrites the first byte with 'O', which the check after the stream closes looks for.
bool CanWrite(TStream& stream) {
  stream.SetPosition(0);
  return stream.Write("O", 1) == 1;
}

TEST(TZentaPDFWideFileStreamTest, EveryOpenModeGivesItsAccess) {
  struct Case {
    uint16_t mode;
    bool read, write;
  };
  // The cases show the low four bits choosing access: 0 reads, 1 writes only and 2 does both. The
  // bits above them, including 0x0100, leave that access unchanged.
  const Case cases[] = {
      {0x00, true, false}, {0x10, true, false}, {0x20, true, false}, {0x30, true, false},
      {0x40, true, false}, {0x01, false, true}, {0x21, false, true}, {0x41, false, true},
      {0x02, true, true},  {0x22, true, true},  {0x42, true, true},  {0x0120, true, false},
  };
  testenv::ScratchDir dir;
  const auto file = dir / "existing.pdf";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    testenv::WriteFile(file, "old");
    {
      TZentaPDFWideFileStream stream(Name(file), c.mode);
      EXPECT_EQ(CanRead(stream), c.read);
      EXPECT_EQ(CanWrite(stream), c.write);
      EXPECT_EQ(stream.GetSize(), 3);  // opening never empties
    }
    EXPECT_EQ(testenv::ReadFile(file), c.write ? "Old" : "old");
  }

  // Access part 3 or a sharing part above 4 is refused, as is any open mode on a missing file.
  for (uint16_t mode : {0x03, 0x23, 0x50, 0xF2}) {
    EXPECT_THROW(TZentaPDFWideFileStream(Name(file), mode), EFCreateError) << mode;
  }
  for (uint16_t mode : {0x00, 0x20, 0x22, 0x42}) {
    try {
      TZentaPDFWideFileStream stream(Name(dir / "missing.pdf"), mode);
      ADD_FAILURE() << "opened a missing file with mode " << mode;
    } catch (const EFCreateError& error) {
      // Each failed open of a missing file carries the message "Error".
      EXPECT_STREQ(error.what(), "Error");
    }
  }
  // No failing open creates the file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.pdf"));
}

TEST(TZentaPDFWideFileStreamTest, CreateModesMakeAnEmptyFileForReadingAndWriting) {
  testenv::ScratchDir dir;
  // Each of these modes empties or creates the file and allows both reading and writing, even
  // 0xFF33, whose low bits alone would be refused.
  for (uint16_t mode : {0xFF00, 0xFF10, 0xFF20, 0xFF33}) {
    SCOPED_TRACE(mode);
    const auto existing = dir / "out.pdf";
    testenv::WriteFile(existing, "previous content");
    {
      auto stream = OpenWideFileStream(Name(existing), mode);
      EXPECT_EQ(stream->GetSize(), 0);
      stream->WriteString("new");
      stream->SetPosition(0);
      EXPECT_EQ(stream->ReadRemaining(), "new");
    }
    EXPECT_EQ(testenv::ReadFile(existing), "new");

    const auto fresh = dir / ("fresh" + std::to_string(mode) + ".pdf");
    // Closing at once still leaves a new, empty file behind.
    OpenWideFileStream(Name(fresh), mode).reset();
    EXPECT_TRUE(std::filesystem::exists(fresh));
  }
  EXPECT_THROW(OpenWideFileStream(Name(dir / "no-such-folder" / "out.pdf"), 0xFF00), EFCreateError);
}

TEST(TZentaPDFWideFileStreamTest, RefusesFoldersPipesAndNamesWithNul) {
  testenv::ScratchDir dir;
  const auto fifo = dir / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (uint16_t mode : {0x20, 0x22, 0xFF00}) {
    EXPECT_THROW(OpenWideFileStream(Name(dir.Path()), mode), EFCreateError) << mode;
    // Opening the FIFO must fail at once, not block until a writer appears.
    EXPECT_THROW(OpenWideFileStream(Name(fifo), mode), EFCreateError) << mode;  // must not wait
  }
  testenv::WriteFile(dir / "a", "keep");
  WideString withNul = Name(dir / "a");
  withNul += u'\0';
  withNul += u"b";
  // The name is refused as a whole. The check on "a" below shows that no open was made at the part
  // before the NUL.
  EXPECT_THROW(OpenWideFileStream(withNul, 0xFF00), EFCreateError);
  EXPECT_THROW(OpenWideFileStream(u"", 0x20), EFCreateError);
  EXPECT_EQ(testenv::ReadFile(dir / "a"), "keep");
}

TEST(TZentaPDFWideFileStreamTest, ShortReadsAtTheEndAndSeeks) {
  testenv::ScratchDir dir;
  const auto file = dir / "ten.bin";
  testenv::WriteFile(file, "0123456789");
  auto stream = OpenWideFileStream(Name(file), 0x20);
  char buffer[16] = {};
  EXPECT_EQ(stream->Seek(6, TSeekOrigin::soBeginning), 6);
  EXPECT_EQ(stream->Read(buffer, 16), 4);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(stream->Read(buffer, 16), 0);
  EXPECT_EQ(stream->Seek(-3, TSeekOrigin::soEnd), 7);
  EXPECT_THROW(stream->ReadBuffer(buffer, 4), EReadError);
  // The failed ReadBuffer still moved the position to 10, the end, so stepping back 2 gives 8.
  EXPECT_EQ(stream->Seek(-2, TSeekOrigin::soCurrent), 8);
  // A seek before the start returns -1 and leaves the position at 8.
  EXPECT_EQ(stream->Seek(-1, TSeekOrigin::soBeginning), -1);  // before the start: refused
  EXPECT_EQ(stream->GetPosition(), 8);
  EXPECT_EQ(stream->Seek(100, TSeekOrigin::soBeginning), 100);  // past the end reads nothing
  EXPECT_EQ(stream->Read(buffer, 1), 0);
  // A read-only stream moves nothing on write, and the checked write raises.
  EXPECT_EQ(stream->Write("x", 1), 0);
  EXPECT_THROW(stream->WriteBuffer("x", 1), EWriteError);
  // Resizing a read-only stream raises EOSError rather than EWriteError.
  EXPECT_THROW(stream->SetSize(2), EOSError);
  EXPECT_EQ(testenv::ReadFile(file), "0123456789");
}

TEST(TZentaPDFWideFileStreamTest, FullDiskRaisesOnWrite) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "/dev/full is missing";
  auto stream = OpenWideFileStream(u"/dev/full", 0xFF00);
  EXPECT_EQ(stream->Write("abc", 3), 0);
  EXPECT_THROW(stream->WriteBuffer("abc", 3), EWriteError);
  // A long WriteString also raises, as well as a short checked write.
  EXPECT_THROW(stream->WriteString(std::string(100000, 'x')), EWriteError);
}

TEST(TZentaPDFWideFileStreamTest, SizesAndOffsetsBeyondFourGigabytes) {
  testenv::ScratchDir dir;
  const auto file = dir / "big.bin";
  // Five GiB plus 7 bytes, an offset that does not fit in 32 bits.
  const int64_t far = (int64_t{5} << 30) + 7;
  {
    auto stream = OpenWideFileStream(Name(file), 0xFF20);
    EXPECT_EQ(stream->Seek(far, TSeekOrigin::soBeginning), far);
    stream->WriteString("end");
    EXPECT_EQ(stream->GetSize(), far + 3);
    // 5 GiB + 10 bytes shrink to 5 GiB + 8, and the position, which was past the new end, moves to
    // it.
    stream->SetSize(far + 1);  // cuts the file; the position follows the new end
    EXPECT_EQ(stream->GetSize(), far + 1);
    EXPECT_EQ(stream->GetPosition(), far + 1);
    stream->SetPosition(far);
    EXPECT_EQ(stream->ReadRemaining(), "e");
    stream->SetSize(4);
    stream->SetPosition(0);
    stream->WriteString("abcd");
    stream->SetSize(6);  // extends with zero bytes, position kept
    EXPECT_EQ(stream->GetPosition(), 4);
  }
  EXPECT_EQ(testenv::ReadFile(file), std::string("abcd\0\0", 6));
}

TEST(TZentaPDFWideFileStreamTest, UnicodeNamesReachTheFileSystemAsUtf8) {
  testenv::ScratchDir dir;
  // The emoji lies outside the 16-bit range, so it is stored as a surrogate pair, and the UTF-8
  // name has a four-byte sequence for it.
  const WideString name = Name(dir.Path()) + u"/r\u00E9sum\u00E9 \U0001F600.pdf";
  OpenWideFileStream(name, 0xFF00)->WriteString("%PDF");
  EXPECT_EQ(testenv::ReadFile(dir / "r\xC3\xA9sum\xC3\xA9 \xF0\x9F\x98\x80.pdf"), "%PDF");
  EXPECT_EQ(OpenWideFileStream(name, 0x20)->ReadRemaining(), "%PDF");
}

}  // namespace
}  // namespace zenta
