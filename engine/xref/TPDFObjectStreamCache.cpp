#include "engine/xref/TPDFObjectStreamCache.h"

#include "engine/syntax/TPDFArray.h"
#include "engine/xref/TPDFObjectStream.h"

namespace zenta {
namespace {

// Rough costs of what a held stream keeps beside its decoded data: each header value parsed (an
// object in the stream's arena, its pair's entries in the lookup tables) and each entry itself,
// so that a file of countless tiny or broken object streams is bounded too.
constexpr size_t kHeaderValueCost = 128;
constexpr size_t kEntryCost = 256;

}  // namespace

struct TPDFObjectStreamCache::TEntry {
  int32_t Number = 0;
  std::unique_ptr<TPDFObjectStream> Stream;
  size_t Bytes = 0;
};

TPDFObjectStreamCache::TPDFObjectStreamCache(size_t Budget) : FBudget(Budget) {}

TPDFObjectStreamCache::~TPDFObjectStreamCache() = default;

size_t TPDFObjectStreamCache::CostOf(const TPDFObjectStream* Stream) {
  if (Stream == nullptr) return kEntryCost;
  return kEntryCost + Stream->DecodedStream.size() + Stream->HeaderValueCount() * kHeaderValueCost;
}

bool TPDFObjectStreamCache::Find(int32_t StreamObjectNum, const TPDFObjectStream*& Stream) {
  const auto found = FByNumber.find(StreamObjectNum);
  if (found == FByNumber.end()) return false;
  FOrder.splice(FOrder.begin(), FOrder, found->second);
  Stream = found->second->Stream.get();
  return true;
}

const TPDFObjectStream* TPDFObjectStreamCache::Hold(int32_t StreamObjectNum,
                                                    std::unique_ptr<TPDFObjectStream> Stream) {
  if (const auto held = FByNumber.find(StreamObjectNum); held != FByNumber.end()) {
    FHeldBytes -= held->second->Bytes;
    FOrder.erase(held->second);
    FByNumber.erase(held);
  }
  const size_t bytes = CostOf(Stream.get());
  FOrder.push_front(TEntry{StreamObjectNum, std::move(Stream), bytes});
  FByNumber[StreamObjectNum] = FOrder.begin();
  FHeldBytes += bytes;
  Trim(FBudget, 1);
  return FOrder.front().Stream.get();
}

void TPDFObjectStreamCache::TrimTo(size_t Bytes) { Trim(Bytes, 0); }

void TPDFObjectStreamCache::Trim(size_t Bytes, size_t Keep) {
  while (FHeldBytes > Bytes && FOrder.size() > Keep) {
    FHeldBytes -= FOrder.back().Bytes;
    FByNumber.erase(FOrder.back().Number);
    FOrder.pop_back();
  }
}

}  // namespace zenta
