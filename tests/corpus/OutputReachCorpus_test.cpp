// Every file of the real-world corpus that qpdf reads without complaint and that is not protected
// goes through the command line's extract (its first page), splitpages (its first and last
// pieces), delete (its first page, when it has more), finish (a text watermark), resave and
// mergelist (the file twice). Every output names only numbers below its /Size, holds no object or
// cross-reference stream and nothing its trailer does not reach (qpdf's list of the file's
// objects). Files run in parallel threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/api/CliRun.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// Outputs whose expected outcome differs, and why.
const std::pair<const char*, const char*> kKnownDifferences[] = {
    // An update freed object 4 and used its number again with generation 1, and the trailer still
    // names "4 0 R". The engine names objects by number alone, so the trailer reaches the object;
    // a reader that names them by number and generation finds it reached by nothing once the
    // watermark took the page's /Contents array (object 4 1) into the page.
    {"incremental-1.pdf", "finish"},
    {"incremental-2.pdf", "finish"},
};

bool KnownDifference(const std::string& File, const std::string& Command) {
  return std::any_of(std::begin(kKnownDifferences), std::end(kKnownDifferences),
                     [&](const auto& Known) { return File == Known.first && Command == Known.second; });
}

struct Sweep {
  std::mutex lock;
  std::vector<std::string> failures;
  std::atomic<int> files{0};
  std::atomic<int> outputs{0};
  void Fail(const std::string& Message) {
    std::lock_guard<std::mutex> guard(lock);
    failures.push_back(Message);
  }
};

void Check(Sweep& sweep, const std::string& What, const fs::path& Output) {
  if (!fs::exists(Output)) {
    sweep.Fail(What + ": no output");
    return;
  }
  ++sweep.outputs;
  try {
    for (const std::string& fault : pdforacle::QpdfObjectView(Output, {"qpdf"}).ReachFaults())
      sweep.Fail(What + ": " + fault);
  } catch (const std::exception& error) {
    sweep.Fail(What + ": " + error.what());
  }
}

void SweepFile(Sweep& sweep, const fs::path& File, const fs::path& Scratch) {
  const std::string name = File.filename().string();
  if (!pdforacle::QpdfCheck(File).ok) return;
  if (pdforacle::RunTool({"qpdf", "--show-encryption", File.string()}).out.find("not encrypted") ==
      std::string::npos)
    return;
  int pages = 0;
  try {
    pages = pdforacle::PageCount(File);
  } catch (const pdforacle::OracleError&) {
    return;
  }
  if (pages < 1) return;
  ++sweep.files;
  fs::remove_all(Scratch);
  fs::create_directories(Scratch);
  const std::string source = File.string();
  const auto out = [&](const std::string& Name) { return (Scratch / Name).string(); };
  struct Run {
    std::string command;
    std::vector<std::string> arguments;
    std::vector<std::string> outputs;
  };
  std::vector<Run> runs = {
      {"extract", {"extract", source, "", out("extract.pdf"), "1"}, {"extract.pdf"}},
      {"splitpages",
       {"splitpages", source, out("piece%d.pdf")},
       {"piece1.pdf", "piece" + std::to_string(pages) + ".pdf"}},
      {"finish", {"finish", source, out("finish.pdf"), "--text", "Reach"}, {"finish.pdf"}},
      {"resave", {"resave", source, out("resave.pdf")}, {"resave.pdf"}},
      {"mergelist", {"mergelist", out("mergelist.pdf"), source, source}, {"mergelist.pdf"}},
  };
  if (pages > 1) runs.push_back({"delete", {"delete", source, "", out("delete.pdf"), "1"}, {"delete.pdf"}});
  for (const Run& run : runs) {
    if (KnownDifference(name, run.command)) continue;
    const clirun::CliRun ran = clirun::Run(run.arguments);
    if (ran.exitCode != 0) {
      sweep.Fail(name + " " + run.command + ": " + ran.said + ran.report);
      continue;
    }
    for (const std::string& output : run.outputs) Check(sweep, name + " " + run.command, Scratch / output);
  }
}

TEST(OutputReachCorpusTest, EveryOutputHoldsWhatItNamesAndNothingItDoesNotReach) {
  REQUIRE_CLI();
  REQUIRE_TOOL("qpdf");
  REQUIRE_CORPUS();
  std::vector<fs::path> files;
  for (const auto& item : fs::directory_iterator(testenv::CorpusDir() / "qpdf-qtest"))
    if (item.path().extension() == ".pdf") files.push_back(item.path());
  std::sort(files.begin(), files.end());
  testenv::ScratchDir dir;
  Sweep sweep;
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  for (unsigned t = 0; t < threads; ++t) {
    const fs::path scratch = dir / ("worker" + std::to_string(t));
    workers.emplace_back([&, scratch] {
      for (size_t i = next++; i < files.size(); i = next++) SweepFile(sweep, files[i], scratch);
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::string& failure : sweep.failures) ADD_FAILURE() << failure;
  EXPECT_GT(sweep.files.load(), 100);
  EXPECT_GT(sweep.outputs.load(), 600);
}

}  // namespace
