#include "engine/filters/FlateCodec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstddef>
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

// Inflates what it is fed; its output buffer is the next stage's piece, or the collected string.
class TInflateStage final : public TFilterStage {
 public:
  explicit TInflateStage(TDecodeOutput Output) : TFilterStage(std::move(Output)) {
    FStarted = inflateInit(&FStream) == Z_OK;
    if (!FStarted) Fail();
  }
  ~TInflateStage() override {
    if (FStarted) inflateEnd(&FStream);
  }
  // zlib failed for a reason other than the data (such as running out of memory).
  bool Failed() const { return FFailed; }

 protected:
  void Decode(std::string_view Input) override;
  void Close() override {
    if (FHadInput) Stop(true);  // the data ends before the end of its zlib stream
  }

 private:
  void Fail() {
    FFailed = true;
    Stop(true);
  }

  z_stream FStream{};
  bool FStarted = false;
  bool FFailed = false;
  bool FHadInput = false;
};

void TInflateStage::Decode(std::string_view Input) {
  if (Input.empty()) return;
  FHadInput = true;
  std::size_t consumed = 0;
  bool outputFilled = false;  // zlib may hold more output than the last call had room for
  for (;;) {
    if (FStream.avail_in == 0 && consumed < Input.size()) {
      FStream.avail_in = static_cast<uInt>(std::min(Input.size() - consumed, kMaxZlibChunk));
      FStream.next_in = ZIn(Input, consumed);
      consumed += FStream.avail_in;
    }
    if (FStream.avail_in == 0 && !outputFilled) return;  // all taken: wait for the next piece
    if (StopIfBlocked()) return;
    std::size_t size = 0;
    char* room = FOut.Room(size, (Input.size() + 255) / 256 * 256);
    FStream.avail_out = static_cast<uInt>(std::min(size, kMaxZlibChunk));
    FStream.next_out = reinterpret_cast<Bytef*>(room);
    const uInt roomBefore = FStream.avail_out;
    const uInt inputBefore = FStream.avail_in;
    const int ret = inflate(&FStream, Z_NO_FLUSH);
    FOut.Commit(roomBefore - FStream.avail_out);
    if (ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) return Fail();
    if (ret == Z_STREAM_END) return Stop(false);
    // Without input zlib can say no more until the next piece comes.
    if (ret == Z_BUF_ERROR && FStream.avail_in == 0) {
      outputFilled = false;
      continue;
    }
    // Damage, a preset dictionary asked for, or a call that makes no progress, which would loop.
    if (ret != Z_OK || (FStream.avail_out == roomBefore && FStream.avail_in == inputBefore))
      return Stop(true);
    outputFilled = FStream.avail_out == 0;
  }
}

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
  try {
    TInflateStage stage{TDecodeOutput()};
    stage.Write(Data);
    stage.Finish();
    return stage.Failed() ? std::string() : stage.TakeOutput();
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::unique_ptr<TFilterStage> NewInflateStage(TDecodeOutput Output) {
  return std::make_unique<TInflateStage>(std::move(Output));
}

std::string FlateDecodeWithPredictor(std::string_view Data, const TPDFFlateParms& Parms) {
  try {
    const std::unique_ptr<TFilterStage> rows = NewPredictorStage(TDecodeOutput(), Parms);
    TInflateStage stage{TDecodeOutput(*rows, kWholePiece)};
    stage.Write(Data);
    stage.Finish();
    return stage.Failed() ? std::string() : rows->TakeOutput();
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace zenta
