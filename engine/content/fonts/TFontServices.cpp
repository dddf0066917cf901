/*
 * Finds installed faces through fontconfig and keeps them for the life of the services. Every
 * public method takes FLock, gets fontconfig's sorted list for the family, weight and slant from
 * SortedFonts, and filters it: sfnt faces through Candidates for Realize and RealizeCovering, Type
 * 1 fonts for Type1Program. Faces are read through Face, whose map keeps each face read
 * successfully under its file and index. Realize also remembers its answer per family, bold and
 * italic, while RealizeCovering ranks the candidates by how many characters of Text each holds and
 * keeps no answer of its own.
 */
#include "engine/content/fonts/TFontServices.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <string_view>

#include "engine/base/EngineExceptions.h"
#include "engine/content/fonts/Type1Face.h"

namespace zenta {

namespace {

// FConfig is held as void*; this gives it back its fontconfig type.
FcConfig* Config(void* config) { return static_cast<FcConfig*>(config); }

// sfnt files only: TrueType outlines, or CFF ones inside an OpenType file.
bool IsSfntFormat(FcPattern* font) {
  FcChar8* format = nullptr;
  // A font whose pattern names no format is never taken as sfnt.
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const std::string_view name(reinterpret_cast<const char*>(format));
  return name == "TrueType" || name == "CFF";
}

// The fonts fontconfig sorts for the request, best first (nothing left out); nil when none.
FcFontSet* SortedFonts(FcConfig* config, const TFontRequest& Request) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Request.Family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, Request.Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, Request.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // Both substitutions must run before sorting, or family aliases and default values would be
  // missing from the pattern.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // Trim FcFalse keeps every font, even ones adding no coverage; the caller owns the set and must
  // destroy it with FcFontSetDestroy.
  FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
  FcPatternDestroy(pattern);
  return fonts;
}

// A Type 1 font of the family (any name fontconfig lists for it, case aside) whose weight and
// slant are those asked.
bool IsType1FaceOf(FcPattern* font, const TFontRequest& Request) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
      std::string_view(reinterpret_cast<const char*>(format)) != "Type 1")
    return false;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
  FcPatternGetInteger(font, FC_SLANT, 0, &slant);
  // Any weight from demibold up counts as bold, and any slant other than roman, oblique included,
  // counts as italic.
  if ((weight >= FC_WEIGHT_DEMIBOLD) != Request.Bold || (slant != FC_SLANT_ROMAN) != Request.Italic)
    return false;
  FcChar8* family = nullptr;
  // A pattern may list several family names; each index is tried until fontconfig reports no more.
  for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n) {
    if (FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(Request.Family.c_str())) == 0)
      return true;
  }
  return false;
}

}  // namespace

TFontServices& TFontServices::Instance() {
  static TFontServices services;
  return services;
}

TFontServices::TFontServices(const std::vector<std::filesystem::path>& ExtraFontDirs) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  // FConfig is set only after loading succeeds, so the destructor never sees a failed
  // configuration.
  if (!config) throw Exception("fontconfig could not load its configuration");
  for (const auto& dir : ExtraFontDirs) {
    FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(dir.c_str()));
  }
  FConfig = config;
}

TFontServices::~TFontServices() { FcConfigDestroy(Config(FConfig)); }

std::vector<TFontServices::TCandidate> TFontServices::Candidates(const TFontRequest& Request,
                                                                 std::u32string_view Text) {
  FcFontSet* fonts = SortedFonts(Config(FConfig), Request);
  std::vector<TCandidate> candidates;
  if (!fonts) return candidates;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    // Fonts of other formats, or without a file, give no candidate.
    if (!IsSfntFormat(font) || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    // When the pattern has no index, the face index stays 0.
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    // A named instance of a variable font (index above 0xFFFF) is no face of its own.
    if (index < 0 || index > 0xFFFF) continue;
    // The file name is copied here because its bytes belong to the font set destroyed below.
    TCandidate candidate{reinterpret_cast<const char*>(file), static_cast<uint32_t>(index), 0};
    if (!Text.empty()) {
      FcCharSet* characters = nullptr;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &characters) == FcResultMatch) {
        // Repeated characters count each time: for the Text "aa", a face holding 'a' gets 2; a
        // font without a character set keeps 0.
        for (char32_t c : Text) {
          if (FcCharSetHasChar(characters, c)) ++candidate.Covered;
        }
      }
    }
    candidates.push_back(std::move(candidate));
  }
  FcFontSetDestroy(fonts);
  return candidates;
}

std::shared_ptr<const TFontFace> TFontServices::Face(const std::string& File, uint32_t Index) {
  // operator[] adds an empty entry, so a file that fails to read stays null and is read again on
  // the next request.
  auto& face = FFaces[{File, Index}];
  if (!face) face = TFontFace::FromFile(File, Index);
  return face;
}

std::shared_ptr<const TFontFace> TFontServices::Realize(const TFontRequest& Request) {
  std::lock_guard lock(FLock);
  // A request that found no face leaves its entry null, so a later call searches again.
  auto& realized = FRealized[{Request.Family, Request.Bold, Request.Italic}];
  if (realized) return realized;
  // Faces our reader cannot use (such as a unitsPerEm that cannot scale) are skipped.
  for (const auto& candidate : Candidates(Request, {})) {
    if (auto face = Face(candidate.File, candidate.Index)) return realized = face;
  }
  return nullptr;
}

std::shared_ptr<const TFontFace> TFontServices::RealizeCovering(const TFontRequest& Request,
                                                                std::u32string_view Text) {
  std::lock_guard lock(FLock);
  auto candidates = Candidates(Request, Text);
  // Best first among equals: a stable sort by coverage keeps fontconfig's order.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const TCandidate& a, const TCandidate& b) { return a.Covered > b.Covered; });
  // With empty Text every count is 0, so this falls back to fontconfig's own order.
  for (const auto& candidate : candidates) {
    if (auto face = Face(candidate.File, candidate.Index)) return face;
  }
  return nullptr;
}

std::string TFontServices::Type1Program(const TFontRequest& Request) {
  std::lock_guard lock(FLock);
  FcFontSet* fonts = SortedFonts(Config(FConfig), Request);
  if (!fonts) return {};
  std::string program;
  // The search stops at the first Type 1 font whose AFM check by Type1MetricsBeside succeeds.
  for (int i = 0; i < fonts->nfont && program.empty(); ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    if (!IsType1FaceOf(font, Request) || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
      continue;
    const std::string path(reinterpret_cast<const char*>(file));
    if (Type1MetricsBeside(path)) program = path;
  }
  FcFontSetDestroy(fonts);
  return program;
}

}  // namespace zenta
