#pragma once
// An arena for objects parsed one after another and dropped soon after, as a walk over a whole
// file parses them: it is renewed after every Capacity objects, so that the walk holds only the
// last few in memory however large the file.
#include <cstddef>
#include <memory>

#include "engine/syntax/TPDFStream.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {

class TPDFScratchArena {
 public:
  static constexpr size_t kKeptData = size_t{64} << 10;

  explicit TPDFScratchArena(int Capacity = 100) : FCapacity(Capacity) {}

  // The arena for one more object; the objects of earlier calls may be gone with it.
  TPDFStructure& Next() {
    if (FArena == nullptr) {
      FArena = std::make_unique<TPDFStructure>();
      FParsed = 0;
    }
    if (++FParsed > FCapacity) {
      FArena = std::make_unique<TPDFStructure>();
      FParsed = 1;
    }
    return *FArena;
  }
  // Lets the objects parsed so far go now when Object (parsed here last) is a stream holding its
  // data whole, beyond a few kilobytes: a walk that reads streams whole holds one at a time, not
  // the last Capacity of them.
  void LetGoAfter(const TPDFObject* Object) {
    const auto* stream = PDFCast<TPDFStream>(Object);
    if (stream != nullptr && stream->Stream().size() > kKeptData) FArena.reset();
  }

 private:
  int FCapacity;
  int FParsed = 0;
  std::unique_ptr<TPDFStructure> FArena = std::make_unique<TPDFStructure>();
};

}  // namespace zenta
