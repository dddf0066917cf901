#include "engine/io/TZentaPDFStagedOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
    : FTargetName(Target.Name),
      FMode(Target.Regular ? static_cast<mode_t>(Target.Mode) : NewFileMode()),
      FSyncToDisk(SyncToDisk.value_or(Target.Replaces)) {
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
}

TZentaPDFStagedOutput::~TZentaPDFStagedOutput() { Discard(); }

TStream& TZentaPDFStagedOutput::Stream() {
  if (!FStream) throw EWriteError("Stream write error");
  return *FStream;
}

void TZentaPDFStagedOutput::Commit() {
  if (!FStream) throw EWriteError("Stream write error");
  // Complete: it may now be read as the target would be. A file whose mode cannot be set stays
  // private.
  ::fchmod(FStream->Handle(), FMode);
  // Where the journal orders the rename after the records of the data written out, waiting for
  // the data's writes is enough: a crash leaves the old file or the new one, never a renamed
  // file without its data. Elsewhere the file's data and records are committed first, and the
  // folder after the rename.
  const bool ordered = FSyncToDisk && FStream->RenameOrderedAfterData();
  if (TStagedOutputBatch* batch = TStagedOutputBatch::Collecting()) {
    TStagedOutputBatch::TPending pending{nullptr, PathFromWide(FTemporaryName), PathFromWide(FTargetName),
                                         FSyncToDisk && !ordered};
    if (ordered)
      FStream->StartWritingOutData();
    else if (FSyncToDisk)
      FStream->FlushToDisk();
    if (ordered) pending.Stream = std::move(FStream);
    FStream.reset();
    batch->Add(std::move(pending));
    FTemporaryName.clear();  // the batch's now
    FCommitted = true;
    return;
  }
  if (ordered)
    FStream->WriteOutData();
  else if (FSyncToDisk)
    FStream->FlushToDisk();
  FStream.reset();
  if (!TFileShareRegistry::Instance().RenameUnlessOpen(PathFromWide(FTemporaryName),
                                                       PathFromWide(FTargetName))) {
    Discard();
    throw EFCreateError("Error");
  }
  FCommitted = true;
  if (FSyncToDisk && !ordered) SyncFolder(ExtractFilePathW(FTargetName));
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

TStagedOutputBatch::~TStagedOutputBatch() { Discard(); }

TStagedOutputBatch::TCollecting::TCollecting(TStagedOutputBatch& Batch) : FPrevious(tCollectingBatch) {
  tCollectingBatch = &Batch;
}

TStagedOutputBatch::TCollecting::~TCollecting() { tCollectingBatch = FPrevious; }

TStagedOutputBatch::TCollecting TStagedOutputBatch::Collect() { return TCollecting(*this); }

TStagedOutputBatch* TStagedOutputBatch::Collecting() { return tCollectingBatch; }

void TStagedOutputBatch::Add(TPending Pending) {
  const bool writing = Pending.Stream != nullptr;
  FPending.push_back(std::move(Pending));
  if (!writing) return;
  FWriting.push_back(FPending.size() - 1);
  if (FWriting.size() >= kGroupSize) WaitForWrites();
}

void TStagedOutputBatch::WaitForWrites() noexcept {
  for (const size_t index : FWriting) {
    TPending& pending = FPending[index];
    try {
      pending.Stream->WriteOutData();
    } catch (const std::exception& error) {
      if (FFailed.empty()) {
        const auto* engine = dynamic_cast<const Exception*>(&error);
        FFailedError = engine != nullptr ? engine->SystemError() : 0;
        try {
          FFailed = WideFromPath(pending.TargetName);
        } catch (const std::exception&) {
        }
      }
    }
    pending.Stream.reset();
  }
  FWriting.clear();
}

namespace {

// Renames From to To unless To is there; 0, or the error number (ENOENT: From is not there). One
// call where the file system takes the flag, so a landing costs little more than plain renames.
int RenameNoReplace(const std::filesystem::path& From, const std::filesystem::path& To) {
  if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat info {};
  if (::lstat(To.c_str(), &info) == 0) return EEXIST;
  return ::rename(From.c_str(), To.c_str()) == 0 ? 0 : errno;
}

// Where the file an output replaces waits while the batch lands: the output's own hidden name
// with "Old" for "Out", in the same folder, so that every rename stays on one file system.
std::filesystem::path AsideName(const std::filesystem::path& TemporaryName) {
  std::string name = TemporaryName.filename().string();
  if (const size_t at = name.find("Out"); at != std::string::npos) name.replace(at, 3, "Old");
  return TemporaryName.parent_path() / name;
}

}  // namespace

TStagedOutputBatch::TLanding TStagedOutputBatch::Land() {
  TLanding landing;
  WaitForWrites();
  TFileShareRegistry& registry = TFileShareRegistry::Instance();
  if (FFailed.empty()) {
    for (const TPending& pending : FPending)
      if (!registry.CanRenameOver(pending.TargetName)) {
        FFailed = WideFromPath(pending.TargetName);
        break;
      }
  }
  if (!FFailed.empty()) {
    landing.Failed = std::exchange(FFailed, {});
    landing.SystemError = std::exchange(FFailedError, 0);
    Discard();
    return landing;
  }
  // Each output takes its target's name in two renames: the file there goes aside first, and
  // stays there until every output is in place, so that a refusal on the way can set back all.
  std::vector<std::filesystem::path> aside(FPending.size());
  size_t placed = 0;
  for (; placed < FPending.size(); ++placed) {
    const TPending& pending = FPending[placed];
    // The checks above refused a target that is a folder or open here; neither rename replaces
    // anything, so a name taken on the way is refused, never overwritten.
    aside[placed] = AsideName(pending.TemporaryName);
    int error = RenameNoReplace(pending.TargetName, aside[placed]);
    if (error != 0) aside[placed].clear();
    if (error == ENOENT) error = 0;  // nothing there to keep
    if (error == 0) error = RenameNoReplace(pending.TemporaryName, pending.TargetName);
    if (error == 0) continue;
    // Everything is set back before anything else, the latest first: this output's file aside
    // (its target left empty, never holding the output), then each output placed.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> left;
    if (!aside[placed].empty() && ::rename(aside[placed].c_str(), pending.TargetName.c_str()) != 0)
      left.emplace_back(pending.TargetName, aside[placed]);
    TakeBack(FPending, aside, placed, left);
    const std::filesystem::path failed = pending.TargetName;
    Discard();
    landing.Failed = WideFromPath(failed);
    landing.SystemError = error;
    for (const auto& [target, kept] : left)
      landing.NotRestored.push_back({WideFromPath(target), kept.empty() ? WideString() : WideFromPath(kept)});
    return landing;
  }
  std::vector<std::filesystem::path> folders;  // to make durable, once each
  for (const TPending& pending : FPending)
    if (pending.SyncsFolder &&
        std::find(folders.begin(), folders.end(), pending.TargetName.parent_path()) == folders.end())
      folders.push_back(pending.TargetName.parent_path());
  for (const std::filesystem::path& folder : folders) SyncFolder(WideFromPath(folder));
  // Every output is in place: the files they replaced go (one that stays is a hidden copy of the
  // user's old file, never a loss).
  for (const std::filesystem::path& old : aside)
    if (!old.empty()) ::unlink(old.c_str());
  landing.Placed = FPending.size();
  FPending.clear();
  Discard();
  return landing;
}

void TStagedOutputBatch::TakeBack(
    const std::vector<TPending>& Placed, const std::vector<std::filesystem::path>& Aside, size_t Count,
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& Left) {
  // The system's calls alone, not the sharing rules: what they touch is the batch's own output,
  // and the user's file comes back whoever has that output open.
  for (size_t i = Count; i-- > 0;) {
    const std::filesystem::path& target = Placed[i].TargetName;
    const bool restored =
        Aside[i].empty() ? ::unlink(target.c_str()) == 0 : ::rename(Aside[i].c_str(), target.c_str()) == 0;
    if (!restored) Left.emplace_back(target, Aside[i]);
  }
}

void TStagedOutputBatch::Discard() noexcept {
  for (TPending& pending : FPending) {
    pending.Stream.reset();
    TFileShareRegistry::Instance().UnlinkUnlessOpen(pending.TemporaryName);
  }
  FPending.clear();
  FWriting.clear();
  FFailed.clear();
  FFailedError = 0;
}

}  // namespace zenta
