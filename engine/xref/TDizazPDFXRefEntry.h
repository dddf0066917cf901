#pragma once
// The direct-access reader's name for a cross-reference entry.
#include "engine/xref/XRefEntries.h"

namespace zenta {

using TDizazPDFXRefEntry = TXRefEntry;

}  // namespace zenta
