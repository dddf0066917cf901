// Feeds arbitrary bytes to the text converters as UTF-8, as UTF-16 units and as PDF text strings,
// and checks that the error modes agree with each other and that converted text is stable.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/base/UnicodeConversion.h"
#include "engine/filters/GlyphNames.h"
#include "engine/filters/PDFTextString.h"

using namespace zenta;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The text with every U+FFFD removed (one unit in UTF-16, EF BF BD in UTF-8).
template <class Text>
Text WithoutReplacements(const Text& text) {
  Text out;
  for (size_t i = 0; i < text.size(); ++i) {
    if constexpr (std::is_same_v<Text, WideString>) {
      if (text[i] == 0xFFFD) continue;
    } else if (text.compare(i, 3, "\xEF\xBF\xBD") == 0) {
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

// Runs one conversion under all four error modes and checks how their results relate.
template <class Text, class Run>
Text CheckErrorModes(Run run) {
  Text results[4];
  bool ok[4];
  for (int mode = 0; mode < 4; ++mode) ok[mode] = run(static_cast<TUnicodeErrorMode>(mode), results[mode]);
  Check(ok[0] == ok[1] && ok[2] && ok[3]);
  if (!ok[0]) Check(results[0].empty());
  if (ok[0]) Check(results[0] == results[3] && results[1] == results[3]);
  Check(results[3].compare(0, results[1].size(), results[1]) == 0);
  Check(results[2] == WithoutReplacements(results[3]));
  return results[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const WideString wide = CheckErrorModes<WideString>([&](TUnicodeErrorMode mode, WideString& out) {
    return ConvertUTF8ToUTF16(bytes, out, false, mode, bomNone, ufUTF16LE);
  });
  std::string utf8;
  Check(ConvertUTF16ToUTF8(wide, utf8, ufUTF16LE, uemReplace, bomNone, false));
  WideString again;
  Check(ConvertUTF8ToUTF16(utf8, again, false, uemReplace, bomNone, ufUTF16LE));
  Check(again == wide);
  Check(IsValidUTF8(utf8) == (wide.find(u'\uFFFD') == WideString::npos));

  WideString units(size / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  const std::string fromUnits = CheckErrorModes<std::string>([&](TUnicodeErrorMode mode, std::string& out) {
    return ConvertUTF16ToUTF8(units, out, ufUTF16LE, mode, bomNone, false);
  });
  Check(UTF8ToWide(fromUnits) == CheckErrorModes<WideString>([&](TUnicodeErrorMode mode, WideString& out) {
          return ConvertUTF16ToUTF16(units, out, ufUTF16LE, mode, bomDropLeading, ufUTF16LE);
        }));
  WideString bigEndian, back;
  Check(ConvertUTF16ToUTF16(wide, bigEndian, ufUTF16LE, uemReplace, bomNone, ufUTF16BE));
  Check(ConvertUTF16ToUTF16(bigEndian, back, ufUTF16BE, uemReplace, bomNone, ufUTF16LE));
  Check(back == wide);
  WideString ucs2;
  ConvertUTF16ToUTF16(units, ucs2, ufUCS2LE, uemReplace, bomNone, ufUCS2BE);
  Check(ucs2.size() == units.size());

  const WideString once = DecodeTextString(EncodeTextString(DecodeTextString(bytes)));
  Check(DecodeTextString(EncodeTextString(once)) == once);
  Check(TextToPDFDocBytes(units).size() == units.size());

  GlyphNameToUnicode(bytes);
  StandardGlyphNameIndex(bytes);
  return 0;
}
