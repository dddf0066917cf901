#pragma once
// Locating the data of a stream object in its text: where the data begins after the "stream"
// keyword, and where it ends given the declared /Length, with "endstream" as the fallback when the
// declared length is wrong. Pure text routines: every position is checked against the text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zenta {

// The start of the data after the first "stream" keyword at or after ScanStart: the keyword, any
// blanks (bytes 0, 9, 12, 32), then one end of line (CR LF, CR or LF). npos when fewer than 13 bytes
// follow ScanStart, when no keyword stands there before an "endobj", or when no end of line follows.
size_t FindStreamDataStart(std::string_view Text, size_t ScanStart);

struct TStreamDataRange {
  size_t Start = 0;
  size_t Length = 0;
};

// The data of a stream that begins at DataStart and declares DeclaredLength bytes:
// - the declared bytes when "endstream" follows them (after at most one blank and one end of line);
// - otherwise the bytes up to the end of line before the "endstream" that closes the data: the one
//   the declared bytes run into (it starts within their last ten bytes), else the next one after
//   them (a length too short), else the last one before their end (a length far too long, or one
//   running past the text);
// - nullopt when there is no "endstream" to go by.
// A negative DeclaredLength counts as 0.
std::optional<TStreamDataRange> CutStreamData(std::string_view Text, size_t DataStart,
                                              int64_t DeclaredLength);

}  // namespace zenta
