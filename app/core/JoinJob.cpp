#include "app/core/JoinJob.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/core/DecryptedCopy.h"
#include "app/core/RunFolder.h"
#include "app/core/UnreadableFile.h"
#include "app/wrapper/TPDFLibrary.h"
#include "engine/base/RandomTag.h"
#include "engine/base/WideText.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;
using zenta::WideFromUtf8;

constexpr const char* kListName = "listname";
constexpr const char* kMerging = "Merging";

void RemoveQuietly(const std::string& File) {
  std::error_code error;
  fs::remove(File, error);
}

}  // namespace

std::string StagedOutputName(const std::string& Target) {
  const fs::path target(Target);
  return (target.parent_path() / (".Folivane" + zenta::NewRandomTag() + ".pdf")).string();
}

bool SameFile(const std::string& Output, const std::string& Input) {
  // Two existing files are one file exactly when they are one inode, and an output that does not
  // exist yet is not an existing input; the names are compared only when a file cannot be looked
  // at (one look at each, as a split asks this for every piece, most of them new).
  struct stat output {};
  struct stat input {};
  const bool outputThere = ::stat(Output.c_str(), &output) == 0;
  const bool outputMissing = !outputThere && errno == ENOENT;
  const bool inputThere = ::stat(Input.c_str(), &input) == 0;
  if (outputThere && inputThere) return output.st_dev == input.st_dev && output.st_ino == input.st_ino;
  if (outputMissing && inputThere) return false;
  std::error_code error;
  return fs::weakly_canonical(Output, error) == fs::weakly_canonical(Input, error);
}

JobOutcome RunJoinJob(TPDFLibrary& Library, const std::vector<JoinRow>& Rows, const NamingContext& Naming,
                      const FinishSettings& Finish, const JobHooks& Hooks, std::string* Output) {
  const auto cancelled = [&] { return Hooks.cancelled && Hooks.cancelled(); };
  const std::string out = JoinOutputFileName(Naming);
  if (out.empty() || Rows.empty()) return JobOutcome::Stopped;
  for (const JoinRow& row : Rows)
    if (SameFile(out, row.path)) {
      Hooks.message(kMerging, "The output \"" + out + "\" is one of the files to join; nothing was written.");
      return JobOutcome::Stopped;
    }

  std::unique_ptr<TRunFolder> decrypted;  // made for the first protected input
  Library.ClearFilelist(WideFromUtf8(kListName));
  for (const JoinRow& row : Rows) {
    if (cancelled()) return JobOutcome::Cancelled;
    std::error_code error;
    if (!fs::is_regular_file(row.path, error)) {
      Hooks.message(kMerging, UnreadableFileText(row.path));
      return JobOutcome::Stopped;
    }
    if (!decrypted) decrypted = std::make_unique<TRunFolder>();
    const DecryptResult copy = DecryptToFolder(Library, row.path, row.password, decrypted->Path());
    std::string input = row.path;
    if (copy.outcome == DecryptOutcome::Decrypted)
      input = copy.copy;
    else if (copy.outcome != DecryptOutcome::Plain) {
      Hooks.message(kMerging, DecryptProblemText(copy.outcome, row.path));
      return JobOutcome::Stopped;
    }
    Library.AddToFilelist(WideFromUtf8(kListName), WideFromUtf8(input));
  }

  const std::string staged = StagedOutputName(out);
  if (Hooks.progress) Library.SetOnProgress([&Hooks](int32_t Percent) { Hooks.progress(Percent); });
  const int32_t merged = Library.MergeFileList(WideFromUtf8(kListName), WideFromUtf8(staged));
  Library.SetOnProgress({});
  Library.ClearFilelist(WideFromUtf8(kListName));
  if (merged != static_cast<int32_t>(Rows.size())) {
    RemoveQuietly(staged);
    Hooks.message(kMerging, "Merging files failed!");
    return JobOutcome::Stopped;
  }
  if (cancelled()) {
    RemoveQuietly(staged);
    return JobOutcome::Cancelled;
  }
  const std::string problem = FinishOutputFile(Library, staged, Finish, Hooks.cancelled);
  if (!problem.empty()) {
    RemoveQuietly(staged);
    if (problem == kCancelledText) return JobOutcome::Cancelled;
    Hooks.message(kMerging, problem);
    return JobOutcome::Stopped;
  }
  std::error_code error;
  fs::rename(staged, out, error);
  if (error) {
    RemoveQuietly(staged);
    Hooks.message(kMerging, "The output \"" + out + "\" cannot be written.");
    return JobOutcome::Stopped;
  }
  if (Output) *Output = out;
  return JobOutcome::Done;
}

}  // namespace folivane
