#pragma once
// Locating the data of a stream object in its text: where the data begins after the "stream"
// keyword, and where it ends given the declared /Length, with "endstream" as the fallback when the
// declared length is wrong. Pure text routines: every position is checked against the text. The
// direct-access reader, the document loader and the cross-reference stream reader all find stream
// data through them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zenta {

// Where the data begins after a "stream" keyword at or after ScanStart: the keyword, any blanks
// (bytes 0, 9, 12, 32), then one end of line (CR LF, CR or LF).
enum class TStreamDataStart {
  sdFound,      // Start holds the first byte of the data
  sdNone,       // no data follows: no keyword, or something other than an end of line after it
  sdUndecided,  // the text ends before the answer is known (a reader of windows reads more)
};
TStreamDataStart LocateStreamDataStart(std::string_view Text, size_t ScanStart, size_t& Start);

// The start of the data after the first "stream" keyword at or after ScanStart, for a whole object
// text. npos when fewer than 13 bytes follow ScanStart, when no keyword stands there before an
// "endobj", or when no end of line follows.
size_t FindStreamDataStart(std::string_view Text, size_t ScanStart);

struct TStreamDataRange {
  size_t Start = 0;
  size_t Length = 0;
};

// The data of a stream that begins at DataStart and declares DeclaredLength bytes:
// - the declared bytes when "endstream" follows them after nothing but white space;
// - otherwise the bytes up to the end of line before the "endstream" that closes the data: the one
//   the declared bytes run into (it starts within their last ten bytes), else the next one after
//   them (a length too short), else the first one after the data start (a length far too long, or
//   one running past the text);
// - nullopt when there is no "endstream" to go by.
// A negative DeclaredLength counts as 0.
std::optional<TStreamDataRange> CutStreamData(std::string_view Text, size_t DataStart,
                                              int64_t DeclaredLength);

}  // namespace zenta
