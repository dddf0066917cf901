#include "engine/io/StreamSearch.h"

#include <algorithm>

#include "engine/io/PositionedRead.h"

namespace zenta {
namespace {

// Keywords are usually close to where a search starts: the first block is small, later ones
// grow up to the largest block.
constexpr int64_t kFirstSearchBlock = 2048;
constexpr int64_t kSearchBlock = 64 * 1024;

// One positioned read over a file (the stream's position is not used).
std::string ReadRange(TStream& Stream, int64_t Pos, int64_t Count) {
  std::string bytes(static_cast<size_t>(Count), '\0');
  const int64_t got = ReadStreamAt(Stream, Pos, bytes.data(), Count);
  bytes.resize(static_cast<size_t>(std::clamp<int64_t>(got, 0, Count)));
  return bytes;
}

}  // namespace

std::string ReadStreamWindow(TStream& Stream, int64_t Size, int64_t Pos, int64_t Count) {
  Pos = std::max<int64_t>(Pos, 0);
  if (Pos >= Size) return {};
  Count = std::min(Count, Size - Pos);
  if (Count < 1) return {};
  return ReadRange(Stream, Pos, Count);
}

int64_t FindLastInStream(TStream& Stream, std::string_view Needle, int64_t Begin, int64_t End) {
  const auto length = static_cast<int64_t>(Needle.size());
  Begin = std::max<int64_t>(Begin, 0);
  if (length == 0 || End - Begin < length) return -1;
  // Blocks overlap by length - 1 bytes, so an occurrence across a block edge is seen whole.
  int64_t blockEnd = End;
  for (int64_t span = kFirstSearchBlock;; span = std::min(span * 2, kSearchBlock)) {
    const int64_t blockStart = std::max(Begin, blockEnd - span);
    const std::string block = ReadRange(Stream, blockStart, blockEnd - blockStart);
    const size_t found = block.rfind(Needle);
    if (found != std::string::npos) return blockStart + static_cast<int64_t>(found);
    if (blockStart == Begin || static_cast<int64_t>(block.size()) < blockEnd - blockStart) return -1;
    blockEnd = blockStart + length - 1;
  }
}

int64_t FindFirstInStream(TStream& Stream, std::string_view Needle, int64_t Begin, int64_t End) {
  const auto length = static_cast<int64_t>(Needle.size());
  Begin = std::max<int64_t>(Begin, 0);
  if (length == 0 || End - Begin < length) return -1;
  int64_t blockStart = Begin;
  for (int64_t span = kFirstSearchBlock;; span = std::min(span * 2, kSearchBlock)) {
    const int64_t blockEnd = std::min(End, blockStart + span);
    const std::string block = ReadRange(Stream, blockStart, blockEnd - blockStart);
    const size_t found = block.find(Needle);
    if (found != std::string::npos) return blockStart + static_cast<int64_t>(found);
    if (blockEnd == End || static_cast<int64_t>(block.size()) < blockEnd - blockStart) return -1;
    blockStart = blockEnd - length + 1;
  }
}

}  // namespace zenta
