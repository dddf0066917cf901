#include "engine/content/fonts/TFontFace.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/content/fonts/FontDataTables.h"

namespace zenta {

std::shared_ptr<const TFontFace> TFontFace::FromData(std::string Data, uint32_t FaceIndex,
                                                     std::string FilePath) {
  std::shared_ptr<TFontFace> face(new TFontFace());
  face->FReader.SkipOutlines = true;
  // The face keeps the file's bytes as they were read: one copy of a large collection is enough.
  if (!face->FReader.LoadFace(std::move(Data), FaceIndex) || !face->FReader.UnitsPerEmUsable())
    return nullptr;
  face->FFilePath = std::move(FilePath);
  face->FFaceIndex = FaceIndex;
  face->FReader.ReadMetrics(face->FMetrics);
  return face;
}

std::shared_ptr<const TFontFace> TFontFace::FromFile(const std::string& FilePath, uint32_t FaceIndex) {
  std::ifstream file(FilePath, std::ios::binary);
  if (!file) return nullptr;
  // Read into a string of the file's size: a string grown while reading would hold up to twice
  // the bytes of a large collection at its peak.
  std::error_code error;
  const auto size = std::filesystem::file_size(FilePath, error);
  if (error) return nullptr;
  std::string data(static_cast<size_t>(size), '\0');
  file.read(data.data(), static_cast<std::streamsize>(data.size()));
  data.resize(static_cast<size_t>(file.gcount()));
  return FromData(std::move(data), FaceIndex, FilePath);
}

bool TFontFace::HasTrueTypeOutlines() const {
  return FReader.FindTable("glyf") != nullptr && FReader.GetCFFDataPosition() == 0;
}

std::shared_ptr<const std::vector<TCodeKerningPair>> TFontFace::KerningPairs(int CodePage) const {
  std::lock_guard lock(FKerningLock);
  auto& pairs = FKerning[CodePage];
  if (!pairs) pairs = std::make_shared<const std::vector<TCodeKerningPair>>(MakeKerningPairs(CodePage));
  return pairs;
}

std::vector<TCodeKerningPair> TFontFace::MakeKerningPairs(int CodePage) const {
  constexpr int kWinAnsi = 1252;
  auto characters = CodePageCharacters(CodePage);
  if (characters.empty()) characters = CodePageCharacters(kWinAnsi);
  // The codes of each glyph; several codes may show one glyph (the space at 32 and 160).
  std::multimap<uint16_t, uint8_t> codesOfGlyph;
  for (int code = 0; code < 256; ++code) {
    const char32_t character =
        FMetrics.Symbol ? static_cast<char32_t>(code) : characters[static_cast<size_t>(code)];
    if (character == 0) continue;
    const uint16_t glyph = GlyphOfCharacter(character);
    if (glyph != 0) codesOfGlyph.emplace(glyph, static_cast<uint8_t>(code));
  }
  std::vector<TCodeKerningPair> pairs;
  for (const auto& kern : FReader.KernPairs()) {
    const auto firsts = codesOfGlyph.equal_range(kern.left);
    const auto seconds = codesOfGlyph.equal_range(kern.right);
    for (auto first = firsts.first; first != firsts.second; ++first) {
      for (auto second = seconds.first; second != seconds.second; ++second) {
        pairs.push_back({first->second, second->second, FReader.ScaleRounded(kern.value)});
      }
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    return a.First != b.First ? a.First < b.First : a.Second < b.Second;
  });
  // A font listing one pair twice keeps the first amount, like a lookup from the start would.
  pairs.erase(
      std::unique(pairs.begin(), pairs.end(),
                  [](const auto& a, const auto& b) { return a.First == b.First && a.Second == b.Second; }),
      pairs.end());
  return pairs;
}

}  // namespace zenta
