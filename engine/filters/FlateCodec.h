#pragma once
// zlib (Flate) compression of stream data, and its decompression with the decoded size capped
// by GetMaxDecodedSize().
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/filters/DecodeStage.h"
#include "engine/filters/Predictors.h"

namespace zenta {

// The compression levels the compressor offers, by their place in kZlibLevels.
enum class TFlateLevel { flStore, flFastest, flDefault, flSmallest };

// zlib's level of each TFlateLevel: stored blocks only, fastest, zlib's own default, smallest.
inline constexpr std::array<int, 4> kZlibLevels = {0, 1, -1, 9};

// zlib-compresses Data at Level (every stream the engine writes uses the default); empty Data
// gives an empty result. Throws EZlibError when zlib fails (it never hands back an empty string
// for non-empty Data).
std::string DeflateString(std::string_view Data, TFlateLevel Level = TFlateLevel::flDefault);

// Decompresses zlib data; never throws. Damaged data keeps what decoded before the damage: a
// data error, input that ends before the end of the zlib stream, a stream that asks for a preset
// dictionary, or reaching GetMaxDecodedSize() all end decoding with the output so far. Empty
// Data, or a zlib failure of another kind (such as running out of memory), gives "".
std::string InflateString(std::string_view Data);

// The same decoding fed in pieces: the stage's output is the bytes InflateString gives for the
// pieces joined, except that a zlib failure of another kind ends it where it happens. It is Cut
// unless the data decoded to its end within the ceiling, with no damage (no data is not cut).
std::unique_ptr<TFilterStage> NewInflateStage(TDecodeOutput Output);

// InflateString followed by ApplyPredictor.
std::string FlateDecodeWithPredictor(std::string_view Data, const TPDFFlateParms& Parms);

}  // namespace zenta
