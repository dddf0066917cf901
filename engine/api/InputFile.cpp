#include "engine/api/InputFile.h"

#include "engine/io/WideFileRoutines.h"

namespace zenta {

std::unique_ptr<TZentaPDFWideFileStream> OpenInputFile(const WideString& FileName) {
  constexpr uint16_t kOpenInput = 0x20;  // read; others may read but not write
  return OpenWideFileStream(FileName, kOpenInput);
}

}  // namespace zenta
