/*
 * Converts between UTF-8 and the UTF-16 forms through one template loop. A source struct decodes
 * code points with the codec, and Convert checks each against the target's limit and the
 * noncharacter rules. Convert then applies the byte-order-mark and error modes, and a target
 * struct encodes what it keeps. The public converters clear Dest, check the forms, reserve space
 * and pick the limit, while the wrappers fix the modes. The length-marker and byte widen/narrow
 * routines work on units directly, without the converter.
 */
#include "engine/base/UnicodeConversion.h"

#include <algorithm>
#include <utility>

#include "engine/base/UnicodeCodec.h"

namespace zenta {
namespace {

// Relies on ufUTF16LE..ufUCS2BE being 1..4, so ufNone and any other int are refused.
bool IsUTF16Form(int Form) { return Form >= ufUTF16LE && Form <= ufUCS2BE; }
bool IsBigEndianForm(int Form) { return Form == ufUTF16BE || Form == ufUCS2BE; }
bool IsUCS2Form(int Form) { return Form == ufUCS2LE || Form == ufUCS2BE; }

bool IsValidCodePoint(char32_t CodePoint, char32_t Limit) {
  if (CodePoint > Limit) return false;
  if (CodePoint >= 0xD800 && CodePoint <= 0xDFFF) return false;
  if (CodePoint >= 0xFDD0 && CodePoint <= 0xFDEF) return false;
  // Catches the last two code points of every plane, e.g. U+FFFE, U+1FFFF and U+10FFFF, since each
  // masks to 0xFFFE.
  if ((CodePoint & 0xFFFE) == 0xFFFE) return false;
  // A U+FFFD in the input therefore counts as invalid too.
  return CodePoint != kReplacementCharacter;
}

// The common loop of the three converters. Next() decodes the next input code point; Out
// collects the target and knows how to append one code point.
template <class Source, class Target>
bool Convert(Source& In, Target& Out, TUnicodeErrorMode ErrorMode, TBOMMode BOMMode, char32_t Limit) {
  if (BOMMode == bomWrite) Out.Append(kByteOrderMark);
  // The size after any written mark, so a failing uemStopAndDrop cuts Dest back to just that mark.
  const size_t markEnd = Out.Size();
  bool atStart = true;
  while (!In.AtEnd()) {
    const TDecodedCodePoint decoded = In.Next();
    // True only on the first pass, even when that first code point turns out invalid. A U+FEFF
    // after a skipped bad sequence is then kept as text.
    const bool first = std::exchange(atStart, false);
    if (decoded.WellFormed && IsValidCodePoint(decoded.Value, Limit)) {
      // Only the input's first code point can be its mark; a later U+FEFF is text even when
      // nothing was written before it. bomWrite has written its own mark and keeps the input's.
      if (first && decoded.Value == kByteOrderMark && BOMMode == bomDropLeading) continue;
      Out.Append(decoded.Value);
      continue;
    }
    switch (ErrorMode) {
      case uemSkip:
        break;
      case uemReplace:
        Out.Append(kReplacementCharacter);
        break;
      case uemStopAndKeep:
        return false;
      // Covers uemStopAndDrop and any other mode value.
      default:
        Out.Truncate(markEnd);
        return false;
    }
  }
  return true;
}

struct UTF8Source {
  std::string_view S;
  size_t Pos = 0;
  bool AtEnd() const { return Pos >= S.size(); }
  TDecodedCodePoint Next() { return DecodeUTF8(S, Pos); }
};

struct UTF16Source {
  std::u16string_view S;
  TUTF16Form Form;
  size_t Pos = 0;
  bool AtEnd() const { return Pos >= S.size(); }
  // UCS-2 sources decode with pairs off, so each surrogate unit is ill-formed on its own.
  TDecodedCodePoint Next() { return DecodeUTF16(S, Pos, IsBigEndianForm(Form), !IsUCS2Form(Form)); }
};

struct UTF16Target {
  WideString& Dest;
  bool BigEndian;
  size_t Size() const { return Dest.size(); }
  void Append(char32_t CodePoint) { AppendUTF16(Dest, CodePoint, BigEndian); }
  void Truncate(size_t Length) { Dest.resize(Length); }
};

struct UTF8Target {
  std::string& Dest;
  size_t Size() const { return Dest.size(); }
  void Append(char32_t CodePoint) { AppendUTF8(Dest, CodePoint); }
  void Truncate(size_t Length) { Dest.resize(Length); }
};

constexpr char32_t kUTF16Limit = 0x10FFFF;
constexpr char32_t kUCS2Limit = 0xFFFF;

bool ConvertToUTF16(auto& In, WideString& Dest, TUnicodeErrorMode ErrorMode, TBOMMode BOMMode,
                    TUTF16Form TargetForm) {
  UTF16Target out{Dest, IsBigEndianForm(TargetForm)};
  // A UCS-2 target caps at U+FFFF, so a supplementary code point is invalid there instead of
  // becoming a pair.
  return Convert(In, out, ErrorMode, BOMMode, IsUCS2Form(TargetForm) ? kUCS2Limit : kUTF16Limit);
}

bool StartsWithLengthMarker(std::u16string_view S) {
  // Only the high bytes identify the marker; the two low bytes carry the length.
  return S.size() >= 2 && (S[0] >> 8) == 0xE7 && (S[1] >> 8) == 0xF8;
}

}  // namespace

bool ConvertUTF8ToUTF16(std::string_view S, WideString& Dest, bool NoSource, TUnicodeErrorMode ErrorMode,
                        TBOMMode BOMMode, TUTF16Form TargetForm) {
  Dest.clear();
  if (NoSource || !IsUTF16Form(TargetForm)) return false;
  // Each UTF-8 sequence of n bytes yields at most n units, and an ill-formed part consumes at
  // least one byte for one unit. The +1 leaves room for a written mark.
  Dest.reserve(S.size() + 1);
  UTF8Source in{S};
  return ConvertToUTF16(in, Dest, ErrorMode, BOMMode, TargetForm);
}

bool ConvertUTF16ToUTF16(std::u16string_view S, WideString& Dest, TUTF16Form SourceForm,
                         TUnicodeErrorMode ErrorMode, TBOMMode BOMMode, TUTF16Form TargetForm) {
  Dest.clear();
  if (!IsUTF16Form(SourceForm) || !IsUTF16Form(TargetForm)) return false;
  Dest.reserve(S.size() + 1);
  UTF16Source in{S, SourceForm};
  return ConvertToUTF16(in, Dest, ErrorMode, BOMMode, TargetForm);
}

bool ConvertUTF16ToUTF8(std::u16string_view S, std::string& Dest, TUTF16Form SourceForm,
                        TUnicodeErrorMode ErrorMode, TBOMMode BOMMode, bool Stop) {
  Dest.clear();
  if (!IsUTF16Form(SourceForm)) return false;
  // Stop is tested after the form check, so an invalid SourceForm fails with Dest empty even under
  // bomWrite.
  if (Stop) {
    if (BOMMode == bomWrite) AppendUTF8(Dest, kByteOrderMark);
    return false;
  }
  Dest.reserve(S.size() + S.size() / 2 + 3);
  UTF16Source in{S, SourceForm};
  UTF8Target out{Dest};
  return Convert(in, out, ErrorMode, BOMMode, kUTF16Limit);
}

WideString UTF8ToWide(std::string_view S) {
  WideString result;
  ConvertUTF8ToUTF16(S, result, false, uemReplace, bomDropLeading, ufUTF16LE);
  return result;
}

bool IsValidUTF8(std::string_view S) {
  WideString ignored;
  // Any invalid code point fails. Well-formed UTF-8 holding U+FFFD or a noncharacter is therefore
  // reported invalid.
  return ConvertUTF8ToUTF16(S, ignored, false, uemStopAndDrop, bomDropLeading, ufUTF16LE);
}

std::string WideToUTF8(std::u16string_view S) {
  std::string result;
  // Strips the length marker first, so the marker units never reach the output.
  ConvertUTF16ToUTF8(StripLengthMarker(S), result, ufUTF16LE, uemReplace, bomDropLeading, false);
  return result;
}

WideString UTF8OrUTF16BEToWide(std::string_view S) {
  // Only a leading FE FF switches to UTF-16BE; everything else, including an odd one-byte input,
  // is read as UTF-8.
  if (S.size() < 2 || static_cast<unsigned char>(S[0]) != 0xFE || static_cast<unsigned char>(S[1]) != 0xFF)
    return UTF8ToWide(S);
  // Units in big-endian form: the first byte of each pair is the unit's high byte, so it lands in
  // the low half of the stored (byte-swapped) unit; an odd last byte gets a zero low byte.
  WideString units((S.size() + 1) / 2, u'\0');
  for (size_t i = 0; i < S.size(); ++i) {
    const auto byte = static_cast<unsigned char>(S[i]);
    // For bytes FE FF 00 41, units[0] is 0xFFFE and units[1] is 0x4100. Swapped, they read U+FEFF,
    // which bomDropLeading drops, and U+0041.
    units[i / 2] |= static_cast<char16_t>(i % 2 == 0 ? byte : byte << 8);
  }
  WideString result;
  ConvertUTF16ToUTF16(units, result, ufUTF16BE, uemReplace, bomDropLeading, ufUTF16LE);
  return result;
}

WideString StripLengthMarker(std::u16string_view S) {
  if (StartsWithLengthMarker(S)) {
    // Units E705 F801 give 1 * 256 + 5 = 261; std::min clamps that to the units actually present.
    const size_t length = static_cast<size_t>(S[1] & 0xFF) * 256 + (S[0] & 0xFF);
    return WideString(S.substr(2, std::min(length, S.size() - 2)));
  }
  return WideString(S);
}

WideString ShieldFromLengthMarker(std::u16string_view S) {
  // The marker holds 16 bits, hence the size limit. A 3-unit text that starts like a marker gets
  // E703 F800 in front, which StripLengthMarker reads back as exactly those 3 units.
  if (!StartsWithLengthMarker(S) || S.size() > 0xFFFF) return WideString(S);
  WideString marked;
  marked.reserve(S.size() + 2);
  marked += static_cast<char16_t>(0xE700 | (S.size() & 0xFF));
  marked += static_cast<char16_t>(0xF800 | (S.size() >> 8));
  marked += S;
  return marked;
}

WideString WidenBytes(std::string_view S) {
  WideString result(S.size(), u'\0');
  std::transform(S.begin(), S.end(), result.begin(),
                 [](char c) { return static_cast<char16_t>(static_cast<unsigned char>(c)); });
  return result;
}

std::string NarrowBytes(std::u16string_view S) {
  std::string result(S.size(), '\0');
  // A unit above 0xFF loses its high byte: U+0141 becomes byte 0x41.
  std::transform(S.begin(), S.end(), result.begin(), [](char16_t c) { return static_cast<char>(c & 0xFF); });
  return result;
}

WideString BytesToWideASCII(std::string_view S) {
  WideString result(S.size(), u'\0');
  std::transform(S.begin(), S.end(), result.begin(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // 127 is also replaced; bytes below 32 pass through as themselves.
    return byte > 126 ? static_cast<char16_t>(kReplacementCharacter) : static_cast<char16_t>(byte);
  });
  return result;
}

std::string WideToLatin1Bytes(std::u16string_view S) {
  std::string result;
  result.reserve(S.size());
  for (char16_t c : S)
    if (c <= 0xFF) result += static_cast<char>(c);
  return result;
}

}  // namespace zenta
