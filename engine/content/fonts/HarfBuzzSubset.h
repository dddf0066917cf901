#pragma once
// Font subsets made by HarfBuzz's subsetter: the glyphs of the kept characters (and the glyphs
// they are built of), the layout tables dropped.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zenta {

// The subset of face FaceIndex of the font file, or nothing when the file cannot be read or
// subset.
std::optional<std::string> SubsetFontFile(const std::string& FilePath, uint32_t FaceIndex,
                                          std::span<const char32_t> Keep);

}  // namespace zenta
