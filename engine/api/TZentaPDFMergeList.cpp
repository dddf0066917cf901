// The join of a whole file list. Joining pairwise, each step reading the result of the step before
// from a temporary file, reads and writes the growing result again for every file; this join
// makes one pass over the list instead (TDizazPDFListJoin) and writes the same objects under the
// same numbers, with the same results: the number of files joined, and when an input fails, the
// number joined before it and no output. Written as saved, the first file's information and
// catalog are stamped before anything is written (OutputSaveStamp), as a load and save of the
// output would stamp them.
#include <memory>

#include "engine/api/EngineFailureCode.h"
#include "engine/api/InputFile.h"
#include "engine/api/OutputSaveStamp.h"
#include "engine/api/TZentaPDF.h"
#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFListJoin.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/document/SaveStamp.h"
#include "engine/document/TPDFDocument.h"
#include "engine/io/OutputPathChecks.h"
#include "engine/io/TZentaPDFStagedOutput.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"

namespace zenta {
namespace {

constexpr const char* kOutputVersion = "1.4";

// One input of the join with its reader and views, in the order the join makes them.
struct TJoinInput {
  explicit TJoinInput(const WideString& FileName)
      : Stream(OpenInputFile(FileName)), Reader(*Stream), View(Reader), Info(Reader, "", false) {}
  bool Encrypted() { return Info.SecurityInfo(0) != "0"; }
  bool Damaged() const { return Reader.ErrorCode() != TDizazPDFErrorCode::ecNone; }

  std::unique_ptr<TZentaPDFWideFileStream> Stream;
  TDizazPDFReader Reader;
  TDizazPDFDocument View;
  TDizazPDFInfo Info;
};

// The result when file Index (counted from 1) fails: the files joined before it; a join that
// fails in its first step has joined none.
int32_t JoinedBefore(size_t Index) { return Index >= 3 ? static_cast<int32_t>(Index - 1) : 0; }

}  // namespace

int32_t TZentaPDF::MergeFileList(const WideString& ListName, const WideString& OutputFileName) {
  return MergeList(ListName, OutputFileName, false);
}

int32_t TZentaPDF::MergeFileListAsSaved(const WideString& ListName, const WideString& OutputFileName) {
  return MergeList(ListName, OutputFileName, true);
}

int32_t TZentaPDF::MergeList(const WideString& ListName, const WideString& OutputFileName, bool AsSaved) {
  FLastErrorCode = zecNone;
  if (TestTempPath() != 1) return 0;
  std::vector<WideString> files;
  if (!FileListNames(ListName, files) || files.empty()) return 0;
  if (!OutputMayBeWritten(OutputFileName, files)) {
    FLastErrorCode = zecOutputNotReplaceable;
    return 0;
  }
  if (files.size() == 1) {
    if (OpenInput(files[0]) == nullptr) return 0;
    if (!(AsSaved ? SavedCopy(files[0], OutputFileName) : CopyFileNoting(files[0], OutputFileName))) return 0;
    ResetProgress();
    ReportProgress(100);
    return 1;
  }

  int32_t result = 0;
  try {
    result = JoinFileList(files, OutputFileName, AsSaved);
  } catch (...) {
    // The output could not be made, finished or put in place: nothing is written, and no file
    // counts as joined.
    FLastErrorCode.SetFromCurrentFailure(zecOutputNotWritten);
    result = 0;
  }
  ResetProgress();
  ReportProgress(100);
  return result;
}

bool TZentaPDF::SavedCopy(const WideString& Source, const WideString& Target) {
  try {
    TPDFDocument document;
    switch (document.LoadFromFile(Source, WideString())) {
      case TVRXLoadResult::lrOkay:
        break;
      case TVRXLoadResult::lrWrongPassword:
        FLastErrorCode = zecInputEncrypted;
        return false;
      default:
        FLastErrorCode = zecInputDamaged;
        return false;
    }
    document.SetInfo(kModDateInfoKey, SaveModDate());
    if (document.SaveToFile(Target)) return true;
    FLastErrorCode = zecOutputNotWritten;
  } catch (...) {
    FLastErrorCode.SetFromCurrentFailure(zecInputDamaged);
  }
  return false;
}

int32_t TZentaPDF::JoinFileList(const std::vector<WideString>& Files, const WideString& OutputFileName,
                                bool AsSaved) {
  const auto pieces = static_cast<int32_t>(Files.size() - 1);
  SetProgressPiece(1, pieces);
  std::unique_ptr<TJoinInput> first;
  try {
    first = std::make_unique<TJoinInput>(Files[0]);
  } catch (...) {
    FLastErrorCode.SetFromCurrentFailure(zecInputNotLoaded);
    return 0;
  }
  TZentaPDFStagedOutput output(OutputFileName, TSyncWhenReplacing{});
  TDizazPDFWriter writer(output.Stream());
  writer.New(kOutputVersion);
  TDizazPDFListJoin join(first->View, writer);
  auto progress = [this](int32_t Step) { ReportProgress(Step); };

  for (size_t index = 2; index <= Files.size(); ++index) {
    SetProgressPiece(static_cast<int32_t>(index - 1), pieces);
    std::unique_ptr<TJoinInput> next;
    try {
      next = std::make_unique<TJoinInput>(Files[index - 1]);
    } catch (...) {
      FLastErrorCode.SetFromCurrentFailure(zecInputNotLoaded);
      return JoinedBefore(index);
    }
    const bool firstStep = index == 2;
    if ((firstStep && first->Encrypted()) || next->Encrypted()) {
      FLastErrorCode = zecInputEncrypted;
      return JoinedBefore(index);
    }
    if ((firstStep && first->Damaged()) || next->Damaged()) {
      FLastErrorCode = zecInputDamaged;
      return JoinedBefore(index);
    }
    try {
      if (firstStep) first->Reader.FixTrailer();
      next->Reader.FixTrailer();
      // Before the join counts the first file's numbers: what the stamp makes takes the next ones.
      if (firstStep && AsSaved) {
        first->Info.GetBasic();
        StampAsSaved(first->View, first->Info.GetMetadata(), FStampedPacket);
      }
      if ((firstStep && !join.Start()) || !join.Append(next->View)) {
        FLastErrorCode = zecInputDamaged;
        return JoinedBefore(index);
      }
      if (firstStep) {
        SetSubProgress(0.75, 0);
        join.WriteFirst(progress);
        SetSubProgress(0.25, 75);
      } else {
        SetSubProgress(1.0, 0);
      }
      join.WriteAppended(next->View, progress);
    } catch (...) {
      // Reading this file or writing failed: the step that joins it fails.
      FLastErrorCode.SetFromCurrentFailure(zecOutputNotWritten);
      return JoinedBefore(index);
    }
  }
  join.Finish(first->Reader.TrailerDict());
  output.Commit();
  return static_cast<int32_t>(Files.size());
}

}  // namespace zenta
