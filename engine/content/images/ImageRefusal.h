#pragma once
// Why picture bytes are refused, and the size limit every picture reader applies.
#include <cstdint>
#include <string_view>

namespace zenta {

enum class TImageRefusal {
  irNone,
  irNotAPicture,        // bytes of no known picture format
  irUnsupportedFormat,  // a known format in a variant the engine does not build
  irTruncated,          // the data ends before the picture's headers do
  irUnsupportedFrame,   // a JPEG frame the PDF DCT filter cannot decode
  irTooLarge,           // more pixels than kMaxImagePixels
  irDamaged,            // the headers contradict themselves or the format
  irNoDocument,         // no document arena with a registry of new objects to build the image in
};

// Pictures of more pixels are refused before any buffer is made for them.
constexpr uint64_t kMaxImagePixels = uint64_t{1} << 28;

// The reason as the API reports it ("" for irNone).
std::string_view ImageRefusalText(TImageRefusal Refusal);

}  // namespace zenta
