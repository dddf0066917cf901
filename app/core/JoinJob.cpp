#include "app/core/JoinJob.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "app/core/DecryptedCopy.h"
#include "app/core/RunFolder.h"
#include "app/core/StagingFolder.h"
#include "app/core/UnreadableFile.h"
#include "app/wrapper/TPDFLibrary.h"
#include "engine/base/WideText.h"
#include "engine/io/OutputPathChecks.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;
using zenta::WideFromFileName;
using zenta::WideFromUtf8;

constexpr const char* kListName = "listname";
constexpr const char* kMerging = "Merging";

}  // namespace

OutputCheck CheckOutput(const std::string& Output, const std::vector<std::string>& Inputs, bool Writable) {
  std::vector<zenta::WideString> inputs;
  for (const std::string& input : Inputs) inputs.push_back(WideFromFileName(input));
  const zenta::WideString output = WideFromFileName(Output);
  if (zenta::OutputNamesInput(output, inputs)) return OutputCheck::NamesInput;
  if (Writable && !zenta::OutputCanBeWritten(output)) return OutputCheck::CannotBeWritten;
  return OutputCheck::Fine;
}

std::string CannotBeWrittenText(const std::string& Output) {
  return "The output \"" + Output + "\" cannot be written.";
}

JobOutcome RunJoinJob(TPDFLibrary& Library, const std::vector<JoinRow>& Rows, const NamingContext& Naming,
                      const FinishSettings& Finish, const JobHooks& Hooks, std::string* Output) {
  const auto cancelled = [&] { return Hooks.cancelled && Hooks.cancelled(); };
  const std::string out = JoinOutputFileName(Naming);
  if (out.empty() || Rows.empty()) return JobOutcome::Stopped;
  std::vector<std::string> paths;
  for (const JoinRow& row : Rows) paths.push_back(row.path);
  switch (CheckOutput(out, paths)) {
    case OutputCheck::NamesInput:
      Hooks.message(kMerging, "The output \"" + out + "\" is one of the files to join; nothing was written.");
      return JobOutcome::Stopped;
    case OutputCheck::CannotBeWritten:
      Hooks.message(kMerging, CannotBeWrittenText(out));
      return JobOutcome::Stopped;
    case OutputCheck::Fine:
      break;
  }

  std::unique_ptr<TRunFolder> decrypted;  // made for the first protected input
  std::vector<std::string> inputs;
  const zenta::WideString list = WideFromUtf8(kListName);
  Library.ClearFilelist(list);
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
    inputs.push_back(input);
    Library.AddToFilelist(list, WideFromFileName(input));
  }
  if (cancelled()) return JobOutcome::Cancelled;

  // Every road ends in one write of out, aside and then renamed over it (through a link to where
  // it leads, with the mode of the file it replaces), so a failure leaves out as it was.
  const auto merge = [&](const std::string& Into, bool AsSaved) {
    if (Hooks.progress) Library.SetOnProgress([&Hooks](int32_t Percent) { Hooks.progress(Percent); });
    const zenta::WideString into = WideFromFileName(Into);
    const int32_t merged =
        AsSaved ? Library.MergeFileListAsSaved(list, into) : Library.MergeFileList(list, into);
    Library.SetOnProgress({});
    Library.ClearFilelist(list);
    if (merged == static_cast<int32_t>(Rows.size())) return true;
    // A failure the system gave a reason for (a full disk) says it.
    const std::string reason = Library.LastErrorReason();
    Hooks.message(kMerging, "Merging files failed!" + (reason.empty() ? "" : " " + reason + "."));
    return false;
  };
  // With nothing asked of the finishing, the join writes what the finishing's save would.
  if (AsksNothing(Finish)) {
    if (!merge(out, true)) return JobOutcome::Stopped;
    if (Output) *Output = out;
    return JobOutcome::Done;
  }
  // Otherwise the finishing saves the joined file into out; one file needs no join and is
  // finished from where it is. The joined file waits in a private folder beside out, which goes
  // with it on every road out of here.
  std::string joined = inputs.front();
  std::optional<TStagingFolder> staging;
  if (inputs.size() > 1) {
    try {
      staging.emplace(out);
    } catch (const std::exception& error) {
      Library.ClearFilelist(list);
      Hooks.message(kMerging, "The output \"" + out + "\" cannot be written: " + error.what() + ".");
      return JobOutcome::Stopped;
    }
    joined = staging->File();
    if (!merge(joined, false)) return JobOutcome::Stopped;
  } else {
    Library.ClearFilelist(list);
  }
  const std::string problem =
      cancelled() ? kCancelledText : FinishOutputInto(Library, joined, out, Finish, Hooks.cancelled);
  if (problem == kCancelledText) return JobOutcome::Cancelled;
  if (!problem.empty()) {
    Hooks.message(kMerging, problem);
    return JobOutcome::Stopped;
  }
  if (Output) *Output = out;
  return JobOutcome::Done;
}

}  // namespace folivane
