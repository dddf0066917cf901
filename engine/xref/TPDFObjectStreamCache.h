#pragma once
// The decoded object streams of one file, by the number of their stream object, the least
// recently used let go first once they hold more than a byte budget. A reader of the file holds
// one; the readers of one unchanged file opened again (the calls of one split) may share it, so
// that a stream is decoded once however many of them read its objects.
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

namespace zenta {

class TPDFObjectStream;

class TPDFObjectStreamCache {
 public:
  static constexpr size_t kDefaultBudget = size_t{256} << 20;

  explicit TPDFObjectStreamCache(size_t Budget = kDefaultBudget);
  ~TPDFObjectStreamCache();
  TPDFObjectStreamCache(const TPDFObjectStreamCache&) = delete;
  TPDFObjectStreamCache& operator=(const TPDFObjectStreamCache&) = delete;

  // True when StreamObjectNum is held; Stream is then its decoded form, nil when the object was
  // found to be no usable object stream. The stream held is now the most recently used.
  bool Find(int32_t StreamObjectNum, const TPDFObjectStream*& Stream);
  // Holds Stream (nil: no usable object stream) for StreamObjectNum and lets go of the least
  // recently used others beyond the budget; Stream itself stays held until the next call.
  const TPDFObjectStream* Hold(int32_t StreamObjectNum, std::unique_ptr<TPDFObjectStream> Stream);
  // Lets go of the least recently used until at most Bytes are held.
  void TrimTo(size_t Bytes);

  size_t HeldBytes() const { return FHeldBytes; }
  size_t Count() const { return FOrder.size(); }

 private:
  struct TEntry;
  // What holding Stream costs, its decoded data and its header's bookkeeping.
  static size_t CostOf(const TPDFObjectStream* Stream);
  void Trim(size_t Bytes, size_t Keep);

  size_t FBudget;
  size_t FHeldBytes = 0;
  std::list<TEntry> FOrder;  // most recently used first
  std::unordered_map<int32_t, std::list<TEntry>::iterator> FByNumber;
};

}  // namespace zenta
