#include "engine/syntax/PDFStreamDataBounds.h"

#include <algorithm>

namespace zenta {
namespace {

constexpr std::string_view kStream = "stream";
constexpr std::string_view kEndStream = "endstream";

bool IsBlank(char C) { return C == 0 || C == 9 || C == 12 || C == 32; }
bool IsWhite(char C) { return IsBlank(C) || C == 10 || C == 13; }

// The end of the data that "endstream" at KeywordAt closes: the end of line before it is not data.
TStreamDataRange EndBefore(std::string_view Text, size_t DataStart, size_t KeywordAt) {
  size_t end = KeywordAt;
  if (end > DataStart && Text[end - 1] == '\n') --end;
  if (end > DataStart && Text[end - 1] == '\r') --end;
  return {DataStart, end - DataStart};
}

}  // namespace

TStreamDataStart LocateStreamDataStart(std::string_view Text, size_t ScanStart, size_t& Start) {
  if (ScanStart > Text.size()) return TStreamDataStart::sdUndecided;
  const size_t keyword = Text.find(kStream, ScanStart);
  if (keyword == std::string_view::npos) return TStreamDataStart::sdUndecided;
  size_t at = keyword + kStream.size();
  while (at < Text.size() && IsBlank(Text[at])) ++at;
  if (at >= Text.size()) return TStreamDataStart::sdUndecided;
  if (Text[at] == '\n') {
    Start = at + 1;
    return TStreamDataStart::sdFound;
  }
  if (Text[at] != '\r') return TStreamDataStart::sdNone;
  // A CR at the end of the text may still be followed by its LF.
  if (at + 1 >= Text.size()) return TStreamDataStart::sdUndecided;
  Start = Text[at + 1] == '\n' ? at + 2 : at + 1;
  return TStreamDataStart::sdFound;
}

size_t FindStreamDataStart(std::string_view Text, size_t ScanStart) {
  if (ScanStart > Text.size() || Text.size() - ScanStart < 13) return std::string_view::npos;
  const size_t keyword = Text.find(kStream, ScanStart);
  if (keyword == std::string_view::npos) return std::string_view::npos;
  // The first "stream" must be the keyword itself, not the end of an "endstream" nor one that
  // belongs to text after this object's "endobj".
  if (keyword >= ScanStart + 3 && Text.substr(keyword - 3, 3) == "end") return std::string_view::npos;
  if (Text.substr(ScanStart, keyword - ScanStart).find("endobj") != std::string_view::npos)
    return std::string_view::npos;
  size_t start = 0;
  switch (LocateStreamDataStart(Text, keyword, start)) {
    case TStreamDataStart::sdFound:
      return start;
    case TStreamDataStart::sdUndecided: {
      // The whole text is known: a CR that ends it is the end of line, and no data follows.
      size_t at = keyword + kStream.size();
      while (at < Text.size() && IsBlank(Text[at])) ++at;
      return at + 1 == Text.size() && Text[at] == '\r' ? Text.size() : std::string_view::npos;
    }
    case TStreamDataStart::sdNone:
      break;
  }
  return std::string_view::npos;
}

std::optional<TStreamDataRange> CutStreamData(std::string_view Text, size_t DataStart,
                                              int64_t DeclaredLength) {
  if (DataStart > Text.size()) return std::nullopt;
  const size_t available = Text.size() - DataStart;
  const uint64_t declared = DeclaredLength > 0 ? static_cast<uint64_t>(DeclaredLength) : 0;

  if (declared <= available) {
    const size_t end = DataStart + static_cast<size_t>(declared);
    size_t at = end;
    while (at < Text.size() && IsWhite(Text[at])) ++at;
    if (Text.substr(at).starts_with(kEndStream)) return TStreamDataRange{DataStart, end - DataStart};

    // The declared bytes run into "endstream".
    const size_t nearest = end >= DataStart + 10 ? end - 10 : DataStart;
    for (size_t k = end; k > nearest;) {
      --k;
      if (Text.substr(k).starts_with(kEndStream)) return EndBefore(Text, DataStart, k);
    }
    // Too short: stretched up to the next "endstream".
    const size_t next = Text.find(kEndStream, end);
    if (next != std::string_view::npos) return EndBefore(Text, DataStart, next);
  }
  // Far too long, or running past the text: the first "endstream" after the data start.
  const size_t first = Text.find(kEndStream, DataStart);
  if (first != std::string_view::npos) return EndBefore(Text, DataStart, first);
  return std::nullopt;
}

}  // namespace zenta
