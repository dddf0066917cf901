#pragma once
// An arena for objects parsed one after another and dropped soon after, as a walk over a whole
// file parses them: it is renewed after every Capacity objects, so that the walk holds only the
// last few in memory however large the file.
#include <memory>

#include "engine/syntax/TPDFStructure.h"

namespace zenta {

class TPDFScratchArena {
 public:
  explicit TPDFScratchArena(int Capacity = 100) : FCapacity(Capacity) {}

  // The arena for one more object; the objects of earlier calls may be gone with it.
  TPDFStructure& Next() {
    if (++FParsed > FCapacity) {
      FArena = std::make_unique<TPDFStructure>();
      FParsed = 1;
    }
    return *FArena;
  }

 private:
  int FCapacity;
  int FParsed = 0;
  std::unique_ptr<TPDFStructure> FArena = std::make_unique<TPDFStructure>();
};

}  // namespace zenta
