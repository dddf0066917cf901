#pragma once
// Conversions between the engine's byte strings and UTF-16 text: the three Unicode converters
// with their forms, error modes and byte-order-mark modes, and the small wrappers built on them.
// None of these raise.
#include <string>
#include <string_view>

#include "engine/base/WideText.h"

namespace zenta {

// How the code units of a WideString are laid out. Big-endian forms hold every unit with its two
// bytes swapped, so the string's memory reads as big-endian bytes. UCS-2 forms have no surrogate
// pairs and stop at U+FFFF. Any other value makes a converter produce nothing and fail.
enum TUTF16Form : int {
  ufNone = 0,
  ufUTF16LE = 1,
  ufUTF16BE = 2,
  ufUCS2LE = 3,
  ufUCS2BE = 4,
};

// What happens at an invalid code point. Invalid: ill-formed input, a surrogate, a value above the
// target's limit, U+FDD0..U+FDEF, a value ending in FFFE or FFFF, and U+FFFD itself.
enum TUnicodeErrorMode : int {
  uemStopAndDrop = 0,  // fail; Dest keeps only a mark written by bomWrite
  uemStopAndKeep = 1,  // fail; Dest keeps what was converted before
  uemSkip = 2,
  uemReplace = 3,  // write U+FFFD
};

enum TBOMMode : int {
  bomNone = 0,         // a U+FEFF is copied like any character
  bomDropLeading = 1,  // a U+FEFF that starts the input is dropped (one mark only)
  bomWrite = 2,        // a mark is written first; a U+FEFF from the input is then copied
};

// Each returns true on success and sets Dest.
bool ConvertUTF8ToUTF16(std::string_view S, WideString& Dest, bool NoSource, TUnicodeErrorMode ErrorMode,
                        TBOMMode BOMMode, TUTF16Form TargetForm);
bool ConvertUTF16ToUTF16(std::u16string_view S, WideString& Dest, TUTF16Form SourceForm,
                         TUnicodeErrorMode ErrorMode, TBOMMode BOMMode, TUTF16Form TargetForm);
// Stop makes it produce nothing but the mark of bomWrite, and fail.
bool ConvertUTF16ToUTF8(std::u16string_view S, std::string& Dest, TUTF16Form SourceForm,
                        TUnicodeErrorMode ErrorMode, TBOMMode BOMMode, bool Stop);

// UTF-8 to UTF-16LE; invalid parts become U+FFFD, a leading mark is dropped.
WideString UTF8ToWide(std::string_view S);
// True when S converts without an invalid code point (true for an empty S).
bool IsValidUTF8(std::string_view S);
// UTF-16LE (after StripLengthMarker) to UTF-8; invalid parts become U+FFFD.
std::string WideToUTF8(std::u16string_view S);
// Bytes starting FE FF are UTF-16BE (an odd last byte is the high byte of a last unit), anything
// else UTF-8; the result is UTF-16LE without the mark.
WideString UTF8OrUTF16BEToWide(std::string_view S);

// A string may carry a length marker: a first unit $E7xx and a second $F8yy give the length
// yy * 256 + xx of the text that follows (at most what is there). Returns that text, or S whole.
WideString StripLengthMarker(std::u16string_view S);
// S as a value StripLengthMarker gives back whole: text that begins as a length marker would (two
// private-use units, read from a file say) is put behind a marker of its own length. A text of
// more units than a marker can count is returned unchanged.
WideString ShieldFromLengthMarker(std::u16string_view S);

// One UTF-16 unit per byte, of the byte's value.
WideString WidenBytes(std::string_view S);
// One byte per UTF-16 unit: its low byte.
std::string NarrowBytes(std::u16string_view S);
// One unit per byte; bytes above 126 become U+FFFD.
WideString BytesToWideASCII(std::string_view S);
// The units up to U+00FF as bytes; others are dropped.
std::string WideToLatin1Bytes(std::u16string_view S);

}  // namespace zenta
