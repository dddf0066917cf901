#include "app/wrapper/WatermarkFontPlan.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/wrapper/WrapperFontNames.h"
#include "engine/base/WideText.h"
#include "engine/content/fonts/FontDataTables.h"
#include "engine/content/fonts/TFontServices.h"
#include "engine/content/fonts/Type1Face.h"

namespace folivane {
namespace {

// The characters of Text a face must hold: line breaks and other controls draw nothing.
std::u32string DrawnCharacters(const WideString& Text) {
  std::u32string characters;
  for (size_t i = 0; i < Text.size(); ++i) {
    char32_t c = Text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (Text[++i] - 0xDC00);
    if (c >= 0x20) characters += c;
  }
  return characters;
}

bool HoldsAll(const zenta::TFontFace* Face, const std::u32string& Characters) {
  return Face != nullptr && std::all_of(Characters.begin(), Characters.end(),
                                        [Face](char32_t c) { return Face->HasCharacter(c); });
}

// The family fontconfig gives the face's file.
WideString FamilyOfFace(const zenta::TFontFace& Face) {
  int count = 0;
  const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(
      FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(Face.FilePath().c_str()), Face.FaceIndex(), nullptr,
                      &count),
      FcPatternDestroy);
  FcChar8* family = nullptr;
  if (!pattern || FcPatternGetString(pattern.get(), FC_FAMILY, 0, &family) != FcResultMatch) return {};
  return zenta::WideFromUtf8(reinterpret_cast<const char*>(family));
}

}  // namespace

bool InCharsetCodePage(uint8_t Charset, const WideString& Text) {
  const auto bytes = zenta::CodePageCharacters(CharsetCodePage(Charset));
  // A double-byte code page has no table of single bytes: its text takes the subset.
  if (bytes.empty()) return false;
  return std::all_of(Text.begin(), Text.end(), [&bytes](char16_t c) {
    return c != 0 && std::find(bytes.begin(), bytes.end(), c) != bytes.end();
  });
}

TWatermarkFontPlan PlanWatermarkFont(const TFontRecord& Font, const WideString& Text) {
  TWatermarkFontPlan plan;
  plan.font = Font;
  plan.subset = !InCharsetCodePage(Font.Charset, Text);
  const std::u32string characters = DrawnCharacters(Text);
  const zenta::TFontRequest request{zenta::Utf8FromWide(Font.Name), (Font.Style & fsBold) != 0,
                                    (Font.Style & fsItalic) != 0};
  auto& services = zenta::TFontServices::Instance();
  // A Type 1 program is embedded whole, so the watermark looks the same in every reader (the
  // code-page TrueType font is named, not embedded).
  if (std::string program = services.Type1Program(request); !program.empty()) {
    const auto face = zenta::ReadType1Face(zenta::WideFromFileName(program));
    if (face &&
        std::all_of(characters.begin(), characters.end(), [&](char32_t c) { return face->Holds(c); })) {
      plan.usable = true;
      plan.subset = false;
      plan.type1Program = std::move(program);
      return plan;
    }
  }
  if (HoldsAll(services.Realize(request).get(), characters)) {
    plan.usable = true;
    return plan;
  }
  const auto covering = services.RealizeCovering(request, characters);
  if (!HoldsAll(covering.get(), characters)) return plan;
  plan.font.Name = FamilyOfFace(*covering);
  // A code-page font is found again by its family name alone, so that face must hold the text too.
  plan.usable =
      !plan.font.Name.empty() &&
      (plan.subset ||
       HoldsAll(services.Realize({zenta::Utf8FromWide(plan.font.Name), request.Bold, request.Italic}).get(),
                characters));
  return plan;
}

bool WatermarkFaceAvailable(const std::string& Family, bool Bold, bool Italic) {
  return zenta::TFontServices::Instance().Realize(zenta::TFontRequest{Family, Bold, Italic}) != nullptr;
}

}  // namespace folivane
