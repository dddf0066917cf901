/*
 * Converts between UTF-16 and UTF-8, putting U+FFFD in place of anything malformed instead of
 * failing. Utf8FromWide joins a high and a low surrogate into one code point and replaces any lone
 * surrogate. WideFromUtf8 checks each sequence against the well-formed byte ranges and splits code
 * points above U+FFFF back into surrogate pairs. Both reserve one output unit per input unit as a
 * first guess.
 */
#include "engine/objects/WideText.h"

#include <cstdint>

namespace zenta {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Uses 1 byte below 0x80, 2 below 0x800, 3 below 0x10000, else 4; for example U+00E9 gives C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // For example U+1F600: minus 0x10000 is 0xF600, which gives D83D then DE00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

}  // namespace

std::string Utf8FromWide(std::u16string_view Text) {
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    char32_t unit = Text[i];
    // A high surrogate directly followed by a low one forms one code point, and both units are
    // consumed.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 &&
        Text[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (Text[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

WideString WideFromUtf8(std::string_view Text) {
  std::u16string out;
  out.reserve(Text.size());
  size_t i = 0;
  while (i < Text.size()) {
    const auto lead = static_cast<uint8_t>(Text[i]);
    if (lead < 0x80) {
      out += static_cast<char16_t>(lead);
      ++i;
      continue;
    }
    // Well-formed sequences as Unicode defines them (table 3-7); the second byte's range
    // depends on the lead so that overlongs and surrogates are refused at once.
    int length = 0;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    // The lead's payload bits; when length stays 0 this value is never used.
    char32_t cp = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    // Consume only the maximal valid prefix, so a bad byte never swallows the next character.
    int taken = 1;
    // Stops at the first out-of-range byte or at the end of the text; a lead outside every range
    // (0x80 to 0xC1, 0xF5 up) leaves length 0 and is replaced alone.
    for (; taken < length && i + taken < Text.size(); ++taken) {
      const auto next = static_cast<uint8_t>(Text[i + taken]);
      if (next < (taken == 1 ? low : 0x80) || next > (taken == 1 ? high : 0xBF)) break;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (length > 0 && taken == length) {
      AppendUtf16(out, cp);
    } else {
      out += static_cast<char16_t>(kReplacement);
    }
    // Advances by the bytes checked, at least 1, so a truncated E2 82 at the end yields one
    // replacement and ends the loop.
    i += static_cast<size_t>(taken);
  }
  return out;
}

}  // namespace zenta
