#pragma once
// Characters the fonts a test sees hold, asked of fontconfig (the configuration the tests run
// under), so that no test takes a character to be missing from every font on the machine.
#include <fontconfig/fontconfig.h>

#include <initializer_list>
#include <string>

namespace testenv {

// The UTF-8 text of the first private-use character no face fontconfig lists holds; empty when
// every candidate is held by some face.
inline std::string CharacterNoFaceHolds() {
  // A configuration of its own, as the program loads one, freed again (the library's default one
  // would live on).
  FcConfig* config = FcInitLoadConfigAndFonts();
  std::string found;
  for (const FcChar32 candidate : {0xE000u, 0xF8FEu, 0xF0000u, 0xFFFFDu, 0x10FFFDu}) {
    FcCharSet* wanted = FcCharSetCreate();
    FcCharSetAddChar(wanted, candidate);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    FcObjectSet* fields = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* faces = FcFontList(config, pattern, fields);
    const bool held = faces == nullptr || faces->nfont > 0;
    if (faces != nullptr) FcFontSetDestroy(faces);
    FcObjectSetDestroy(fields);
    FcPatternDestroy(pattern);
    FcCharSetDestroy(wanted);
    if (held) continue;
    FcChar8 utf8[8] = {};
    const int length = FcUcs4ToUtf8(candidate, utf8);
    found.assign(reinterpret_cast<const char*>(utf8), static_cast<size_t>(length));
    break;
  }
  if (config != nullptr) FcConfigDestroy(config);
  return found;
}

}  // namespace testenv
