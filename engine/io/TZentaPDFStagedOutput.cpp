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

// Makes what is at Name durable, opened with Flags besides: a folder's renamed entries, or a
// file's data. Some file systems cannot sync a folder; the rename has happened by then, so this
// is done as well as the system allows.
void SyncName(const std::filesystem::path& Name, int Flags) {
  const int handle = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC | Flags);
  if (handle < 0) return;
  while (::fsync(handle) != 0 && errno == EINTR) {
  }
  ::close(handle);
}

void SyncFolder(const WideString& Folder) { SyncName(PathFromWide(Folder), O_DIRECTORY); }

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
    TStagedOutputBatch::TPending pending{
        nullptr, PathFromWide(FTemporaryName), PathFromWide(FTargetName), FSyncToDisk && !ordered, {}};
    if (struct stat info{}; ::fstat(FStream->Handle(), &info) == 0) pending.File = {info.st_dev, info.st_ino};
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

// Where the file an output replaces waits while the batch lands, where it cannot wait under the
// output's own hidden name: that name with "Old" for "Out", in the same folder, so that every
// rename stays on one file system.
std::filesystem::path AsideName(const std::filesystem::path& TemporaryName) {
  std::string name = TemporaryName.filename().string();
  if (const size_t at = name.find("Out"); at != std::string::npos) name.replace(at, 3, "Old");
  return TemporaryName.parent_path() / name;
}

// A new file To with the bytes and permission bits of the regular file From: 0, or the error
// number. Copied and Copy are From's look and To's.
int CopyAside(const std::filesystem::path& From, const std::filesystem::path& To, struct stat& Copied,
              struct stat& Copy) {
  std::unique_ptr<TZentaPDFWideFileStream> copy;
  errno = 0;
  try {
    TZentaPDFWideFileStream source(WideFromPath(From), TReadAside{});
    copy = CreateNewWideFileStream(WideFromPath(To));
    copy->CopyFrom(source, 0);
    if (::fstat(source.Handle(), &Copied) != 0 || ::fstat(copy->Handle(), &Copy) != 0) {
      const int error = errno;
      throw EOSError(std::generic_category().message(error), error);
    }
    ::fchmod(copy->Handle(), Copied.st_mode & 07777);
    return 0;
  } catch (const Exception& error) {
    // The opens raise without a number of their own; errno holds the system's.
    const int number = error.SystemError() != 0 ? error.SystemError() : errno != 0 ? errno : EIO;
    if (copy) {
      copy.reset();
      ::unlink(To.c_str());
    }
    return number;
  }
}

// True when the rule of a sticky folder keeps this process from moving the file at Name: the
// folder has the sticky bit and neither it nor the file is the process's (with the power to
// override that, the system would not have refused).
bool StickyFolderRefuses(const std::filesystem::path& Name) {
  struct stat folder {};
  struct stat file {};
  if (::stat(Name.parent_path().c_str(), &folder) != 0 || ::lstat(Name.c_str(), &file) != 0) return false;
  const uid_t self = ::geteuid();
  return (folder.st_mode & S_ISVTX) != 0 && folder.st_uid != self && file.st_uid != self;
}

}  // namespace

bool TStagedOutputBatch::Holds(const std::filesystem::path& Name, const TFileId& File) {
  struct stat info {};
  return ::lstat(Name.c_str(), &info) == 0 && TFileId{info.st_dev, info.st_ino} == File;
}

int TStagedOutputBatch::Replace(const TPending& Pending, TPlaced& Placed) {
  const std::filesystem::path& from = Pending.TemporaryName;
  const std::filesystem::path& to = Pending.TargetName;
  // The output and the file at its target change places in one step: the name is never empty,
  // and the file replaced waits under the output's hidden name.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    Placed = {TRoad::Exchanged, from, {}, {}};
    return 0;
  }
  int error = errno;
  // A file system without the flag says EINVAL (ENOSYS: a kernel without renameat2; EPERM: a
  // sandbox that filters its flags, but not where a sticky folder's rule refused the move: a
  // second name made there could not be removed again). There the file replaced gets a second
  // name first, and one rename puts the output over it, which replaces it in one step too.
  // Without hard links the second name is a copy, the same bytes and permission bits; taken back,
  // the target holds the copy (a file of its own, no longer one with other names of the old file).
  if (error == EINVAL || error == ENOSYS || (error == EPERM && !StickyFolderRefuses(to))) {
    Placed = {TRoad::Linked, AsideName(from), {}, {}};
    error = ::link(to.c_str(), Placed.Kept.c_str()) == 0 ? 0 : errno;
    if (error == EPERM || error == EMLINK || error == EOPNOTSUPP || error == ENOSYS) {
      Placed.Road = TRoad::Copied;
      struct stat copied {};
      struct stat copy {};
      error = CopyAside(to, Placed.Kept, copied, copy);
      Placed.Copied = {copied.st_dev, copied.st_ino};
      Placed.Copy = {copy.st_dev, copy.st_ino};
    }
    if (error == 0) {
      if (::rename(from.c_str(), to.c_str()) == 0) return 0;
      error = errno;
      ::unlink(Placed.Kept.c_str());
    }
  }
  Placed = {};
  return error;
}

int TStagedOutputBatch::Place(size_t Index, TPlaced& Placed) const {
  const TPending& pending = FPending[Index];
  if (pending.Replaces) {
    if (const int error = Replace(pending, Placed); error != ENOENT) return error;
    // The file looked at went: the name is taken as a free one.
  }
  // Where nothing was, the output takes the name only while it is free: a file that took it on
  // the way is refused, never replaced, unless it is the batch's previous output of the name.
  const int error = RenameNoReplace(pending.TemporaryName, pending.TargetName);
  if (error != EEXIST) return error;
  for (size_t earlier = Index; earlier-- > 0;)
    if (FPending[earlier].TargetName == pending.TargetName)
      return Holds(pending.TargetName, FPending[earlier].File) ? Replace(pending, Placed) : error;
  return error;
}

TStagedOutputBatch::TLanding TStagedOutputBatch::Land() {
  TLanding landing;
  WaitForWrites();
  TFileShareRegistry& registry = TFileShareRegistry::Instance();
  if (FFailed.empty()) {
    for (TPending& pending : FPending)
      if (!registry.CanRenameOver(pending.TargetName, pending.Replaces)) {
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
  // The checks above refused a target that is a folder or open here. Each file replaced stays
  // under a hidden name until every output is in place, so that a refusal on the way can set back
  // all.
  std::vector<TPlaced> placed(FPending.size());
  for (size_t count = 0; count < FPending.size(); ++count) {
    const int error = Place(count, placed[count]);
    if (error == 0) continue;
    TLeft left;
    TakeBack(placed, count, left);
    const std::filesystem::path failed = FPending[count].TargetName;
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
  for (const TPlaced& one : placed)
    if (!one.Kept.empty()) ::unlink(one.Kept.c_str());
  landing.Placed = FPending.size();
  FPending.clear();
  Discard();
  return landing;
}

void TStagedOutputBatch::TakeBack(const std::vector<TPlaced>& Placed, size_t Count, TLeft& Left) {
  // The system's calls alone, not the sharing rules: what they touch is the batch's own output,
  // and the user's file comes back whoever has that output open. A target whose name something
  // else took since keeps what took it: a put-back never replaces what it did not place.
  for (size_t i = Count; i-- > 0;) {
    TPending& pending = FPending[i];
    const TPlaced& placed = Placed[i];
    const std::filesystem::path& target = pending.TargetName;
    pending.TemporaryName.clear();  // gone, or holding the file replaced
    if (!Holds(target, pending.File)) {
      if (placed.Road != TRoad::New) Left.emplace_back(target, placed.Kept);
      continue;
    }
    bool restored = false;
    switch (placed.Road) {
      case TRoad::New:
        restored = ::unlink(target.c_str()) == 0;
        break;
      case TRoad::Exchanged:
        restored = ::renameat2(AT_FDCWD, placed.Kept.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0;
        if (restored && Holds(placed.Kept, pending.File)) ::unlink(placed.Kept.c_str());
        break;
      case TRoad::Copied:
        SyncName(placed.Kept, O_NOFOLLOW);  // the copy becomes the file replaced again: its data must stay
        restored = ::rename(placed.Kept.c_str(), target.c_str()) == 0;
        // Where the file replaced was the batch's previous output of the name, the copy stands for
        // it now (an inode number freed on the way may be given again, so only that one is asked).
        for (size_t earlier = i; restored && earlier-- > 0;)
          if (FPending[earlier].TargetName == target) {
            if (FPending[earlier].File == placed.Copied) FPending[earlier].File = placed.Copy;
            break;
          }
        break;
      case TRoad::Linked:
        restored = ::rename(placed.Kept.c_str(), target.c_str()) == 0;
        break;
    }
    if (!restored) Left.emplace_back(target, placed.Kept);
  }
}

void TStagedOutputBatch::Discard() noexcept {
  for (TPending& pending : FPending) {
    pending.Stream.reset();
    if (!pending.TemporaryName.empty())
      TFileShareRegistry::Instance().UnlinkUnlessOpen(pending.TemporaryName);
  }
  FPending.clear();
  FWriting.clear();
  FFailed.clear();
  FFailedError = 0;
}

}  // namespace zenta
