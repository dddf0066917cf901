/*
 * Copies a file through a staged output, and checks that the temporary directory holds a written
 * value that reads back the same. CopyFileNoting records a failure code; CopyFileChecked runs it
 * and puts the earlier code back. TestTempPath relies on SetTempPath having ended FTempPath with a
 * slash.
 */
#include <memory>

#include "engine/api/EngineFailureCode.h"
#include "engine/api/InputFile.h"
#include "engine/api/TZentaPDF.h"
#include "engine/base/EngineExceptions.h"
#include "engine/base/RandomSource.h"
#include "engine/base/RandomTag.h"
#include "engine/io/OutputPathChecks.h"
#include "engine/io/TZentaPDFStagedOutput.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"

namespace zenta {
namespace {

constexpr uint16_t kOpenRead = 0x00;

// A probe name is drawn again when it is taken: the probe never touches a file it did not make.
constexpr int kProbeNameAttempts = 8;

}  // namespace

bool TZentaPDF::CopyFileChecked(const WideString& Source, const WideString& Target) {
  // The copy's own failure code is dropped, so the caller's last error is what remains.
  const TLastError kept = FLastErrorCode;
  const bool copied = CopyFileNoting(Source, Target);
  FLastErrorCode = kept;
  return copied;
}

bool TZentaPDF::CopyFileNoting(const WideString& Source, const WideString& Target) {
  try {
    // Replacing the source by its own copy would lose it if anything went wrong.
    if (WideFileExists(Source) && OutputMayBeWritten(Target, {Source})) {
      const auto input = OpenInputFile(Source);
      const int64_t size = input->GetSize();
      TZentaPDFStagedOutput output(Target);
      output.Stream().CopyFrom(*input, 0);
      // The output is committed only when its size matches the input's; otherwise the failure is
      // recorded below.
      if (output.Stream().GetSize() == size) {
        output.Commit();
        return true;
      }
    }
    FLastErrorCode = zecOutputNotWritten;
  } catch (...) {
    FLastErrorCode.SetFromCurrentFailure(zecOutputNotWritten);
  }
  return false;
}

int32_t TZentaPDF::TestTempPath() {
  if (!WideDirectoryExists(FTempPath)) return 0;
  WideString probe;
  std::unique_ptr<TZentaPDFWideFileStream> writer;
  for (int attempt = 0; attempt < kProbeNameAttempts && !writer; ++attempt) {
    probe = FTempPath + WideFromUtf8(NewRandomTag() + ".dat");
    try {
      writer = CreateNewWideFileStream(probe);
    } catch (const Exception&) {
    }
  }
  if (!writer) return 0;
  int32_t result = 0;
  try {
    const auto value = static_cast<uint16_t>(RandomBelow(65534) + 1);
    writer->WriteBuffer(&value, sizeof value);
    // The writer is closed before the file is opened again to read the value back.
    writer.reset();
    uint16_t readBack = 0;
    OpenWideFileStream(probe, kOpenRead)->ReadBuffer(&readBack, sizeof readBack);
    result = readBack == value ? 1 : 0;
  } catch (...) {
    result = 0;
  }
  // Also reached after a failure before the close above, so the probe is closed before it is
  // deleted.
  writer.reset();
  DeleteWideFile(probe);
  return result;
}

void TZentaPDF::SetTempPath(const WideString& Path) {
  FTempPath = Path;
  // For example "/tmp" becomes "/tmp/", so a probe name can be appended directly; an empty path
  // stays empty.
  if (!FTempPath.empty() && FTempPath.back() != u'/') FTempPath += u'/';
}

}  // namespace zenta
