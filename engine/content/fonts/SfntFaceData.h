#pragma once
// The bytes of one TrueType face as a font file of its own, for embedding.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zenta {

// FileData itself for a plain TrueType file; a member of a collection is rebuilt standalone
// (its own directory, its tables copied after it). Nothing when the face cannot be read or has
// no TrueType outlines (CFF data cannot be a TrueType font file).
std::optional<std::string> StandaloneTrueTypeFace(std::string_view FileData, uint32_t FaceIndex);

}  // namespace zenta
