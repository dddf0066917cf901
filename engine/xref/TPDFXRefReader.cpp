#include "engine/xref/TPDFXRefReader.h"

#include <algorithm>

#include "engine/base/AnsiStringRoutines.h"
#include "engine/base/IntegerText.h"
#include "engine/io/StreamSearch.h"
#include "engine/xref/TXRefChainReader.h"

namespace zenta {
namespace {

// Text between "startxref" and the end marker longer than this is looked at only in its last
// part; the value is taken from the last line alone.
constexpr int64_t kMaxStartXRefText = int64_t{1} << 20;

bool IsLineBreak(char c) { return c == '\r' || c == '\n' || c == '\0'; }

// The last line of Text as the engine string list splits it: lines end at CR, LF, CR LF or NUL,
// and a break at the very end ends the last line rather than starting an empty one.
std::string_view LastLine(std::string_view Text) {
  if (!Text.empty() && IsLineBreak(Text.back())) {
    const bool pair = Text.size() >= 2 && Text.substr(Text.size() - 2) == "\r\n";
    Text.remove_suffix(pair ? 2 : 1);
  }
  size_t start = Text.size();
  while (start > 0 && !IsLineBreak(Text[start - 1])) --start;
  return Text.substr(start);
}

int64_t LineValue(std::string_view Line) {
  std::string value = TrimA(Line);
  if (const size_t comment = value.find('%'); comment != std::string::npos)
    value = TrimA(value.substr(0, comment));
  return StrToInt64DefA(value, 0);
}

}  // namespace

TPDFXRefReader::TPDFXRefReader(TStream& Stream) : FStream(Stream) {}

size_t TPDFXRefReader::EntryBudget(int64_t FileSize) {
  constexpr size_t kMinEntryBudget = 1000000;
  return std::max(kMinEntryBudget, static_cast<size_t>(std::max<int64_t>(FileSize, 0) / 4));
}

int64_t TPDFXRefReader::FindXRefPos() {
  const int64_t size = std::max<int64_t>(FStream.GetSize(), 0);
  const int64_t tailStart = std::max<int64_t>(size - 10, 0);
  const std::string tail = ReadStreamWindow(FStream, size, tailStart, 10);
  int64_t endPos = -1;
  const size_t marker = tail.find("%%E");
  if (marker != std::string::npos && tail.compare(marker, 5, "%%EOF") != 0) {
    endPos = tailStart + static_cast<int64_t>(tail.rfind("%%E"));  // a cut-off end marker
  } else {
    endPos = FindLastInStream(FStream, "%%EOF", 0, size);
    if (endPos < 0) return 0;
  }
  const int64_t keyword = FindLastInStream(FStream, "startxref", 0, endPos);
  if (keyword < 0) return 0;
  const int64_t from = std::max(keyword + 9, endPos - kMaxStartXRefText);
  const bool cut = from > keyword + 9;
  const std::string text = ReadStreamWindow(FStream, size, from, endPos - from);
  const std::string_view line = LastLine(text);
  // A last line that does not begin inside the text read is longer than any number line.
  if (cut && line.data() == text.data()) return 0;
  return LineValue(line);
}

bool TPDFXRefReader::ReadXRef(int64_t Start) {
  TXRefChainReader chain(FStream, {OnXRefItem, OnXRefTrailer, OnXRefRead}, FHybrid);
  return chain.ReadChain(Start);
}

}  // namespace zenta
