// Font files as they might come from a damaged disk or a hostile document: the TrueType reader
// must stay inside the data, keep its counts bounded by it, and answer every lookup; the offset
// shift must write only inside the bytes it is given.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/content/fonts/CFFGlyphCodes.h"
#include "engine/content/fonts/TPDFTrueTypeParser.h"

using namespace zenta;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string font(reinterpret_cast<const char*>(data), size);
  TPDFTrueTypeParser parser;
  parser.LoadFromString(font);
  parser.ReadNameTable();
  Check(parser.PostScriptName().size() <= 63);
  Check(parser.TableDirectory().size() <= size / 16);
  Check(parser.GlyphCount() <= 65535);
  Check(parser.PostCount() <= 65535);
  size_t codes = 0;
  for (int i = 0; i < parser.cmapCount(); ++i) {
    const auto record = parser.Getcmap(i);
    Check(record.Codes.size() == record.GlyfID.size());
    codes += record.Codes.size();
    for (size_t c = 0; c < record.Codes.size() && c < 64; ++c)
      Check(parser.GlyphOfCode(i, record.Codes[c]) == record.GlyfID[c]);
  }
  Check(codes <= size_t{16} * 65536);
  TPDFTTFontMetrics metrics;
  parser.ReadMetrics(metrics);
  for (int g = 0; g < parser.GlyphCount() && g < 64; ++g) {
    parser.GetGlyphData(g);
    parser.GetWidth(g);
    parser.RoundedAdvance(static_cast<uint32_t>(g));
  }
  for (uint32_t c : {0x20u, 0x41u, 0xE9u, 0x4E2Du, 0xF041u}) parser.GlyphOfCharacter(c);
  parser.HasPostName("space");
  Check(parser.GetCFFData().size() <= size);
  // The input read as a bare CFF program too: one code per glyph, never more glyphs than bytes.
  if (const auto codes = ReadCFFGlyphCodes(font)) Check(!codes->Codes.empty() && codes->Codes.size() <= size);

  std::string shifted = font;
  parser.ShiftTableOffsets(shifted, size > 0 ? data[0] * 16u : 0u);
  Check(shifted.size() == font.size());

  TPDFTrueTypeParser face;
  face.SkipOutlines = true;
  face.LoadFace(font, size > 1 ? data[1] % 3 : 0);
  return 0;
}
