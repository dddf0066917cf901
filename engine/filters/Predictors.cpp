#include "engine/filters/Predictors.h"

#include <cstdint>
#include <cstdlib>

namespace zenta {

namespace {

using Byte = unsigned char;

struct RowLayout {
  int64_t rowBytes = 0;       // bytes of one decoded row
  int64_t bytesPerPixel = 0;  // PNG's "bpp": whole bytes per pixel, at least 1
};

// Computes the row layout in 64-bit with overflow checks; false when the parameters, which
// come straight from the file, describe no usable row.
bool ComputeLayout(const TPDFFlateParms& Parms, RowLayout& Layout) {
  if (Parms.Colors <= 0 || Parms.BitsPerComponent <= 0 || Parms.Columns <= 0) return false;
  const int64_t pixelBits = int64_t{Parms.Colors} * Parms.BitsPerComponent;  // < 2^62
  int64_t rowBits = 0;
  if (__builtin_mul_overflow(pixelBits, int64_t{Parms.Columns}, &rowBits)) return false;
  Layout.rowBytes = rowBits / 8 + (rowBits % 8 != 0);
  Layout.bytesPerPixel = pixelBits / 8 + (pixelBits % 8 != 0);
  return Layout.rowBytes > 0;
}

Byte Paeth(int left, int above, int upperLeft) {
  const int p = left + above - upperLeft;
  const int pa = std::abs(p - left);
  const int pb = std::abs(p - above);
  const int pc = std::abs(p - upperLeft);
  if (pa <= pb && pa <= pc) return static_cast<Byte>(left);
  if (pb <= pc) return static_cast<Byte>(above);
  return static_cast<Byte>(upperLeft);
}

// Decodes one PNG row of Layout.rowBytes bytes into out; above is the previous decoded row, or
// null for the first row, which behaves as if it followed a row of zeros.
void DecodePNGRow(int type, const Byte* in, const Byte* above, Byte* out, const RowLayout& Layout) {
  const int64_t r = Layout.rowBytes;
  const int64_t bpp = Layout.bytesPerPixel;
  switch (type) {
    case 1:  // Sub
      for (int64_t j = 0; j < r; ++j) out[j] = static_cast<Byte>(in[j] + (j >= bpp ? out[j - bpp] : 0));
      break;
    case 2:  // Up
      for (int64_t j = 0; j < r; ++j) out[j] = static_cast<Byte>(in[j] + (above ? above[j] : 0));
      break;
    case 3:  // Average
      for (int64_t j = 0; j < r; ++j) {
        const int left = j >= bpp ? out[j - bpp] : 0;
        const int up = above ? above[j] : 0;
        out[j] = static_cast<Byte>(in[j] + (left + up) / 2);
      }
      break;
    case 4:  // Paeth
      for (int64_t j = 0; j < r; ++j) {
        const int left = j >= bpp ? out[j - bpp] : 0;
        const int up = above ? above[j] : 0;
        const int upperLeft = (above && j >= bpp) ? above[j - bpp] : 0;
        out[j] = static_cast<Byte>(in[j] + Paeth(left, up, upperLeft));
      }
      break;
    default:  // None, and unknown types, which are kept as they are
      for (int64_t j = 0; j < r; ++j) out[j] = in[j];
      break;
  }
}

std::string DecodePNGRows(std::string_view Data, const RowLayout& Layout) {
  const int64_t stride = Layout.rowBytes + 1;
  const int64_t rows = static_cast<int64_t>(Data.size()) / stride;
  std::string result(static_cast<size_t>(rows * Layout.rowBytes), '\0');
  const Byte* in = reinterpret_cast<const Byte*>(Data.data());
  Byte* out = reinterpret_cast<Byte*>(result.data());
  for (int64_t row = 0; row < rows; ++row) {
    const Byte* src = in + row * stride;
    Byte* dst = out + row * Layout.rowBytes;
    DecodePNGRow(src[0], src + 1, row > 0 ? dst - Layout.rowBytes : nullptr, dst, Layout);
  }
  return result;
}

// Components are packed from the most significant bit of each byte; a row starts on a byte.
unsigned ReadBits(const Byte* row, int64_t bitPos, int width) {
  unsigned value = 0;
  for (int k = 0; k < width; ++k, ++bitPos)
    value = (value << 1) | ((static_cast<unsigned>(row[bitPos >> 3]) >> (7 - (bitPos & 7))) & 1u);
  return value;
}

void WriteBits(Byte* row, int64_t bitPos, int width, unsigned value) {
  for (int k = width - 1; k >= 0; --k, ++bitPos) {
    const Byte mask = static_cast<Byte>(0x80u >> (bitPos & 7));
    if ((value >> k) & 1u)
      row[bitPos >> 3] |= mask;
    else
      row[bitPos >> 3] &= static_cast<Byte>(~mask);
  }
}

// Each component is stored as its difference to the same colour's component of the pixel on
// its left; the first pixel of a row is stored as is.
void DecodeTIFFRow(const Byte* in, Byte* out, const TPDFFlateParms& Parms, const RowLayout& Layout) {
  const int64_t colors = Parms.Colors;
  const int width = Parms.BitsPerComponent;
  const int64_t components = colors * Parms.Columns;
  if (width == 8) {
    for (int64_t i = 0; i < components; ++i)
      out[i] = static_cast<Byte>(in[i] + (i >= colors ? out[i - colors] : 0));
    return;
  }
  if (width == 16) {
    for (int64_t i = 0; i < components; ++i) {
      unsigned value = (unsigned{in[2 * i]} << 8) | in[2 * i + 1];
      if (i >= colors) value += (unsigned{out[2 * (i - colors)]} << 8) | out[2 * (i - colors) + 1];
      out[2 * i] = static_cast<Byte>(value >> 8);
      out[2 * i + 1] = static_cast<Byte>(value);
    }
    return;
  }
  const unsigned mask = (1u << width) - 1;
  for (int64_t i = 0; i < components; ++i) {
    unsigned value = ReadBits(in, i * width, width);
    if (i >= colors) value += ReadBits(out, (i - colors) * width, width);
    WriteBits(out, i * width, width, value & mask);
  }
}

}  // namespace

std::string ApplyPredictor(std::string_view Data, const TPDFFlateParms& Parms) {
  RowLayout layout;
  if (Parms.Predictor < 2 || !ComputeLayout(Parms, layout)) return std::string(Data);
  if (Parms.Predictor >= 10) return DecodePNGRows(Data, layout);
  if (Parms.Predictor == 2 && Parms.BitsPerComponent > 16) return std::string(Data);

  const int64_t rows = static_cast<int64_t>(Data.size()) / layout.rowBytes;
  std::string result(Data.substr(0, static_cast<size_t>(rows * layout.rowBytes)));
  if (Parms.Predictor != 2) return result;  // rows only, nothing to undo
  const Byte* in = reinterpret_cast<const Byte*>(Data.data());
  Byte* out = reinterpret_cast<Byte*>(result.data());
  for (int64_t row = 0; row < rows; ++row)
    DecodeTIFFRow(in + row * layout.rowBytes, out + row * layout.rowBytes, Parms, layout);
  return result;
}

}  // namespace zenta
