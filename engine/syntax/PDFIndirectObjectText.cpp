#include "engine/syntax/PDFIndirectObjectText.h"

#include <cmath>

#include "engine/base/IntegerText.h"
#include "engine/syntax/PDFStreamDataBounds.h"
#include "engine/syntax/PDFSyntaxTools.h"
#include "engine/syntax/TPDFDictionary.h"
#include "engine/syntax/TPDFIndRef.h"
#include "engine/syntax/TPDFNull.h"
#include "engine/syntax/TPDFNumeric.h"
#include "engine/syntax/TPDFStream.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {
namespace {

bool IsNumberChar(char C) { return (C >= '0' && C <= '9') || C == '.'; }

// The header numbers: characters before the number are dropped (one is always left), then the
// run of digits and dots (never the text's last character) is taken. 0 when it is not an integer.
int32_t TakeNumber(std::string_view& Text) {
  if (Text.size() <= 1) return 0;
  size_t skip = 0;
  while (skip + 1 < Text.size() && !IsNumberChar(Text[skip])) ++skip;
  Text.remove_prefix(skip);
  if (Text.size() <= 1) return 0;
  size_t run = 0;
  while (run + 1 < Text.size() && IsNumberChar(Text[run])) ++run;
  const std::string_view token = Text.substr(0, run);
  Text.remove_prefix(run);
  if (token.empty() || token.find('.') != std::string_view::npos) return 0;
  return StrToIntDefA(token, 0);
}

void SkipWhite(std::string_view& Text) {
  size_t skip = 0;
  while (skip < Text.size() && IsPDFWhiteSpace(Text[skip])) ++skip;
  Text.remove_prefix(skip);
}

// True when the keyword "obj" stands at the start (after white space), followed by white space, a
// delimiter or nothing; it is removed with the white space after it.
bool TakeObjKeyword(std::string_view& Text) {
  SkipWhite(Text);
  if (!Text.starts_with("obj")) return false;
  if (Text.size() > 3 && IsPDFRegular(Text[3])) return false;
  Text.remove_prefix(3);
  SkipWhite(Text);
  return true;
}

// The value of Body; a stream's data is copied only when WithData (without it the stream is
// empty and its /Length states how long the data is).
TPDFObject* ParseBody(std::string_view Body, TPDFStructure& Arena, const TPDFLengthLookup& Lookup,
                      bool WithData, int32_t LargestNumber) {
  size_t consumed = 0;
  TPDFObject* result = Arena.DecodeWithLength(Body, consumed, LargestNumber);
  auto* dictionary = PDFCast<TPDFDictionary>(result);
  if (dictionary == nullptr) return result;
  const size_t dataStart = FindStreamDataStart(Body, consumed);
  if (dataStart == std::string_view::npos) return result;
  // Without a usable /Length (missing, not a number, its own object) the data ends at "endstream".
  int64_t length = -1;
  DeclaredStreamLength(*dictionary, Lookup, length);
  const auto range = CutStreamData(Body, dataStart, length);
  if (!range) return result;
  TPDFStream* stream = Arena.NewStreamWithDict(std::string(), dictionary);
  if (WithData) {
    stream->SetStream(std::string(Body.substr(range->Start, range->Length)));
  } else {
    stream->SetStream(std::string());  // leaves /Length a number
    PDFCast<TPDFNumeric>(stream->Dictionary()->FindValueByKeyName("Length", false))
        ->SetTo(static_cast<double>(range->Length));
  }
  return stream;
}

}  // namespace

bool DeclaredStreamLength(const TPDFDictionary& Dict, const TPDFLengthLookup& Lookup, int64_t& Length) {
  TPDFObject* value = Dict.FindValueByKeyName("Length", false);
  if (auto* reference = PDFCast<TPDFIndRef>(value)) value = Lookup ? Lookup(*reference) : reference->Obj();
  const auto* number = PDFCast<TPDFNumeric>(value);
  if (number == nullptr) return false;
  const double rounded = std::nearbyint(number->AsDouble());
  if (!(std::fabs(rounded) < 9.0e18)) return false;
  Length = static_cast<int64_t>(rounded);
  return true;
}

bool ReadIndirectObjectHeader(std::string_view Text, int32_t& ObjNum, int32_t& GenNum,
                              std::string_view& Body) {
  ObjNum = TakeNumber(Text);
  GenNum = TakeNumber(Text);
  if (!TakeObjKeyword(Text)) return false;
  Body = Text;
  return true;
}

bool ReadHeaderOfObject(std::string_view Text, int32_t ObjNum, int32_t GenNum, std::string_view& Body) {
  int32_t number = 0;
  int32_t generation = 0;
  return ReadIndirectObjectHeader(Text, number, generation, Body) && number == ObjNum && generation == GenNum;
}

TPDFObject* ParseIndirectObjectText(std::string_view Text, int32_t ObjNum, int32_t GenNum,
                                    TPDFStructure& Arena, int32_t LargestNumber) {
  std::string_view body;
  if (!ReadHeaderOfObject(Text, ObjNum, GenNum, body)) return static_cast<TPDFObject*>(Arena.NewNull());
  return ParseBody(body, Arena, {}, true, LargestNumber);
}

TPDFObject* ParseIndirectObjectValue(std::string_view Text, int32_t ObjNum, int32_t GenNum,
                                     TPDFStructure& Arena, int32_t LargestNumber) {
  std::string_view body;
  if (!ReadHeaderOfObject(Text, ObjNum, GenNum, body)) return static_cast<TPDFObject*>(Arena.NewNull());
  return ParseBody(body, Arena, {}, false, LargestNumber);
}

TPDFObject* ParseIndirectObjectBodyValue(std::string_view Body, TPDFStructure& Arena, int32_t LargestNumber) {
  return ParseBody(Body, Arena, {}, false, LargestNumber);
}

TPDFObject* ParseIndirectObjectBody(std::string_view Body, TPDFStructure& Arena,
                                    const TPDFLengthLookup& Lookup, int32_t LargestNumber) {
  return ParseBody(Body, Arena, Lookup, true, LargestNumber);
}

}  // namespace zenta
