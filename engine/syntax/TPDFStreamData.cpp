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

// Each parameter absent from Parms keeps the default that TPDFFilterParams starts with.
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

// A single /Filter name gives one step; an array gives one step per name item, and its non-name
// items are skipped. Parameters then attach to the steps by position.
std::vector<TPDFFilterStep> TPDFStream::FilterSteps() const {
  std::vector<TPDFFilterStep> steps;
  if (FDictionary == nullptr) return steps;
  // Looked up with references followed, so a /Filter given indirectly is still read.
  TPDFObject* filter = FDictionary->FindValueByKeyName("Filter", true);
  if (auto* name = PDFCast<TPDFName>(filter)) {
    steps.push_back({name->Name(), std::nullopt});
  } else if (auto* list = PDFCast<TPDFArray>(filter)) {
    for (int i = 0; i < list->Count(); ++i)
      if (auto* item = PDFCast<TPDFName>(list->GetItem(i))) steps.push_back({item->Name(), std::nullopt});
  }
  if (steps.empty()) return steps;

  TPDFObject* parmsValue = FDictionary->FindValueByKeyName("DecodeParms", true);
  // /DP is consulted only when /DecodeParms is missing.
  if (parmsValue == nullptr) parmsValue = FDictionary->FindValueByKeyName("DP", true);
  // A single dictionary belongs to the first step. In an array, the i-th dictionary goes to the
  // i-th step, extra items are ignored, and a non-dictionary such as null leaves that step without
  // Parms. For example, /Filter [/ASCII85Decode /FlateDecode] with /DecodeParms [null <</Predictor
  // 12>>] gives parameters only to the flate step.
  if (auto* single = PDFCast<TPDFDictionary>(parmsValue)) {
    steps[0].Parms = ReadParams(*single);
  } else if (auto* list = PDFCast<TPDFArray>(parmsValue)) {
    for (size_t i = 0; i < steps.size() && static_cast<int>(i) < list->Count(); ++i)
      if (auto* parms = PDFCast<TPDFDictionary>(list->GetItem(static_cast<int>(i))))
        steps[i].Parms = ReadParams(*parms);
  }
  return steps;
}

std::string TPDFStream::GetDecodedStream() const { return DecodeFilterChain(FStream, FilterSteps()); }

bool TPDFStream::DecodeInPieces(std::size_t PieceSize,
                                const std::function<void(std::string_view)>& Sink) const {
  return DecodeFilterChainInPieces(FStream, FilterSteps(), PieceSize, Sink);
}

WideString TPDFStream::GetDecodedTextStream() const { return DecodeTextString(GetDecodedStream()); }

void TPDFStream::SetTo(std::string NewStream, bool Compress) {
  // Compressing before anything is stored means a failure leaves the stream's data and dictionary
  // unchanged.
  if (Compress) NewStream = DeflateString(NewStream);  // raises rather than store a bad stream
  SetStream(std::move(NewStream));
  if (FDictionary == nullptr) return;
  // The old /Filter and parameters are dropped even when Compress is false, so raw data is never
  // paired with a stale filter; /Length was already set by SetStream.
  DropEncoding(*FDictionary);
  if (Compress) FDictionary->Add("Filter", Owner()->NewCommonName("FlateDecode"));
}

void TPDFStream::SetToTextString(const WideString& NewStream, bool Compress) {
  SetTo(EncodeTextString(NewStream), Compress);
}

void TPDFStream::ReadFromStream(TStream& Stream, bool Deflate) {
  Stream.SetPosition(0);
  std::string data = Stream.ReadRemaining();
  // Empty input skips SetTo, so /Filter and its parameters stay as they were; only the data and
  // /Length change.
  if (data.empty()) {
    SetStream(std::move(data));
    return;
  }
  SetTo(std::move(data), Deflate);
}

}  // namespace zenta
