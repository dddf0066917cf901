// The real-world corpus read by both front-ends: every object that both the direct-access reader
// and the document loader read reads the same (the loader's objects are compared with qpdf's by
// DocumentQpdf and DocumentCorpus, so this carries that comparison over to the reader), and a file
// one of them opens the other opens too.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FrontEndAgreement.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

struct FileResult {
  std::filesystem::path file;
  frontends::TComparison both;
  std::string error;
};

TEST(FrontEndCorpusTest, ReaderAndLoaderReadTheSameObjects) {
  REQUIRE_CORPUS();
  std::vector<FileResult> results;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testenv::CorpusDir() / "qpdf-qtest"))
    if (entry.is_regular_file() && entry.path().extension() == ".pdf")
      results.emplace_back().file = entry.path();
  ASSERT_FALSE(results.empty());

  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (size_t i = next++; i < results.size(); i = next++) {
        try {
          results[i].both = frontends::CompareFrontEnds(testenv::ReadFile(results[i].file));
        } catch (const std::exception& e) {
          results[i].error = e.what();
        }
      }
    });
  for (auto& worker : workers) worker.join();

  int compared = 0;
  for (const FileResult& r : results) {
    const std::string name = r.file.filename().string();
    EXPECT_EQ(r.error, "") << name;
    compared += r.both.Compared;
    for (const frontends::TDisagreement& d : r.both.Disagreements)
      ADD_FAILURE() << name << ": object " << d.Number << " reads " << d.Reader.substr(0, 200) << " and "
                    << d.Loader.substr(0, 200);
  }
  EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace zenta
