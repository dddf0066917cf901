#pragma once
// What a direct-access reader learns when it opens a file: the header, the cross-reference table
// by object number, the offsets that end object texts, and the trailers as the file holds them. A
// reader hands it out once opened, and a later reader of the same unchanged file can open from it
// without reading the cross-reference data again (the split of one file into many outputs does).
// It never changes once made, so readers share it.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/xref/TDizazPDFXRefEntry.h"

namespace zenta {

struct TDizazPDFReaderState {
  std::string Version;
  int HeaderPosition = 0;
  int64_t LastXRefPos = 0;
  int64_t StreamSize = 0;
  bool Repaired = false;
  // Only filled entries are stored.
  std::unordered_map<int32_t, TDizazPDFXRefEntry> Entries;
  int64_t TableLength = 0;  // largest reported number + 1
  // Offsets of the in-use entries inside the file, sorted and unique.
  std::vector<int64_t> ObjectPositions;
  // The text of every trailer, in the order read (newest section first).
  std::vector<std::string> Trailers;
};

}  // namespace zenta
