#pragma once
// The document loader's name for a cross-reference entry.
#include "engine/xref/XRefEntries.h"

namespace zenta {

using TPDFXRefEntry = TXRefEntry;

}  // namespace zenta
