// The real-world corpus through the finishing road of the API: every file LoadFromStream takes gets
// a text watermark on each page and AES-128 (a protected one keeps its own protection), is saved,
// and passes qpdf --check with the page count qpdf reads in the source. Protected files open with
// the password their name gives and are refused (404) without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "engine/io/TStringViewStream.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

// Files whose fault lies below the road, each named with it, so that the sweep keeps watch over the
// rest: when one of these is mended, its entry goes.
const std::pair<const char*, const char*> kKnownBelowTheRoad[] = {
    {"bad29.pdf", "the saved trailer keeps a name holding a NUL byte, which qpdf cannot read back"},
    {"pound-in-name.pdf", "the saved trailer keeps a name holding a NUL byte, which qpdf cannot read back"},
    {"invalid-id-xref.pdf", "the saved trailer keeps the file's invalid /ID"},
};

bool KnownBelowTheRoad(const fs::path& file) {
  for (const auto& [name, why] : kKnownBelowTheRoad) {
    if (file.filename().string() == name) return true;
  }
  return false;
}

struct FileRun {
  fs::path file;
  std::string problem;  // empty when all is well
  bool finished = false;
};

// The user password a corpus file's name gives ("...,U=view,..."); empty when it gives none.
std::string UserPassword(const std::string& name) {
  const size_t at = name.find("U=");
  if (at == std::string::npos || (at > 0 && name[at - 1] != ',' && name[at - 1] != '-')) return {};
  const size_t end = name.find_first_of(",", at);
  std::string password = name.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
  if (end == std::string::npos && password.size() >= 4 && password.ends_with(".pdf"))
    password.resize(password.size() - 4);
  return password;
}

int QpdfPages(const fs::path& file, const std::string& password) {
  const pdforacle::ToolRun run =
      pdforacle::RunTool({"qpdf", "--password=" + password, "--show-npages", file.string()});
  return run.exitCode == 0 ? std::stoi(run.out) : -1;
}

void FinishOne(FileRun& run, const fs::path& scratch) {
  try {
    const std::string bytes = testenv::ReadFile(run.file);
    const std::string password = UserPassword(run.file.filename().string());
    TZentaPDF pdf;
    if (!password.empty()) {
      TStringViewStream refused(bytes);
      if (pdf.LoadFromStream(refused, u"") != 0 || pdf.LastErrorCode() != 404) {
        run.problem = "opened without its password (code " + std::to_string(pdf.LastErrorCode()) + ")";
        return;
      }
    }
    TStringViewStream stream(bytes);
    if (pdf.LoadFromStream(stream, WideFromUtf8(password)) != 1) {
      if (!password.empty())
        run.problem = "refused its own password, code " + std::to_string(pdf.LastErrorCode());
      return;
    }
    for (int32_t page = 1; page <= pdf.PageCount(); ++page) {
      if (pdf.SelectPage(page) != 1 || pdf.SetTransparency(50) != 1 ||
          pdf.DrawRotatedText(1, 1, 30, u"CONFIDENTIAL") != 1) {
        run.problem = "drawing on page " + std::to_string(page) + " failed";
        return;
      }
    }
    const bool protectedInput = pdf.EncryptionStatus() != 0;
    if (!protectedInput &&
        pdf.Encrypt(u"owner", u"user", 2, TZentaPDF::EncodePermissions(1, 1, 1, 1, 1, 1, 1, 1)) != 1) {
      run.problem = "encryption refused, code " + std::to_string(pdf.LastErrorCode());
      return;
    }
    const fs::path out = scratch / (run.file.stem().string() + ".out.pdf");
    if (pdf.SaveToFile(WideFromPath(out)) != 1) {
      run.problem = "not saved";
      return;
    }
    run.finished = true;
    const std::string outPassword = protectedInput ? password : "user";
    // Damage of the source's own streams travels with them; only a source qpdf finds sound must
    // give a sound output.
    const pdforacle::ToolRun sourceCheck =
        pdforacle::RunTool({"qpdf", "--password=" + password, "--check", run.file.string()});
    const int sourcePages = QpdfPages(run.file, password);
    const int outPages = QpdfPages(out, outPassword);
    if (outPages < 0) {
      run.problem = "qpdf cannot read the output";
    } else if (sourceCheck.exitCode != 2) {
      const pdforacle::ToolRun check =
          pdforacle::RunTool({"qpdf", "--password=" + outPassword, "--check", out.string()});
      if (check.exitCode == 2)
        run.problem = "qpdf --check: " + check.out.substr(check.out.find("WARNING")) + check.err;
      if (sourcePages > 0 && outPages != sourcePages)
        run.problem += "pages " + std::to_string(outPages) + " for " + std::to_string(sourcePages);
    }
    fs::remove(out);
  } catch (const std::exception& error) {
    run.problem = std::string("exception: ") + error.what();
  }
}

TEST(FinishCorpusTest, EveryFileTheApiLoadsIsFinishedAndReadBackByQpdf) {
  REQUIRE_CORPUS();
  REQUIRE_TOOL("qpdf");
  std::vector<FileRun> runs;
  for (const auto& entry : fs::recursive_directory_iterator(testenv::CorpusDir() / "qpdf-qtest"))
    if (entry.is_regular_file() && entry.path().extension() == ".pdf" && !KnownBelowTheRoad(entry.path()))
      runs.emplace_back().file = entry.path();
  ASSERT_FALSE(runs.empty());
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.file < b.file; });
  testenv::ScratchDir scratch;
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (size_t i = next++; i < runs.size(); i = next++) FinishOne(runs[i], scratch.Path());
    });
  for (auto& worker : workers) worker.join();
  int finished = 0;
  for (const FileRun& run : runs) {
    finished += run.finished ? 1 : 0;
    EXPECT_TRUE(run.problem.empty()) << run.file.filename() << ": " << run.problem;
  }
  // Most of the corpus is ordinary files: a road that finished only a few would be broken.
  EXPECT_GT(finished, static_cast<int>(runs.size()) / 2);
}

TEST(FinishCorpusTest, PasswordsOfCorpusNames) {
  struct Case {
    std::string name, password;
  };
  const Case cases[] = {
      {"enc-R2,V1,U=view,O=master.pdf", "view"},
      {"enc-R2,V1,O=master.pdf", ""},
      {"enc-R4,V4,U=view,O=master,R=4.pdf", "view"},
      {"enc-XI-attachments-base,U=view.pdf", "view"},
      {"plain.pdf", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(UserPassword(c.name), c.password) << c.name;
}

}  // namespace
}  // namespace zenta
