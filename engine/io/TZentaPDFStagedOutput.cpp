#include "engine/io/TZentaPDFStagedOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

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

WideString OutputTargetName(const WideString& OutputFileName) {
  if (OutputFileName.empty() || OutputFileName.find(u'\0') != WideString::npos) return WideString();
  const std::filesystem::path output = PathFromWide(OutputFileName);
  struct stat info {};
  if (::lstat(output.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(output, error);
    if (!error) return WideFromPath(target);
  }
  return GetFullPathW(OutputFileName);
}

TZentaPDFStagedOutput::TZentaPDFStagedOutput(const WideString& TargetFileName, bool SyncToDisk)
    : FTargetName(OutputTargetName(TargetFileName)), FSyncToDisk(SyncToDisk) {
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
  struct stat info {};
  if (::stat(PathFromWide(FTargetName).c_str(), &info) == 0 && S_ISREG(info.st_mode))
    ::fchmod(FStream->Handle(), info.st_mode & 07777);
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

}  // namespace zenta
