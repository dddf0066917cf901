#include "engine/filters/DecodeFilters.h"

#include "engine/filters/ASCII85Codec.h"
#include "engine/filters/FlateCodec.h"
#include "engine/filters/HexCodec.h"
#include "engine/filters/TPDFLZWDecompressor.h"

namespace zenta {

namespace {

TPDFFlateParms PredictorParms(const TPDFFilterParams& Parms) {
  TPDFFlateParms result;
  result.Predictor = Parms.Predictor;
  result.Colors = Parms.Colors;
  result.BitsPerComponent = Parms.BitsPerComponent;
  result.Columns = Parms.Columns;
  return result;
}

std::string DecodeLZW(const TPDFFilterParams* Parms, std::string_view Data) {
  TPDFLZWDecompressor decompressor;
  decompressor.SetFillOrder(TPDFLZWFillOrder::foTop);
  decompressor.SetEarlyChange(Parms == nullptr || Parms->EarlyChange == 1);
  if (Parms == nullptr) return decompressor.Decompress(Data);
  return decompressor.Decompress(Data, PredictorParms(*Parms));
}

}  // namespace

std::string ApplyDecodeFilter(std::string_view FilterName, const TPDFFilterParams* Parms, std::string Data) {
  if (FilterName == "FlateDecode" || FilterName == "Fl") {
    if (Parms == nullptr || Parms->Predictor < 2) return InflateString(Data);
    return FlateDecodeWithPredictor(Data, PredictorParms(*Parms));
  }
  if (FilterName == "ASCII85Decode" || FilterName == "A85") return ASCII85Decode(Data);
  if (FilterName == "ASCIIHexDecode") {
    // ">" ends the data; what follows it is not part of the stream's bytes.
    const std::size_t end = Data.find('>');
    if (end != std::string::npos) Data.resize(end);
    return DecodeHexString("<" + Data + ">");
  }
  if (FilterName == "LZWDecode") return DecodeLZW(Parms, Data);
  return Data;
}

}  // namespace zenta
