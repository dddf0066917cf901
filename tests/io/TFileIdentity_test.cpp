// The identity of an open file: the same file unchanged gives the same identity, a change of its
// modification time gives another, whatever the time (files may carry dates far in the future).
#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "engine/base/WideText.h"
#include "engine/io/TFileIdentity.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

constexpr uint16_t kOpenForReading = 0x20;

// Sets the file's modification time and returns its identity as an open stream reports it.
TFileIdentity IdentityAt(const std::string& File, time_t Seconds, long Nanoseconds) {
  const timespec times[2] = {{Seconds, Nanoseconds}, {Seconds, Nanoseconds}};
  EXPECT_EQ(::utimensat(AT_FDCWD, File.c_str(), times, 0), 0);
  const auto stream = OpenWideFileStream(WideFromUtf8(File), kOpenForReading);
  TFileIdentity identity;
  EXPECT_TRUE(FileIdentityOf(*stream, identity));
  return identity;
}

TEST(TFileIdentity, ModificationTimesTellStatesApart) {
  testenv::ScratchDir scratch;
  const std::string file = (scratch / "input.pdf").string();
  testenv::WriteFile(file, "%PDF-1.4\n");
  // 2001, and 2300: past the range of nanoseconds since 1970 in 64 bits.
  for (const time_t seconds : {time_t{1000000000}, time_t{10413792000}}) {
    const TFileIdentity first = IdentityAt(file, seconds, 5);
    EXPECT_EQ(IdentityAt(file, seconds, 5).ModifiedNanoseconds, first.ModifiedNanoseconds) << seconds;
    EXPECT_NE(IdentityAt(file, seconds, 6).ModifiedNanoseconds, first.ModifiedNanoseconds) << seconds;
  }
}

}  // namespace
}  // namespace zenta
