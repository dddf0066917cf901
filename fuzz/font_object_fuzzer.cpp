// What the font objects read: engine font names, /Differences arrays of any shape, collection
// members rebuilt as font files of their own, the code lists the /W and ToUnicode writers take,
// ToUnicode maps and font dictionaries of loaded documents. The first byte picks the entry (0xF0
// the ToUnicode maps, 0xF1 the font dictionaries, any other its value modulo 4); nothing may
// crash or hang, and what is written must read back.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/content/fonts/CIDFontTexts.h"
#include "engine/content/fonts/EngineFontName.h"
#include "engine/content/fonts/SfntFaceData.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/fonts/TPDFTrueTypeParser.h"
#include "engine/content/fonts/ToUnicodeMapReader.h"
#include "engine/syntax/PDFObjects.h"

using namespace zenta;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 1 << 20) return 0;
  const uint8_t entry = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (entry >= 0xF0 ? 4 + (entry & 1) : entry % 4) {
    case 0: {
      const auto face = StandaloneTrueTypeFace(bytes, entry >> 2);
      if (face && bytes.starts_with("ttcf")) {
        TPDFTrueTypeParser reader;
        reader.OnlyTables = true;
        reader.LoadFromString(*face);
        Check(reader.Loaded());
        Check(face->size() <= bytes.size() + 12 + 20 * reader.TableDirectory().size());
      }
      break;
    }
    case 1: {
      const TEngineFontName name = ParseEngineFontName(bytes);
      Check(bytes.find(name.Face) != std::string::npos);
      Check(name.CodePage >= -1);
      Check(WithoutCodePagePart(bytes).size() <= bytes.size());
      break;
    }
    case 2: {
      TPDFStructure arena;
      TPDFFont font(arena, "F");
      font.BuildEncodingCMap(entry & 4 ? "MacRomanEncoding" : "WinAnsiEncoding", arena.Decode(bytes));
      Check(font.EncodingCMap().CodespaceRanges().size() <= 1);
      for (char16_t unit = 0; unit < 0x300; ++unit)
        Check(font.GetCharacterCodes(std::u16string(1, unit)).size() <= 1);
      break;
    }
    case 4: {
      const auto entries = ReadToUnicodeMap(bytes);
      Check(entries.size() <= kMaxToUnicodeEntries);
      for (const auto& mapping : entries) Check(!mapping.Code.empty() && mapping.Code.size() <= 4);
      break;
    }
    case 5: {
      // The input as the font dictionary (object 1) a loaded document refers to.
      TPDFStructure arena;
      TPDFObject* dictionary = arena.Decode(bytes);
      arena.OnIndObjLookup = [dictionary](TPDFIndRef&, int32_t number, int32_t, TPDFObject*& obj) {
        if (number == 1) obj = dictionary;
      };
      TPDFFont font(arena, "F");
      font.PopulateFromIndRef(arena.NewIndirectRef(1, 0));
      Check(font.Widths.size() <= 65536);
      Check(font.FirstChar >= 0 && font.LastChar <= 65535);
      font.GetCharacterCodes(u"Ab\u4E2D");
      font.CharWidth('A');
      break;
    }
    default: {
      std::vector<uint16_t> codes;
      std::vector<int> widths;
      for (size_t i = 0; i + 2 < bytes.size() && codes.size() < 2000; i += 3) {
        codes.push_back(
            static_cast<uint16_t>(static_cast<uint8_t>(bytes[i]) * 256 + static_cast<uint8_t>(bytes[i + 1])));
        widths.push_back(static_cast<uint8_t>(bytes[i + 2]) % 4 * 250);
      }
      std::sort(codes.begin(), codes.end());
      codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
      widths.resize(codes.size());
      TPDFStructure arena;
      Check(PDFCast<TPDFArray>(arena.Decode(CIDWidthsText(codes, widths))) != nullptr);
      Check(IdentityToUnicodeText(codes).ends_with("end"));
      break;
    }
  }
  return 0;
}
