#pragma once
// Shared test helpers: where fixtures live, scratch folders, and the external PDF tools
// (qpdf, poppler-utils, mupdf-tools, ghostscript) used as oracles.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testenv {

// True when running under CI (CI=true): a missing oracle or corpus is then a failure, not a skip.
bool UnderCI();

std::filesystem::path FixtureDir();
std::filesystem::path CorpusDir();
// The inputs the fuzz targets stopped on, beside the project as the fuzz replays find them.
std::filesystem::path FindingsDir();

// A fresh folder under the system temporary folder, removed with everything in it on destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct CommandResult {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

// Runs argv without a shell; output is captured. exitCode is the program's status, or -1 when
// it could not be started.
CommandResult RunCommand(const std::vector<std::string>& argv);

// True when the named program is on PATH.
bool HaveTool(const std::string& program);

std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& bytes);
// Every name under folder, relative to it, with its bytes (a folder as "(folder)"): two views
// compare equal when nothing was added, removed or changed.
std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder);

}  // namespace testenv

// Skips the current test when the tool is missing, or fails it under CI. Use at the top of a test.
#define REQUIRE_TOOL(program)                                                   \
  do {                                                                          \
    if (!::testenv::HaveTool(program)) {                                        \
      if (::testenv::UnderCI()) FAIL() << "required tool missing: " << program; \
      GTEST_SKIP() << "tool not installed: " << program;                        \
    }                                                                           \
  } while (0)

// The same for a folder of the shared folder beside the project: the real-world corpus, the fuzz
// findings.
#define REQUIRE_SHARED_FOLDER(Dir, What)                              \
  do {                                                                \
    if (!std::filesystem::is_directory(Dir)) {                        \
      if (::testenv::UnderCI()) FAIL() << What " missing: " << (Dir); \
      GTEST_SKIP() << What " not present: " << (Dir);                 \
    }                                                                 \
  } while (0)
#define REQUIRE_CORPUS() REQUIRE_SHARED_FOLDER(::testenv::CorpusDir(), "corpus")
#define REQUIRE_FINDINGS() REQUIRE_SHARED_FOLDER(::testenv::FindingsDir(), "fuzz findings")
