#pragma once
// How the engine opens a file it reads from: others may read it meanwhile, nobody may write it.
#include <memory>

#include "engine/base/WideText.h"
#include "engine/io/TZentaPDFWideFileStream.h"

namespace zenta {

// Raises as OpenWideFileStream does when the file cannot be opened.
std::unique_ptr<TZentaPDFWideFileStream> OpenInputFile(const WideString& FileName);

}  // namespace zenta
