// Sharing between opens of the same file, as Windows enforces it: what was safe there (an input
// cannot be overwritten or deleted while it is read, an output cannot be opened twice) must stay
// safe here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "engine/base/EngineExceptions.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

constexpr uint16_t kCreate = 0xFF00;

WideString Name(const std::filesystem::path& path) { return WideFromPath(path); }

TEST(FileSharingTest, SecondOpenFollowsAccessAndSharingOfBoth) {
  struct Case {
    uint16_t first, second;
    bool allowed;
  };
  // Modes: $x0 read, $x1 write, $x2 both; $0x/$1x share nothing, $2x share reading, $3x share
  // writing, $4x share both. Creating means reading and writing, sharing nothing.
  const Case cases[] = {
      {0x20, 0x20, true},      // two readers of an input
      {0x20, kCreate, false},  // an output over an input that is being read
      {kCreate, 0x20, false},
      {kCreate, kCreate, false},  // a second open of an output
      {kCreate, 0xFF20, false},
      {0x20, 0x00, false},  // the new open would not let the first one read
      {0x00, 0x20, false},  // the first open lets nobody read
      {0x40, 0x41, true},
      {0x40, 0x20, true},
      {0x20, 0x41, false},  // a writer where only
                            // reading is shared
      {0x41, 0x20, false},  // a reader that does not share writing with a writer
      {0x30, 0x30, false},
      {0x30, 0x21, true},
      {0x42, 0x42, true},
      {0x42, 0x22, false},
      {0x40, kCreate, false},
  };
  testenv::ScratchDir dir;
  const auto file = dir / "shared.pdf";
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.first << " then " << c.second);
    testenv::WriteFile(file, "input");
    {
      auto first = OpenWideFileStream(Name(file), c.first);
      if (c.first == kCreate) first->WriteString("input");
      if (c.allowed) {
        EXPECT_NO_THROW(OpenWideFileStream(Name(file), c.second));
      } else {
        EXPECT_THROW(OpenWideFileStream(Name(file), c.second), EFCreateError);
      }
      EXPECT_EQ(testenv::ReadFile(file), "input");  // a refused create empties nothing
    }
    // Closing the first open ends its claim.
    EXPECT_NO_THROW(OpenWideFileStream(Name(file), c.second));
  }
}

TEST(FileSharingTest, OpenFilesCannotBeDeleted) {
  testenv::ScratchDir dir;
  const auto file = dir / "input.pdf";
  testenv::WriteFile(file, "input");
  for (int mode : {0x20, 0x40, 0x42, 0xFF00}) {
    {
      auto stream = OpenWideFileStream(Name(file), static_cast<uint16_t>(mode));
      if (mode == kCreate) stream->WriteString("input");
      EXPECT_FALSE(DeleteWideFile(Name(file))) << mode;
      EXPECT_EQ(testenv::ReadFile(file), "input");
    }
  }
  // A hard link names the same open file.
  const auto link = dir / "link.pdf";
  std::filesystem::create_hard_link(file, link);
  {
    auto stream = OpenWideFileStream(Name(link), 0x20);
    EXPECT_FALSE(DeleteWideFile(Name(file)));
  }
  EXPECT_TRUE(DeleteWideFile(Name(file)));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(DeleteWideFile(Name(file)));
}

TEST(FileSharingTest, HandlesOfTheFileRoutinesShareTheSameRules) {
  testenv::ScratchDir dir;
  const auto file = dir / "input.pdf";
  testenv::WriteFile(file, "input");
  const int reader = FileOpenW(Name(file), 0x20);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(FileCreateW(Name(file)), -1);
  EXPECT_EQ(FileCreateW(Name(file), 0x1FF), -1);
  EXPECT_FALSE(DeleteWideFile(Name(file)));
  const int second = FileOpenW(Name(file), 0x20);
  EXPECT_GE(second, 0);
  EXPECT_TRUE(FileCloseW(second));
  EXPECT_EQ(testenv::ReadFile(file), "input");
  EXPECT_TRUE(FileCloseW(reader));

  const int writer = FileCreateW(Name(file));
  ASSERT_GE(writer, 0);
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  EXPECT_EQ(FileOpenW(Name(file), 0x40), -1);
  EXPECT_TRUE(FileCloseW(writer));
  EXPECT_TRUE(DeleteWideFile(Name(file)));
  EXPECT_EQ(FileOpenW(Name(file), 0x20), -1);
  EXPECT_FALSE(FileCloseW(-1));
}

// Threads racing to create the same output: only one may hold it at any time.
TEST(FileSharingTest, CreatesFromSeveralThreadsExcludeEachOther) {
  testenv::ScratchDir dir;
  const WideString name = Name(dir / "race.pdf");
  std::atomic<int> holders{0};
  std::atomic<bool> overlap{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        const int handle = FileCreateW(name);
        if (handle < 0) continue;
        if (holders.fetch_add(1) != 0) overlap = true;
        std::this_thread::yield();
        holders.fetch_sub(1);
        FileCloseW(handle);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_FALSE(overlap.load());
}

// An output created over a name that another thread creates and deletes at the same time: whoever
// holds a handle must find it behind the name until it closes it, or its output would be written
// into a file nobody can reach.
TEST(FileSharingTest, AnOpenHandleStaysBehindItsNameWhileOthersCreateAndDelete) {
  testenv::ScratchDir dir;
  const auto path = dir / "contested.pdf";
  const WideString name = Name(path);
  const auto leadsTo = [&](int handle) {
    struct stat opened {
    }, named{};
    return ::fstat(handle, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
  };
  std::atomic<bool> stop{false};
  std::atomic<int> lost{0};
  std::thread creatingNew([&] {
    while (!stop) {
      const int handle = FileCreateNewW(name);
      if (handle < 0) continue;
      if (!leadsTo(handle)) ++lost;
      FileCloseW(handle);
      DeleteWideFile(name);
    }
  });
  for (int i = 0; i < 30000; ++i) {
    const int handle = FileCreateW(name);
    if (handle < 0) continue;
    if (!leadsTo(handle)) ++lost;
    FileCloseW(handle);
    DeleteWideFile(name);
  }
  stop = true;
  creatingNew.join();
  EXPECT_EQ(lost.load(), 0);
}

}  // namespace
}  // namespace zenta
