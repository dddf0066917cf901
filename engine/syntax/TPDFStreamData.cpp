// Encoding and decoding of a stream's data through its /Filter chain.
#include <vector>

#include "engine/filters/DecodeFilters.h"
#include "engine/filters/FlateCodec.h"
#include "engine/filters/PDFTextString.h"
#include "engine/io/TStream.h"
#include "engine/syntax/TPDFArray.h"
#include "engine/syntax/TPDFDictionary.h"
#include "engine/syntax/TPDFName.h"
#include "engine/syntax/TPDFStream.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {
namespace {

TPDFFilterParams ReadParams(const TPDFDictionary& Parms) {
  TPDFFilterParams params;
  params.Predictor = Parms.IntValue("Predictor", params.Predictor);
  params.Colors = Parms.IntValue("Colors", params.Colors);
  params.BitsPerComponent = Parms.IntValue("BitsPerComponent", params.BitsPerComponent);
  params.Columns = Parms.IntValue("Columns", params.Columns);
  params.EarlyChange = Parms.IntValue("EarlyChange", params.EarlyChange);
  return params;
}

// Drops the entries that describe how the old data was encoded.
void DropEncoding(TPDFDictionary& Dict) {
  Dict.PurgeKey("Filter");
  Dict.PurgeKey("DecodeParms");
  Dict.PurgeKey("DP");
}

}  // namespace

std::string TPDFStream::GetDecodedStream() const {
  if (FDictionary == nullptr) return FStream;
  std::vector<std::string> filters;
  TPDFObject* filter = FDictionary->FindValueByKeyName("Filter", true);
  if (auto* name = PDFCast<TPDFName>(filter)) {
    filters.push_back(name->Name());
  } else if (auto* list = PDFCast<TPDFArray>(filter)) {
    for (int i = 0; i < list->Count(); ++i)
      if (auto* item = PDFCast<TPDFName>(list->GetItem(i))) filters.push_back(item->Name());
  }
  if (filters.empty()) return FStream;

  std::vector<const TPDFDictionary*> parms(filters.size(), nullptr);
  TPDFObject* parmsValue = FDictionary->FindValueByKeyName("DecodeParms", true);
  if (parmsValue == nullptr) parmsValue = FDictionary->FindValueByKeyName("DP", true);
  if (auto* single = PDFCast<TPDFDictionary>(parmsValue)) {
    parms[0] = single;
  } else if (auto* list = PDFCast<TPDFArray>(parmsValue)) {
    for (size_t i = 0; i < parms.size() && static_cast<int>(i) < list->Count(); ++i)
      parms[i] = PDFCast<TPDFDictionary>(list->GetItem(static_cast<int>(i)));
  }

  std::string data = FStream;
  for (size_t i = 0; i < filters.size(); ++i) {
    if (parms[i] != nullptr) {
      const TPDFFilterParams params = ReadParams(*parms[i]);
      data = ApplyDecodeFilter(filters[i], &params, std::move(data));
    } else {
      data = ApplyDecodeFilter(filters[i], nullptr, std::move(data));
    }
  }
  return data;
}

WideString TPDFStream::GetDecodedTextStream() const { return DecodeTextString(GetDecodedStream()); }

void TPDFStream::SetTo(std::string NewStream, bool Compress) {
  if (Compress) NewStream = DeflateString(NewStream);  // raises rather than store a bad stream
  SetStream(std::move(NewStream));
  if (FDictionary == nullptr) return;
  DropEncoding(*FDictionary);
  if (Compress) FDictionary->Add("Filter", Owner()->NewCommonName("FlateDecode"));
}

void TPDFStream::SetToTextString(const WideString& NewStream, bool Compress) {
  SetTo(EncodeTextString(NewStream), Compress);
}

void TPDFStream::ReadFromStream(TStream& Stream, bool Deflate) {
  Stream.SetPosition(0);
  std::string data = Stream.ReadRemaining();
  if (data.empty()) {
    SetStream(std::move(data));
    return;
  }
  SetTo(std::move(data), Deflate);
}

}  // namespace zenta
