#include "engine/syntax/PDFStreamDataBounds.h"

#include <algorithm>

namespace zenta {
namespace {

constexpr std::string_view kStream = "stream";
constexpr std::string_view kEndStream = "endstream";

bool IsBlank(char C) { return C == 0 || C == 9 || C == 12 || C == 32; }

// The end of the data that "endstream" at KeywordAt closes: the end of line before it is not data.
TStreamDataRange EndBefore(std::string_view Text, size_t DataStart, size_t KeywordAt) {
  size_t end = KeywordAt;
  if (end > DataStart && Text[end - 1] == '\n') --end;
  if (end > DataStart && Text[end - 1] == '\r') --end;
  return {DataStart, end - DataStart};
}

}  // namespace

size_t FindStreamDataStart(std::string_view Text, size_t ScanStart) {
  if (ScanStart > Text.size() || Text.size() - ScanStart < 13) return std::string_view::npos;
  const size_t keyword = Text.find(kStream, ScanStart);
  if (keyword == std::string_view::npos) return std::string_view::npos;
  // The first "stream" must be the keyword itself, not the end of an "endstream" nor one that
  // belongs to text after this object's "endobj".
  if (keyword >= ScanStart + 3 && Text.substr(keyword - 3, 3) == "end") return std::string_view::npos;
  if (Text.substr(ScanStart, keyword - ScanStart).find("endobj") != std::string_view::npos)
    return std::string_view::npos;

  size_t at = keyword + kStream.size();
  while (at < Text.size() && IsBlank(Text[at])) ++at;
  if (at >= Text.size()) return std::string_view::npos;
  if (Text[at] == '\r') {
    ++at;
    if (at < Text.size() && Text[at] == '\n') ++at;
    return at;
  }
  if (Text[at] == '\n') return at + 1;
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
    if (at < Text.size() && IsBlank(Text[at])) ++at;
    if (at < Text.size() && Text[at] == '\r') ++at;
    if (at < Text.size() && Text[at] == '\n') ++at;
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
    // Far too long: the last "endstream" inside the declared bytes.
    const size_t last = Text.rfind(kEndStream, end);
    if (last != std::string_view::npos && last >= DataStart) return EndBefore(Text, DataStart, last);
    return std::nullopt;
  }

  // The declared bytes run past the text: the data ends at its last "endstream".
  const size_t last = Text.rfind(kEndStream);
  if (last != std::string_view::npos && last >= DataStart) return EndBefore(Text, DataStart, last);
  return std::nullopt;
}

}  // namespace zenta
