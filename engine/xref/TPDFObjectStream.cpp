#include "engine/xref/TPDFObjectStream.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/syntax/TPDFArray.h"
#include "engine/syntax/TPDFDictionary.h"
#include "engine/syntax/TPDFNumeric.h"
#include "engine/syntax/TPDFObjectParser.h"
#include "engine/syntax/TPDFStream.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {
namespace {

// An item that is a whole number from 0 up, else -1.
int64_t WholeNumber(const TPDFArray& Array, int64_t Index) {
  const auto* number = PDFCast<TPDFNumeric>(Array.GetItem(static_cast<int>(Index)));
  if (number == nullptr) return -1;
  const double value = number->AsDouble();
  if (!(value >= 0) || value > 9.0e15 || value != std::floor(value)) return -1;
  return static_cast<int64_t>(value);
}

// The header's first Count values when every one is a run of at most 15 digits, as writers write
// them, read without the parser (which reads such a run as the same whole number): false for any
// other header, which the parser then reads.
bool ReadPlainHeader(std::string_view Header, int64_t Count, std::vector<int64_t>& Values) {
  const auto white = [](char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
  };
  Values.clear();
  size_t at = 0;
  while (static_cast<int64_t>(Values.size()) < Count) {
    while (at < Header.size() && white(Header[at])) ++at;
    const size_t start = at;
    int64_t value = 0;
    while (at < Header.size() && Header[at] >= '0' && Header[at] <= '9' && at - start < 15)
      value = value * 10 + (Header[at++] - '0');
    if (at == start || (at < Header.size() && !white(Header[at]))) return false;
    Values.push_back(value);
  }
  return true;
}

}  // namespace

bool ReadObjectStreamHeader(std::string_view Header, int64_t Count, TPDFStructure& Arena,
                            const std::function<void(TPDFObject* Value)>& Visit) {
  try {
    size_t at = 0;
    for (int64_t read = 0; read < Count; ++read) {
      TPDFObjectParser parser(Arena, Header.substr(at), TPDFStructure::kAnyObjectNumber);
      size_t used = 0;
      TPDFObject* value = parser.ParseOne(used);
      if (value == nullptr) break;
      Visit(value);
      at += used;
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

TPDFObjectStream::TPDFObjectStream(const TPDFStream& Stream) {
  const TPDFDictionary* dictionary = Stream.Dictionary();
  if (dictionary != nullptr) {
    First = dictionary->IntValue("First", 0);
    N = dictionary->IntValue("N", 0);
  }
  DecodedStream = Stream.GetDecodedStream();
  ReadHeader(*Stream.Owner(), Stream.IsIndirect() ? Stream.IndObjNum() : 0);
}

TPDFObjectStream::TPDFObjectStream(std::string Decoded, int64_t FirstValue, int64_t NValue, int32_t OwnNumber)
    : DecodedStream(std::move(Decoded)), FOwnArena(std::make_unique<TPDFStructure>()) {
  constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
  First = static_cast<int32_t>(std::clamp<int64_t>(FirstValue, -1, kLargest));
  N = static_cast<int32_t>(std::clamp<int64_t>(NValue, -1, kLargest));
  ReadHeader(*FOwnArena, OwnNumber);
}

TPDFObjectStream::~TPDFObjectStream() = default;

void TPDFObjectStream::ReadHeader(TPDFStructure& Arena, int32_t OwnNumber) {
  const auto dataSize = static_cast<int64_t>(DecodedStream.size());
  if (First <= 0 || First > dataSize) return;
  if (N <= 0) return;
  const std::string_view header = std::string_view(DecodedStream).substr(0, static_cast<size_t>(First));
  // Most headers are plain numbers: read without making an object of each (a file of thousands
  // of objects in object streams has thousands of header values).
  std::vector<int64_t> values;
  if (!ReadPlainHeader(header, 2 * int64_t{N}, values)) {
    TPDFArray* pairs = Arena.NewArray();
    if (!ReadObjectStreamHeader(header, 2 * int64_t{N}, Arena,
                                [pairs](TPDFObject* Value) { pairs->Add(Value); }))
      return;
    FHeaderValues = static_cast<size_t>(pairs->Count());
    if (pairs->Count() < 2 * int64_t{N}) return;
    values.resize(static_cast<size_t>(pairs->Count()));
    for (int i = 0; i < pairs->Count(); ++i) values[static_cast<size_t>(i)] = WholeNumber(*pairs, i);
  }
  FHeaderValues = values.size();

  FValid = true;
  FPairs.resize(static_cast<size_t>(N));
  for (int32_t i = 0; i < N; ++i) {
    TPair& pair = FPairs[static_cast<size_t>(i)];
    pair.Number = values[2 * static_cast<size_t>(i)];
    pair.Offset = values[2 * static_cast<size_t>(i) + 1];
    // A header value that is no whole number leaves the pairs after it in doubt: the stream is
    // corrupt, and none of its objects is read (as qpdf and mutool read it).
    if (pair.Number < 0 || pair.Offset < 0) {
      FValid = false;
      FPairs.clear();
      FStarts.clear();
      FByNumber.clear();
      return;
    }
    // A stream cannot hold itself: such a pair claims nothing.
    if (pair.Offset > dataSize - First || (OwnNumber > 0 && pair.Number == OwnNumber)) pair.Offset = -1;
    if (pair.Offset >= 0) FStarts.push_back({pair.Offset, i});
    if (pair.Number <= std::numeric_limits<int32_t>::max()) FByNumber.push_back({pair.Number, i});
  }
  // Sorted, each value kept once with its first pair.
  for (std::vector<TFirstPair>* firsts : {&FStarts, &FByNumber}) {
    std::sort(firsts->begin(), firsts->end(), [](const TFirstPair& A, const TFirstPair& B) {
      return A.Value < B.Value || (A.Value == B.Value && A.Pair < B.Pair);
    });
    firsts->erase(std::unique(firsts->begin(), firsts->end(),
                              [](const TFirstPair& A, const TFirstPair& B) { return A.Value == B.Value; }),
                  firsts->end());
  }
}

const TPDFObjectStream::TFirstPair* TPDFObjectStream::FindFirst(const std::vector<TFirstPair>& Firsts,
                                                                int64_t Value) {
  const auto found = std::lower_bound(Firsts.begin(), Firsts.end(), Value,
                                      [](const TFirstPair& Item, int64_t V) { return Item.Value < V; });
  return found != Firsts.end() && found->Value == Value ? &*found : nullptr;
}

bool TPDFObjectStream::ObjectText(int32_t ObjNum, int32_t Index, std::string_view& Text) const {
  if (!FValid) return false;
  if (Index < 0 || Index >= N || FPairs[static_cast<size_t>(Index)].Number != ObjNum) {
    // Some writers give wrong indexes; the header itself says where the number stands.
    const TFirstPair* found = FindFirst(FByNumber, ObjNum);
    if (found == nullptr) return false;
    Index = found->Pair;
  }
  const int64_t start = FPairs[static_cast<size_t>(Index)].Offset;
  const TFirstPair* owner = start < 0 ? nullptr : FindFirst(FStarts, start);
  if (owner == nullptr || owner->Pair != Index) return false;
  const TFirstPair* next = owner + 1;
  const int64_t end = next != FStarts.data() + FStarts.size()
                          ? next->Value
                          : static_cast<int64_t>(DecodedStream.size()) - First;
  Text = std::string_view(DecodedStream)
             .substr(static_cast<size_t>(First + start), static_cast<size_t>(end - start));
  return true;
}

}  // namespace zenta
