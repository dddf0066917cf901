// Fuzz target for the stream decoders. The first bytes choose what to run and with which
// parameters; the rest is the data.
//   byte 0: mode (low 3 bits) and filter name (the rest)
//   bytes 1..5: Predictor, Colors, BitsPerComponent, Columns, EarlyChange
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/filters/ASCII85Codec.h"
#include "engine/filters/DecodeFilters.h"
#include "engine/filters/DecodeLimits.h"
#include "engine/filters/FlateCodec.h"
#include "engine/filters/HexCodec.h"
#include "engine/filters/Predictors.h"
#include "engine/filters/TPDFLZWDecompressor.h"

namespace {

constexpr std::size_t kLimit = 1 << 20;

constexpr std::string_view kFilterNames[] = {
    "FlateDecode", "Fl", "ASCII85Decode", "A85", "ASCIIHexDecode", "LZWDecode", "AHx",
    "LZW",         "RL", "DCTDecode",     "",
};

// Small values mostly, and now and then one that a hostile file might hold.
int ParamValue(uint8_t byte) {
  static constexpr int kSpecial[] = {-1,    -2, INT_MIN, INT_MAX, INT_MAX - 1, 1 << 16, 1 << 20, 1 << 30,
                                     65535, 32, 64,      4096,    100000,      -100000, 0,       17};
  if (byte >= 240) return kSpecial[byte - 240];
  return byte % 24;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zenta::SetMaxDecodedSize(kLimit);
  if (size < 6) return 0;
  const unsigned mode = data[0] & 7;
  const std::string_view name = kFilterNames[(data[0] >> 3) % std::size(kFilterNames)];
  zenta::TPDFFilterParams parms;
  parms.Predictor = ParamValue(data[1]);
  parms.Colors = ParamValue(data[2]);
  parms.BitsPerComponent = ParamValue(data[3]);
  parms.Columns = ParamValue(data[4]);
  parms.EarlyChange = ParamValue(data[5]);
  const std::string payload(reinterpret_cast<const char*>(data) + 6, size - 6);

  zenta::TPDFFlateParms predictor;
  predictor.Predictor = parms.Predictor;
  predictor.Colors = parms.Colors;
  predictor.BitsPerComponent = parms.BitsPerComponent;
  predictor.Columns = parms.Columns;

  switch (mode) {
    case 0:
      zenta::ApplyDecodeFilter(name, nullptr, payload);
      break;
    case 1:
      zenta::ApplyDecodeFilter(name, &parms, payload);
      break;
    case 2:
      Check(zenta::ApplyPredictor(payload, predictor).size() <= payload.size());
      break;
    case 3: {
      zenta::TPDFLZWDecompressor lzw;
      lzw.SetEarlyChange(data[5] & 1);
      lzw.SetFillOrder(data[5] & 2 ? zenta::TPDFLZWFillOrder::foBottom : zenta::TPDFLZWFillOrder::foTop);
      Check(lzw.Decompress(payload).size() <= kLimit);
      lzw.Decompress(payload, predictor);
      break;
    }
    case 4:
      Check(zenta::InflateString(payload).size() <= kLimit);
      zenta::FlateDecodeWithPredictor(payload, predictor);
      break;
    case 5: {
      // Round trip; a cut stream gives a beginning of the data.
      const std::string packed = zenta::DeflateString(payload);
      Check(zenta::InflateString(packed) == payload);
      if (packed.empty()) break;
      const std::string part =
          zenta::InflateString(packed.substr(0, (data[1] * 256u + data[2]) % packed.size()));
      Check(std::string_view(payload).starts_with(part));
      break;
    }
    case 6:
      Check(zenta::DecodeHexString(payload).size() <= payload.size() / 2 + 1);
      Check(zenta::ASCII85Decode(payload).size() <= payload.size() * 4);
      break;
    default: {
      // A chain, as a stream with two filters: read in pieces it gives what it gives whole, in
      // pieces no larger than asked.
      const std::string once = zenta::ApplyDecodeFilter(name, &parms, payload);
      zenta::ApplyDecodeFilter(kFilterNames[data[5] % std::size(kFilterNames)], nullptr, once);
      const zenta::TPDFFilterStep chain[] = {
          {std::string(name), parms},
          {std::string(kFilterNames[data[5] % std::size(kFilterNames)]), std::nullopt}};
      const std::size_t piece = 1 + data[4] % 97;
      std::string joined;
      zenta::DecodeFilterChainInPieces(payload, chain, piece, [&](std::string_view Piece) {
        Check(!Piece.empty() && Piece.size() <= piece);
        joined += Piece;
      });
      Check(joined == zenta::DecodeFilterChain(payload, chain));
      break;
    }
  }
  return 0;
}
