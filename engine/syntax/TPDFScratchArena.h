#pragma once
// An arena for objects parsed one after another and dropped soon after, as a walk over a whole
// file parses them: it is renewed after every Capacity objects (or sooner, once they are large),
// so that the walk holds only the last few in memory however large the file.
#include <cstddef>
#include <memory>

#include "engine/syntax/TPDFStream.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {

class TPDFScratchArena {
 public:
  // Stream data held whole that the objects of one arena may hold before it is renewed.
  static constexpr size_t kHeldData = size_t{8} << 20;
  // Objects one arena may hold before it is renewed: a file of a few huge arrays would otherwise
  // keep the last Capacity of them whole.
  static constexpr int kHeldObjects = 1 << 18;

  explicit TPDFScratchArena(int Capacity = 100) : FCapacity(Capacity) {}

  // The arena for one more object; the objects of earlier calls may be gone with it.
  TPDFStructure& Next() {
    if (FArena == nullptr || ++FParsed > FCapacity || FArena->ObjectCount() > kHeldObjects) {
      FArena = std::make_unique<TPDFStructure>();
      FParsed = 1;
      FHeld = 0;
    }
    return *FArena;
  }
  // Counts Object (parsed here last) when it is a stream holding its data whole, and lets the
  // arena go once such data pass kHeldData: a walk that reads streams whole holds a few of them,
  // not the last Capacity.
  void LetGoAfter(const TPDFObject* Object) {
    const auto* stream = PDFCast<TPDFStream>(Object);
    if (stream == nullptr) return;
    FHeld += stream->Stream().size();
    if (FHeld > kHeldData) FArena.reset();
  }

 private:
  int FCapacity;
  int FParsed = 0;
  size_t FHeld = 0;
  std::unique_ptr<TPDFStructure> FArena;
};

}  // namespace zenta
