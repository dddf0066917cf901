#include "engine/xref/TVRXRawAnalyser.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "engine/base/IntegerText.h"
#include "engine/io/StreamSearch.h"
#include "engine/syntax/BalancedDictionaryText.h"
#include "engine/syntax/PDFSyntaxTools.h"

namespace zenta {
namespace {

constexpr int64_t kScanBlock = int64_t{1} << 20;
// A header must lie in the 47 bytes before "obj"; the window reaches two bytes past the "o".
constexpr int64_t kLead = 47;
constexpr size_t kWindow = 50;
constexpr int64_t kTrailerWindow = 2048;
constexpr int64_t kLongTrailerWindow = 64 * 1024;
// The diagnostic log lists headers only up to this size.
constexpr size_t kMaxDebugListing = size_t{1} << 20;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct THeader {
  int32_t ObjNum = 0;
  int32_t GenNum = 0;
  int64_t Location = 0;
};

// Tests the 50-byte window around a letter "o" (at index 47) for "n g obj" preceded by white
// space. Bytes before the start of the file read as 0, which counts as white space.
bool TestHeader(const std::array<char, kWindow>& W, int64_t WindowStart, THeader& Header) {
  if (W[48] != 'b' || W[49] != 'j') return false;
  size_t j = 46;
  if (!IsPDFWhiteSpace(W[j])) return false;
  while (IsPDFWhiteSpace(W[j])) {
    if (j <= 1) return false;  // at the window's start: nothing before it to read
    --j;
  }
  if (!IsDigit(W[j])) return false;
  const size_t genEnd = j + 1;
  while (j > 0 && IsDigit(W[j])) --j;
  if (IsDigit(W[j]) || !IsPDFWhiteSpace(W[j])) return false;
  const size_t genStart = j + 1;
  while (IsPDFWhiteSpace(W[j])) {
    if (j <= 1) return false;  // at the window's start: nothing before it to read
    --j;
  }
  if (!IsDigit(W[j])) return false;
  const size_t numEnd = j + 1;
  while (j > 0 && IsDigit(W[j])) --j;
  if (IsDigit(W[j]) || !IsPDFWhiteSpace(W[j])) return false;
  const size_t numStart = j + 1;
  const std::string_view window(W.data(), W.size());
  Header.ObjNum = StrToIntDefA(window.substr(numStart, numEnd - numStart), -1);
  Header.GenNum = StrToIntDefA(window.substr(genStart, genEnd - genStart), -1);
  Header.Location = WindowStart + static_cast<int64_t>(numStart);
  return Header.ObjNum >= 0;  // a number too large for 32 bits is dropped
}

}  // namespace

int32_t TVRXRawAnalyser::GetObjNum(int32_t Index) const {
  return Index >= 0 && Index < ObjectCount() ? FObjNumList[static_cast<size_t>(Index)] : 0;
}

int32_t TVRXRawAnalyser::GetGenNum(int32_t Index) const {
  return Index >= 0 && Index < ObjectCount() ? FGenNumList[static_cast<size_t>(Index)] : 0;
}

int64_t TVRXRawAnalyser::GetLocation(int32_t Index) const {
  return Index >= 0 && Index < ObjectCount() ? FLocationList[static_cast<size_t>(Index)] : 0;
}

void TVRXRawAnalyser::LoadFromStream(TStream& Input) {
  // Small inputs are read in one block of their size.
  const auto block = static_cast<size_t>(std::clamp<int64_t>(Input.GetSize() + 1, 4096, kScanBlock));
  Input.Seek(0, TSeekOrigin::soBeginning);
  // The file is read once in large blocks; each block keeps the 47 bytes before its first
  // unexamined byte, and a letter "o" is examined once the two bytes after it are in memory.
  std::string buffer;
  int64_t base = 0;  // file offset of buffer[0]
  int64_t next = 0;  // first offset not yet examined
  int64_t letters = 0;
  std::string listing;
  bool atEnd = false;
  while (!atEnd) {
    const size_t kept = buffer.size();
    buffer.resize(kept + block);
    const int64_t got = Input.Read(buffer.data() + kept, static_cast<int64_t>(block));
    buffer.resize(kept + static_cast<size_t>(std::clamp<int64_t>(got, 0, static_cast<int64_t>(block))));
    atEnd = got < static_cast<int64_t>(block);
    const int64_t end = base + static_cast<int64_t>(buffer.size());
    const int64_t limit = atEnd ? end : end - 2;
    const char* const data = buffer.data();
    for (int64_t c = next; c < limit; ++c) {
      const void* found = std::memchr(data + (c - base), 'o', static_cast<size_t>(limit - c));
      if (found == nullptr) break;
      c = base + (static_cast<const char*>(found) - data);
      ++letters;
      // The window needs the two bytes after the "o", and at least 50 bytes of file.
      if (c + 3 > end || end < static_cast<int64_t>(kWindow)) continue;
      const size_t at = static_cast<size_t>(c - base);
      if (data[at + 1] != 'b' || data[at + 2] != 'j') continue;  // the window test would reject it
      std::array<char, kWindow> window{};
      const int64_t windowStart = c - kLead;
      for (size_t j = 0; j < kWindow; ++j) {
        const int64_t offset = windowStart + static_cast<int64_t>(j);
        if (offset >= 0) window[j] = data[offset - base];
      }
      THeader header;
      if (!TestHeader(window, windowStart, header) ||
          FObjNumList.size() >= std::numeric_limits<int32_t>::max())
        continue;
      FObjNumList.push_back(header.ObjNum);
      FGenNumList.push_back(header.GenNum);
      FLocationList.push_back(header.Location);
      if (listing.size() < kMaxDebugListing)
        listing += "Object (" + IntToStrA(header.ObjNum) + " " + IntToStrA(header.GenNum) +
                   " obj) found at " + IntToStrA(header.Location) + "\r\n";
    }
    next = std::max(next, limit);
    const int64_t keepFrom = std::max(base, next - kLead);
    buffer.erase(0, static_cast<size_t>(keepFrom - base));
    base = keepFrom;
  }
  const int64_t size = base + static_cast<int64_t>(buffer.size());

  FDebug += IntToStrA(letters) + " \"o\" characters in the file\r\n";
  FDebug += listing;
  FDebug += IntToStrA(ObjectCount()) + " \"obj\" tokens in the file\r\n";

  FTrailer.clear();
  const int64_t keyword = FindLastInStream(Input, "trailer", 0, size);
  if (keyword < 0) return;
  const int64_t open = FindFirstInStream(Input, "<<", keyword + 1, size);
  if (open < 0) return;
  // The dictionary runs to the ">>" that balances its "<<", so nested dictionaries stay whole.
  std::string text = ReadStreamWindow(Input, size, open, kTrailerWindow);
  size_t length = BalancedDictionaryLength(text);
  if (length == std::string::npos && static_cast<int64_t>(text.size()) == kTrailerWindow) {
    text = ReadStreamWindow(Input, size, open, kLongTrailerWindow);
    length = BalancedDictionaryLength(text);
  }
  if (length == std::string::npos) {
    // Unbalanced to the end: the text through the first ">>", if any.
    const size_t close = text.substr(0, kTrailerWindow).find(">>");
    if (close == std::string::npos) return;
    length = close + 2;
  }
  FTrailer = text.substr(0, length);
}

}  // namespace zenta
