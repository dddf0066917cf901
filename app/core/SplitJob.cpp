#include "app/core/SplitJob.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "app/core/DecryptedCopy.h"
#include "app/core/PageRemoval.h"
#include "app/core/RunFolder.h"
#include "app/core/StagingFolder.h"
#include "app/core/UnreadableFile.h"
#include "app/wrapper/TPDFLibrary.h"
#include "engine/base/WideText.h"
#include "engine/io/TZentaPDFStagedOutput.h"

namespace folivane {
namespace {

namespace fs = std::filesystem;
using zenta::WideFromFileName;
using zenta::WideFromUtf8;

class SplitRun {
 public:
  SplitRun(TPDFLibrary& Library, const SplitRequest& Request, const NamingContext& Naming,
           const FinishSettings& Finish, const JobHooks& Hooks, std::vector<std::string>* Outputs)
      : FLibrary(Library),
        FRequest(Request),
        FNaming(Naming),
        FFinish(Finish),
        FHooks(Hooks),
        FOutputs(Outputs) {}

  JobOutcome Run() {
    std::error_code error;
    if (!fs::is_regular_file(FRequest.source, error))
      return Fail("Error", UnreadableFileText(FRequest.source));
    // A protected source's outputs keep its protection and are finished with the password it was
    // opened with: no piece of it is ever written plain. Only when the settings protect the
    // outputs anew is it split through a plain copy, whose pieces the finishing then protects.
    const TFileProtection protection = TPDFLibrary::FileProtection(WideFromFileName(FRequest.source));
    FPlain = FRequest.source;
    if (protection == TFileProtection::Protected && !FFinish.values.enabledPassword) {
      FPassword = FRequest.password;
    } else if (protection != TFileProtection::Plain) {
      FFolder = std::make_unique<TRunFolder>();
      const DecryptResult plain =
          DecryptToFolder(FLibrary, FRequest.source, FRequest.password, FFolder->Path());
      if (plain.outcome != DecryptOutcome::Plain && plain.outcome != DecryptOutcome::Decrypted)
        return Fail("Error", DecryptProblemText(plain.outcome, FRequest.source));
      if (plain.outcome == DecryptOutcome::Decrypted) FPlain = plain.copy;
    }
    switch (FRequest.mode) {
      case SplitMode::Every:
        return Landed(Every());
      case SplitMode::Extract:
        return Landed(Extract());
      case SplitMode::Remove:
        return Remove();
    }
    return JobOutcome::Stopped;
  }

 private:
  bool Cancelled() const { return FHooks.cancelled && FHooks.cancelled(); }
  // Why writing Out (pages Ranges) from the source failed, by the engine's code: the source's
  // cause when the source could not be read, else what happened to the output.
  std::string SplitFailedText(const std::string& Out, const std::string& Ranges) const {
    switch (FLibrary.LastErrorCode()) {
      case EngineCode::zecInputNotLoaded:
      case EngineCode::zecWrongPassword:
      case EngineCode::zecInputDamaged:
        return UnreadableFileText(FRequest.source, FLibrary.LastErrorCode());
      case EngineCode::zecNoPagesListed:
        // Split every N pages asks only for pages the source had when they were counted.
        if (FRequest.mode == SplitMode::Every) {
          const size_t dash = Ranges.find('-');
          const bool one = dash != std::string::npos && Ranges.compare(0, dash, Ranges, dash + 1) == 0;
          return "\"" + FRequest.source + "\" changed while it was split: its " +
                 (one ? "page " + Ranges.substr(0, dash) + " is" : "pages " + Ranges + " are") + " gone.";
        }
        return "The pages asked for are not in \"" + FRequest.source + "\"; nothing was written.";
      case EngineCode::zecOutputNotReplaceable:
      case EngineCode::zecOutputNotWritten: {
        const std::string reason = FLibrary.LastErrorReason();
        return "The output \"" + Out + "\" cannot be written" + (reason.empty() ? "" : " (" + reason + ")") +
               ".";
      }
      default:
        return "split file \"" + FRequest.source + "\" failed, an internal exception occured!";
    }
  }
  // Text, and what became of the outputs written before the failure: none of them is saved.
  JobOutcome Fail(const std::string& Title, const std::string& Text) {
    const size_t before = FWritten.size();
    if (before == 0) {
      FHooks.message(Title, Text);
      return JobOutcome::Stopped;
    }
    const bool ended = Text.ends_with('.') || Text.ends_with('!');
    FHooks.message(Title, Text + (ended ? " " : ". ") +
                              (before == 1 ? "The file split before it was not saved."
                                           : "The " + std::to_string(before) +
                                                 " files split before it were not saved."));
    return JobOutcome::Stopped;
  }

  // The target's name, or a message when there is none to write to.
  bool Target(const std::string& Out) {
    if (Out.empty()) {
      Fail("Save file", "file path is invalid");
      return false;
    }
    // Where the first output lands is checked before anything is written; the engine checks
    // each output again before it writes it. A finished output's place is checked each time: the
    // save that writes it only lands with the others.
    const bool writable = !std::exchange(FTargetChecked, true) || !AsksNothing(FFinish);
    switch (CheckOutput(Out, {FRequest.source}, writable)) {
      case OutputCheck::NamesInput:
        Fail("Save file", "The output \"" + Out + "\" is the source file; nothing was written.");
        return false;
      case OutputCheck::CannotBeWritten:
        Fail("Save file", CannotBeWrittenText(Out));
        return false;
      case OutputCheck::Fine:
        return true;
    }
    return false;
  }

  // Finishes Staged into Out; the save writes it aside, complete, to land with the run's other
  // outputs.
  JobOutcome Complete(const std::string& Staged, const std::string& Out) {
    std::string problem = kCancelledText;
    if (!Cancelled()) {
      const auto collecting = FPlacement.Collect();
      problem = FinishOutputInto(FLibrary, Staged, Out, FFinish, FHooks.cancelled, FPassword);
    }
    return Written(Out, problem);
  }

  // The outcome for Out, written aside to land with the others unless finishing met Problem.
  JobOutcome Written(const std::string& Out, const std::string& Problem) {
    if (Problem == kCancelledText) return JobOutcome::Cancelled;
    if (!Problem.empty()) return Fail("Error", Problem);
    FWritten.push_back(Out);
    return JobOutcome::Done;
  }

  JobOutcome ExtractInto(const std::string& Out, const std::string& Ranges) {
    // With nothing asked of the finishing the extract writes the output as the finishing's save
    // would, straight to land (aside, then renamed): one write instead of two.
    if (AsksNothing(FFinish)) {
      const auto collecting = FPlacement.Collect();
      const int32_t result = FLibrary.ExtractFilePagesAsSaved(
          WideFromFileName(FPlain), WideFromUtf8(FPassword), WideFromFileName(Out), WideFromUtf8(Ranges));
      if (result != 1 || FLibrary.LastErrorCode() != 0) return Fail("Error", SplitFailedText(Out, Ranges));
      return Written(Out, {});
    }
    // The pages go first into a private folder beside Out, which goes with them on every road.
    std::optional<TStagingFolder> staging;
    try {
      staging.emplace(Out);
    } catch (const std::exception& error) {
      return Fail("Error", "The output \"" + Out + "\" cannot be written: " + error.what() + ".");
    }
    const int32_t result = FLibrary.ExtractFilePages(WideFromFileName(FPlain), WideFromUtf8(FPassword),
                                                     WideFromFileName(staging->File()), WideFromUtf8(Ranges));
    if (result != 1 || FLibrary.LastErrorCode() != 0) return Fail("Error", SplitFailedText(Out, Ranges));
    return Complete(staging->File(), Out);
  }

  // Counted by the walk the extracts take over, not by loading the source as a document, whose
  // page tree would hold every page object of the file at once.
  int SourcePages() {
    if (FRequest.pages > 0) return FRequest.pages;
    return FLibrary.FilePageCount(WideFromFileName(FPlain), WideFromUtf8(FPassword));
  }

  // The outputs land together once every one is written (TStagedOutputBatch, whose waits for the
  // disk overlap), or none does: a run that fails or is cancelled replaces no file.
  JobOutcome Landed(JobOutcome Outcome) {
    if (Outcome != JobOutcome::Done) {
      FPlacement.Discard();
      return Outcome;
    }
    const zenta::TStagedOutputBatch::TLanding landing = FPlacement.Land();
    if (landing.Failed.empty()) {
      if (FOutputs) FOutputs->insert(FOutputs->end(), FWritten.begin(), FWritten.end());
      return JobOutcome::Done;
    }
    FHooks.message("Error", LandingFailedText(landing));
    return JobOutcome::Stopped;
  }

  // What a landing that failed left: no output saved, or what could not be set back as it was.
  static std::string LandingFailedText(const zenta::TStagedOutputBatch::TLanding& Landing) {
    using zenta::FileNameFromWide;
    const std::string failed =
        "The output \"" + FileNameFromWide(Landing.Failed) + "\" cannot be written" +
        (Landing.SystemError != 0 ? " (" + std::generic_category().message(Landing.SystemError) + ")" : "");
    if (Landing.NotRestored.empty()) return failed + "; no file of the split was saved.";
    std::string left;
    for (const auto& [target, kept] : Landing.NotRestored)
      left += (left.empty() ? " " : "; ") +
              (kept.empty()
                   ? "\"" + FileNameFromWide(target) + "\" was new and holds a piece of the split"
                   : "\"" + FileNameFromWide(target) + "\" could not be set back, the file it held is \"" +
                         FileNameFromWide(kept) + "\"");
    return failed + ", and the files the split had put in place could not all be taken back:" + left +
           ". Every other file is as it was.";
  }

  JobOutcome Every() {
    const int count = SourcePages();
    if (count < 1) {
      if (FLibrary.LastErrorCode() == EngineCode::zecNoPagesListed)
        return Fail("Error", "\"" + FRequest.source + "\" has no pages; nothing was written.");
      return Fail("Error", UnreadableFileText(FRequest.source, FLibrary.LastErrorCode()));
    }
    const int n = std::max(1, FRequest.everyPages);
    for (int first = 1; first <= count;) {
      if (Cancelled()) return JobOutcome::Cancelled;
      if (FHooks.progress) FHooks.progress(static_cast<int>(static_cast<int64_t>(first - 1) * 100 / count));
      const int last = std::min(first + (n - 1), count);
      const std::string range = std::to_string(first) + "-" + std::to_string(last);
      const std::string out = SplitEveryOutputFileName(FNaming, FRequest.source, range);
      if (!Target(out)) return JobOutcome::Stopped;
      if (const JobOutcome outcome = ExtractInto(out, range); outcome != JobOutcome::Done) return outcome;
      first = last + 1;
    }
    return JobOutcome::Done;
  }

  JobOutcome Extract() {
    const std::string out = JoinOutputFileName(FNaming);
    if (!Target(out)) return JobOutcome::Stopped;
    return ExtractInto(out, RangeListText(FRequest.ranges));
  }

  JobOutcome Remove() {
    const std::string out = JoinOutputFileName(FNaming);
    if (!Target(out)) return JobOutcome::Stopped;
    if (const int32_t loaded = FLibrary.LoadDocumentFile(WideFromFileName(FPlain), WideFromUtf8(FPassword));
        loaded != 1)
      return Fail("Remove Page", UnreadableFileText(FRequest.source, loaded));
    const int32_t document = FLibrary.SelectedDocument();
    std::string problem = RemovalProblem(FRequest.source, FRequest.ranges, FLibrary.PageCount());
    for (const PageRange& range : FRequest.ranges) {
      if (!problem.empty()) break;
      const int count = range.to - range.from + 1;
      if (range.from > 0 && count > 0 && !FLibrary.DeletePages2(range.from, count)) {
        problem = "Remove page failed, an internal exception occured!";
        break;
      }
    }
    if (!problem.empty()) {
      FLibrary.RemoveDocument(document);
      return Fail("Remove Page", problem);
    }
    // The document is finished as it is and written once, aside and then renamed over out.
    std::string finishing =
        Cancelled() ? kCancelledText : FinishSelectedDocument(FLibrary, out, FFinish, FHooks.cancelled);
    if (finishing.empty()) problem = SaveSelectedDocument(FLibrary, out);
    FLibrary.RemoveDocument(document);
    if (!problem.empty()) return Fail("Remove Page", problem);
    if (finishing == kCancelledText) return JobOutcome::Cancelled;
    if (!finishing.empty()) return Fail("Error", finishing);
    if (FOutputs) FOutputs->push_back(out);
    return JobOutcome::Done;
  }

  TPDFLibrary& FLibrary;
  const SplitRequest& FRequest;
  const NamingContext& FNaming;
  const FinishSettings& FFinish;
  const JobHooks& FHooks;
  std::vector<std::string>* FOutputs;
  std::unique_ptr<TRunFolder> FFolder;
  zenta::TStagedOutputBatch FPlacement;
  std::vector<std::string> FWritten;  // the outputs written aside, waiting to land in FPlacement
  bool FTargetChecked = false;        // the first output's place was checked
  std::string FPlain;                 // the file the pieces come from: the source, or its plain copy
  std::string FPassword;              // what FPlain opens with
};

}  // namespace

std::string RangeListText(const std::vector<PageRange>& Ranges) {
  std::string text;
  for (const PageRange& range : Ranges) {
    if (!text.empty()) text += ",";
    text += std::to_string(range.from);
    if (range.from != range.to) text += "-" + std::to_string(range.to);
  }
  return text;
}

JobOutcome RunSplitJob(TPDFLibrary& Library, const SplitRequest& Request, const NamingContext& Naming,
                       const FinishSettings& Finish, const JobHooks& Hooks,
                       std::vector<std::string>* Outputs) {
  SplitRun run(Library, Request, Naming, Finish, Hooks, Outputs);
  try {
    return run.Run();
  } catch (const std::exception& error) {
    Hooks.message("Error", std::string("The split ended: ") + error.what());
    return JobOutcome::Stopped;
  }
}

}  // namespace folivane
