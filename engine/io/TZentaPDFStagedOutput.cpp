#include "engine/io/TZentaPDFStagedOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/base/EngineExceptions.h"
#include "engine/base/FileNameRoutines.h"
#include "engine/base/RandomTag.h"
#include "engine/io/TFileShareRegistry.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"

namespace zenta {
namespace {

// A name is drawn again when it is taken; a folder that refuses new files fails every attempt.
constexpr int kNameAttempts = 8;

// Makes a renamed entry of Folder durable. Some file systems cannot sync a folder; the rename
// has happened by then, so this is done as well as the system allows.
void SyncFolder(const WideString& Folder) {
  const int handle = ::open(PathFromWide(Folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return;
  while (::fsync(handle) != 0 && errno == EINTR) {
  }
  ::close(handle);
}

}  // namespace

TZentaPDFStagedOutput::TTargetInfo TZentaPDFStagedOutput::LookAtTarget(const WideString& FileName) {
  TTargetInfo target;
  if (FileName.empty() || FileName.find(u'\0') != WideString::npos) return target;
  const std::filesystem::path output = PathFromWide(FileName);
  struct stat info {};
  bool found = ::lstat(output.c_str(), &info) == 0;
  if (found && S_ISLNK(info.st_mode)) {
    std::error_code error;
    const std::filesystem::path linked = std::filesystem::canonical(output, error);
    target.Name = error ? GetFullPathW(FileName) : WideFromPath(linked);
    found = ::stat(PathFromWide(target.Name).c_str(), &info) == 0;
  } else {
    target.Name = GetFullPathW(FileName);
  }
  target.Replaces = found && !S_ISDIR(info.st_mode);
  target.Regular = found && S_ISREG(info.st_mode);
  target.Mode = info.st_mode & 07777;
  return target;
}

WideString OutputTargetName(const WideString& OutputFileName) {
  return TZentaPDFStagedOutput::LookAtTarget(OutputFileName).Name;
}

TZentaPDFStagedOutput::TZentaPDFStagedOutput(const WideString& TargetFileName, bool SyncToDisk)
    : TZentaPDFStagedOutput(LookAtTarget(TargetFileName), SyncToDisk) {}

TZentaPDFStagedOutput::TZentaPDFStagedOutput(const WideString& TargetFileName, TSyncWhenReplacing)
    : TZentaPDFStagedOutput(LookAtTarget(TargetFileName), std::nullopt) {}

TZentaPDFStagedOutput::TZentaPDFStagedOutput(const TTargetInfo& Target, std::optional<bool> SyncToDisk)
    : FTargetName(Target.Name), FSyncToDisk(SyncToDisk.value_or(Target.Replaces)) {
  if (FTargetName.empty()) throw EFCreateError("Error");
  const WideString folder = ExtractFilePathW(FTargetName);
  for (int attempt = 0; attempt < kNameAttempts && !FStream; ++attempt) {
    const WideString name = folder + WideFromUtf8(".ZentaPDFOut" + NewRandomTag() + NewRandomTag() + ".tmp");
    try {
      FStream = CreateNewWideFileStream(name);
      FTemporaryName = name;
    } catch (const EFCreateError&) {
    }
  }
  if (!FStream) throw EFCreateError("Error");
  if (Target.Regular) ::fchmod(FStream->Handle(), static_cast<mode_t>(Target.Mode));
}

TZentaPDFStagedOutput::~TZentaPDFStagedOutput() { Discard(); }

TStream& TZentaPDFStagedOutput::Stream() {
  if (!FStream) throw EWriteError("Stream write error");
  return *FStream;
}

void TZentaPDFStagedOutput::Commit() {
  if (!FStream) throw EWriteError("Stream write error");
  // Where the journal orders the rename after the records of the data written out, waiting for
  // the data's writes is enough: a crash leaves the old file or the new one, never a renamed
  // file without its data. Elsewhere the file's data and records are committed first, and the
  // folder after the rename.
  bool syncFolder = false;
  TStagedOutputBatch* batch = FSyncToDisk ? TStagedOutputBatch::Collecting() : nullptr;
  if (batch != nullptr && FStream->RenameOrderedAfterData()) {
    FStream->StartWritingOutData();
    batch->Add({std::move(FStream), FTemporaryName, FTargetName});
    FTemporaryName.clear();  // the batch's now
    FCommitted = true;
    return;
  }
  if (FSyncToDisk && FStream->RenameOrderedAfterData()) {
    FStream->WriteOutData();
  } else if (FSyncToDisk) {
    FStream->FlushToDisk();
    syncFolder = true;
  }
  FStream.reset();
  if (!TFileShareRegistry::Instance().RenameUnlessOpen(PathFromWide(FTemporaryName),
                                                       PathFromWide(FTargetName))) {
    Discard();
    throw EFCreateError("Error");
  }
  FCommitted = true;
  if (syncFolder) SyncFolder(ExtractFilePathW(FTargetName));
}

void TZentaPDFStagedOutput::Discard() noexcept {
  FStream.reset();
  if (!FCommitted && !FTemporaryName.empty()) {
    DeleteWideFile(FTemporaryName);
    FTemporaryName.clear();
  }
}

namespace {
thread_local TStagedOutputBatch* tCollectingBatch = nullptr;
}  // namespace

TStagedOutputBatch::TStagedOutputBatch() = default;

TStagedOutputBatch::~TStagedOutputBatch() { PlacePending(); }

TStagedOutputBatch::TCollecting::TCollecting(TStagedOutputBatch& Batch) : FPrevious(tCollectingBatch) {
  tCollectingBatch = &Batch;
}

TStagedOutputBatch::TCollecting::~TCollecting() { tCollectingBatch = FPrevious; }

TStagedOutputBatch::TCollecting TStagedOutputBatch::Collect() { return TCollecting(*this); }

TStagedOutputBatch* TStagedOutputBatch::Collecting() { return tCollectingBatch; }

void TStagedOutputBatch::Add(TPending Pending) {
  FPending.push_back(std::move(Pending));
  if (FPending.size() >= kGroupSize) PlacePending();
}

void TStagedOutputBatch::PlacePending() noexcept {
  for (TPending& pending : FPending) {
    bool placed = false;
    try {
      pending.Stream->WriteOutData();
      pending.Stream.reset();
      placed = TFileShareRegistry::Instance().RenameUnlessOpen(PathFromWide(pending.TemporaryName),
                                                               PathFromWide(pending.TargetName));
    } catch (const std::exception&) {
    }
    if (!placed) {
      pending.Stream.reset();
      DeleteWideFile(pending.TemporaryName);
      try {
        FFailed.push_back(pending.TargetName);
      } catch (const std::exception&) {
      }
    }
  }
  FPending.clear();
}

std::vector<WideString> TStagedOutputBatch::Finish() {
  PlacePending();
  return std::exchange(FFailed, {});
}

}  // namespace zenta
