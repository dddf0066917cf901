// Every file of the real-world corpus that qpdf reads without complaint, or reads after
// rebuilding its cross-reference table, and that is not protected is split into single pages (a
// sample of pages for long files) and joined with itself: every output passes qpdf's check and has
// the right number of pages, and no file crashes, hangs or takes unbounded memory. Outputs of
// damaged files may carry the damage of their page contents (qpdf warns about those), never any of
// the file structure. Files run in parallel threads.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using apitest::W;

// Files whose expected outcome differs from qpdf's reading, and why.
const char* const kKnownDifferences[] = {
    // Its table reads well and leads to the page tree, but names another object for the page:
    // qpdf rebuilds the table when it meets the wrong header, the reader keeps the table it read
    // (as the document loader does).
    "bad34.pdf",
    // No "%PDF-" header anywhere: the document loader refuses it too.
    "fuzz-16214.pdf",
    // Its root says /Count 0 over one page: qpdf and poppler show no page, the join mends the
    // count and shows the page.
    "many-nulls.pdf",
};

constexpr auto kSlowOperation = std::chrono::seconds(20);

struct Sweep {
  std::mutex lock;
  std::vector<std::string> failures;
  std::atomic<int> checked{0};
  void Fail(const std::string& message) {
    std::lock_guard<std::mutex> guard(lock);
    failures.push_back(message);
  }
};

// qpdf's count, -1 when it cannot read the file.
int PageCount(const fs::path& file) {
  try {
    return pdforacle::PageCount(file);
  } catch (const pdforacle::OracleError&) {
    return -1;
  }
}

void CheckOutput(Sweep& sweep, const std::string& what, const fs::path& output, int pages,
                 bool damagedInput) {
  const auto check = pdforacle::QpdfCheck(output, damagedInput);
  if (!check.ok || check.output.find("damaged") != std::string::npos)
    sweep.Fail(what + ": qpdf --check: " + check.output.substr(0, 600));
  const int found = PageCount(output);
  if (found != pages)
    sweep.Fail(what + ": " + std::to_string(found) + " pages, not " + std::to_string(pages));
}

void SweepFile(Sweep& sweep, const fs::path& file, const fs::path& scratch) {
  const std::string name = file.filename().string();
  const auto check = pdforacle::QpdfCheck(file);
  // A file qpdf reads only by rebuilding its table is swept too: the reader rebuilds it as well.
  const bool damaged = !check.ok;
  if (damaged &&
      (check.output.find("reconstruct") == std::string::npos || !pdforacle::QpdfCheck(file, true).ok))
    return;
  if (pdforacle::RunTool({"qpdf", "--show-encryption", file.string()}).out.find("not encrypted") ==
      std::string::npos)
    return;
  const int pages = PageCount(file);
  if (pages < 0 || (damaged && pages == 0)) return;
  ++sweep.checked;
  std::vector<int> sample;
  for (int page = 1; page <= pages; ++page) sample.push_back(page);
  if (pages > 6) sample = {1, 2, pages / 2, pages - 1, pages};
  for (int page : sample) {
    const std::string what = name + " page " + std::to_string(page);
    const fs::path output = scratch / ("page" + std::to_string(page) + ".pdf");
    TZentaPDF pdf;
    const auto start = std::chrono::steady_clock::now();
    const int32_t result = pdf.ExtractFilePages(W(file), u"", W(output), WideFromUtf8(std::to_string(page)));
    if (std::chrono::steady_clock::now() - start > kSlowOperation) sweep.Fail(what + ": too slow");
    if (result != 1 || pdf.LastErrorCode() != 0) {
      sweep.Fail(what + ": result " + std::to_string(result) + ", code " +
                 std::to_string(pdf.LastErrorCode()));
      continue;
    }
    CheckOutput(sweep, what, output, 1, damaged);
    fs::remove(output);
  }
  const fs::path joined = scratch / "joined.pdf";
  TZentaPDF pdf;
  const auto start = std::chrono::steady_clock::now();
  const int32_t result = pdf.MergeFiles(W(file), W(file), W(joined));
  if (std::chrono::steady_clock::now() - start > kSlowOperation) sweep.Fail(name + " joined: too slow");
  if (result != 1 || pdf.LastErrorCode() != 0)
    sweep.Fail(name + " joined: result " + std::to_string(result) + ", code " +
               std::to_string(pdf.LastErrorCode()));
  else
    CheckOutput(sweep, name + " joined", joined, 2 * pages, damaged);
  fs::remove(joined);
}

TEST(SplitJoinCorpusTest, EveryReadableFileSplitsAndJoinsCleanly) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_CORPUS();
  std::vector<fs::path> files;
  for (const auto& item : fs::directory_iterator(testenv::CorpusDir() / "qpdf-qtest")) {
    const std::string name = item.path().filename().string();
    if (item.path().extension() != ".pdf") continue;
    if (std::find(std::begin(kKnownDifferences), std::end(kKnownDifferences), name) !=
        std::end(kKnownDifferences))
      continue;
    files.push_back(item.path());
  }
  std::sort(files.begin(), files.end());
  testenv::ScratchDir dir;
  Sweep sweep;
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  for (unsigned t = 0; t < threads; ++t) {
    const fs::path scratch = dir / ("worker" + std::to_string(t));
    fs::create_directory(scratch);
    workers.emplace_back([&, scratch] {
      for (size_t i = next++; i < files.size(); i = next++) SweepFile(sweep, files[i], scratch);
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::string& failure : sweep.failures) ADD_FAILURE() << failure;
  EXPECT_GT(sweep.checked.load(), 100);
  // All files together, in one process: memory stays far below what a leak per file would take.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss, 1024L * 1024L) << "peak resident size in KiB";
}

}  // namespace
}  // namespace zenta
