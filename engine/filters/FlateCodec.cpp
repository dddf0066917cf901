#include "engine/filters/FlateCodec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <functional>
#include <new>

#include "engine/base/EngineExceptions.h"
#include "engine/filters/DecodeLimits.h"

namespace zenta {

namespace {

// zlib counts in uInt; longer buffers are fed to it in slices of this size.
constexpr std::size_t kMaxZlibChunk = UINT_MAX;

Bytef* ZIn(std::string_view data, std::size_t offset) {
  return reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + offset));
}
Bytef* ZOut(std::string& data, std::size_t offset) { return reinterpret_cast<Bytef*>(data.data() + offset); }

// Frees a zlib stream on every way out.
class DeflateStream {
 public:
  explicit DeflateStream(TFlateLevel Level) {
    const auto index = static_cast<std::size_t>(Level);
    if (index >= kZlibLevels.size()) throw EZlibError("unknown compression level");
    if (deflateInit(&stream, kZlibLevels[index]) != Z_OK)
      throw EZlibError("zlib could not start compressing");
  }
  ~DeflateStream() { deflateEnd(&stream); }
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
  z_stream stream{};
};

class InflateStream {
 public:
  InflateStream() { ok = inflateInit(&stream) == Z_OK; }
  ~InflateStream() {
    if (ok) inflateEnd(&stream);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  z_stream stream{};
  bool ok = false;
};

}  // namespace

static_assert(kZlibLevels[0] == Z_NO_COMPRESSION && kZlibLevels[1] == Z_BEST_SPEED &&
              kZlibLevels[2] == Z_DEFAULT_COMPRESSION && kZlibLevels[3] == Z_BEST_COMPRESSION);

std::string DeflateString(std::string_view Data, TFlateLevel Level) {
  if (Data.empty()) return {};
  DeflateStream zs(Level);
  z_stream& s = zs.stream;
  std::string out;
  try {
    out.resize(std::max<std::size_t>(
        deflateBound(&s, static_cast<uLong>(std::min(Data.size(), kMaxZlibChunk))), 256));
  } catch (const std::bad_alloc&) {
    throw EZlibError("out of memory while compressing");
  }
  std::size_t consumed = 0;
  std::size_t produced = 0;
  for (;;) {
    if (s.avail_in == 0 && consumed < Data.size()) {
      s.avail_in = static_cast<uInt>(std::min(Data.size() - consumed, kMaxZlibChunk));
      s.next_in = ZIn(Data, consumed);
      consumed += s.avail_in;
    }
    if (produced == out.size()) {
      try {
        out.resize(out.size() * 2);
      } catch (const std::bad_alloc&) {
        throw EZlibError("out of memory while compressing");
      }
    }
    s.avail_out = static_cast<uInt>(std::min(out.size() - produced, kMaxZlibChunk));
    s.next_out = ZOut(out, produced);
    const uInt room = s.avail_out;
    const int flush = (consumed == Data.size()) ? Z_FINISH : Z_NO_FLUSH;
    const int ret = deflate(&s, flush);
    produced += room - s.avail_out;
    if (ret == Z_STREAM_END) break;
    // Z_BUF_ERROR only says no progress was possible with the room given; more room follows.
    if (ret != Z_OK && ret != Z_BUF_ERROR) throw EZlibError("zlib failed while compressing");
  }
  out.resize(produced);
  return out;
}

std::string InflateString(std::string_view Data) {
  if (Data.empty()) return {};
  const std::size_t cap = GetMaxDecodedSize();
  try {
    InflateStream zs;
    if (!zs.ok) return {};
    z_stream& s = zs.stream;
    std::string out;
    // Start near the input size and double: the output of real streams is a few times the input.
    const std::size_t start = std::max<std::size_t>((Data.size() + 255) / 256 * 256, 1024);
    out.resize(std::min(start, cap));
    std::size_t consumed = 0;
    std::size_t produced = 0;
    for (;;) {
      if (produced == out.size()) {
        if (out.size() >= cap) break;  // the cap keeps what was decoded
        out.resize(out.size() > cap / 2 ? cap : out.size() * 2);
      }
      // Once the input is used up zlib may still hold output; the call without input that
      // follows gives it, or makes no progress when the stream was cut.
      if (s.avail_in == 0 && consumed < Data.size()) {
        s.avail_in = static_cast<uInt>(std::min(Data.size() - consumed, kMaxZlibChunk));
        s.next_in = ZIn(Data, consumed);
        consumed += s.avail_in;
      }
      s.avail_out = static_cast<uInt>(std::min(out.size() - produced, kMaxZlibChunk));
      s.next_out = ZOut(out, produced);
      const uInt roomBefore = s.avail_out;
      const uInt inputBefore = s.avail_in;
      const int ret = inflate(&s, Z_NO_FLUSH);
      produced += roomBefore - s.avail_out;
      if (ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) return {};
      // Stream end, data error, a preset dictionary asked for: keep the output so far. So too
      // when a call makes no progress, which would otherwise loop.
      if (ret != Z_OK) break;
      if (s.avail_out == roomBefore && s.avail_in == inputBefore) break;
    }
    out.resize(produced);
    return out;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

bool InflateInChunks(std::string_view Data, std::size_t ChunkSize,
                     const std::function<void(std::string_view)>& Sink) {
  if (Data.empty()) return true;
  ChunkSize = std::clamp<std::size_t>(ChunkSize, 1, kMaxZlibChunk);
  InflateStream zs;
  if (!zs.ok) return false;
  z_stream& s = zs.stream;
  std::string piece(ChunkSize, '\0');
  std::size_t consumed = 0;
  std::size_t room = GetMaxDecodedSize();
  while (room > 0) {
    if (s.avail_in == 0 && consumed < Data.size()) {
      s.avail_in = static_cast<uInt>(std::min(Data.size() - consumed, kMaxZlibChunk));
      s.next_in = ZIn(Data, consumed);
      consumed += s.avail_in;
    }
    s.avail_out = static_cast<uInt>(std::min(ChunkSize, room));
    s.next_out = ZOut(piece, 0);
    const uInt roomBefore = s.avail_out;
    const uInt inputBefore = s.avail_in;
    const int ret = inflate(&s, Z_NO_FLUSH);
    const std::size_t produced = roomBefore - s.avail_out;
    if (ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) return false;
    room -= produced;
    if (produced > 0) Sink(std::string_view(piece.data(), produced));
    // The same ends as InflateString's: stream end, damage, or a call that makes no progress.
    if (ret != Z_OK) return ret == Z_STREAM_END;
    if (produced == 0 && s.avail_in == inputBefore) return false;
  }
  return false;  // the ceiling
}

std::string FlateDecodeWithPredictor(std::string_view Data, const TPDFFlateParms& Parms) {
  return ApplyPredictor(InflateString(Data), Parms);
}

}  // namespace zenta
