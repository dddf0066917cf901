#pragma once
// The direct-access reader's name for what it learns when it opens a file: the file index.
#include "engine/xref/TPDFFileIndex.h"

namespace zenta {

using TDizazPDFReaderState = TPDFFileIndex;

}  // namespace zenta
