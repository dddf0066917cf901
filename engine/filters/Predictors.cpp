#include "engine/filters/Predictors.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/filters/DecodeLimits.h"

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

class TPredictorStage final : public TFilterStage {
 public:
  TPredictorStage(TDecodeOutput Output, const TPDFFlateParms& Parms)
      : TFilterStage(std::move(Output)), FParms(Parms) {
    FOut.RemoveCeiling();  // rows never outgrow the data they come from
    const bool rows = Parms.Predictor >= 2 && ComputeLayout(Parms, FLayout);
    if (!rows || (Parms.Predictor == 2 && Parms.BitsPerComponent > 16)) {
      FKind = TKind::Pass;
      if (Parms.Predictor >= 2) MarkCut();  // a predictor that describes no row is not undone
    } else {
      FKind = Parms.Predictor >= 10 ? TKind::PNG : (Parms.Predictor == 2 ? TKind::TIFF : TKind::Rows);
      FRowSize = static_cast<std::size_t>(FLayout.rowBytes);
      FStride = FRowSize + (FKind == TKind::PNG ? 1 : 0);
      // A row that no decoder's output can fill is never whole: nothing is decoded, or held.
      if (FStride > GetMaxDecodedSize()) Stop(true);
    }
  }

 protected:
  void Decode(std::string_view Input) override;
  void Close() override {
    if (!FRow.empty()) MarkCut();  // a partial row is dropped
  }

 private:
  enum class TKind { Pass, PNG, TIFF, Rows };
  // Decodes Rows rows from In (FStride bytes each) into Out (FRowSize bytes each); Above is the
  // decoded row above the first one, null for the first row of all.
  void DecodeRows(const Byte* In, Byte* Out, std::size_t Rows, const Byte* Above) const;
  const Byte* Above() const {
    return FHasAbove ? reinterpret_cast<const Byte*>(FAbove.data() + FAboveAt) : nullptr;
  }
  void KeepAbove(const char* Row) {
    if (FKind != TKind::PNG) return;
    FAbove.assign(Row, FRowSize);
    FAboveAt = 0;
    FHasAbove = true;
  }

  TPDFFlateParms FParms;
  RowLayout FLayout;
  TKind FKind = TKind::Pass;
  std::size_t FRowSize = 0;  // decoded bytes of one row
  std::size_t FStride = 0;   // input bytes of one row
  std::string FRow;          // the part of a row that earlier pieces gave
  std::string FAbove;        // the last PNG row decoded (from FAboveAt), once there is one
  std::size_t FAboveAt = 0;
  bool FHasAbove = false;
};

void TPredictorStage::DecodeRows(const Byte* In, Byte* Out, std::size_t Rows, const Byte* Above) const {
  switch (FKind) {
    case TKind::PNG:
      for (std::size_t k = 0; k < Rows; ++k, In += FStride, Out += FRowSize) {
        DecodePNGRow(In[0], In + 1, Above, Out, FLayout);
        Above = Out;
      }
      break;
    case TKind::TIFF:
      if (In != Out)
        std::copy_n(In, Rows * FRowSize, Out);  // bits past a row's last component stay as they came
      for (std::size_t k = 0; k < Rows; ++k, In += FStride, Out += FRowSize)
        DecodeTIFFRow(In, Out, FParms, FLayout);
      break;
    default:
      if (In != Out) std::copy_n(In, Rows * FRowSize, Out);
      break;
  }
}

void TPredictorStage::Decode(std::string_view Input) {
  if (FKind == TKind::Pass) {
    FOut.Put(Input);
    return;
  }
  while (!Input.empty()) {
    std::size_t room = 0;
    char* out = FRow.empty() && Input.size() >= FStride ? FOut.Room(room, Input.size()) : nullptr;
    if (const std::size_t rows = std::min(Input.size() / FStride, room / FRowSize); rows > 0) {
      // Whole rows of the piece are decoded straight into the output, each under the one before.
      DecodeRows(reinterpret_cast<const Byte*>(Input.data()), reinterpret_cast<Byte*>(out), rows, Above());
      KeepAbove(out + (rows - 1) * FRowSize);
      FOut.Commit(rows * FRowSize);
      Input.remove_prefix(rows * FStride);
    } else {
      // A row cut between pieces, or one longer than the room left: gathered, then decoded in
      // place (each byte is read before its own output is written).
      const std::size_t take = std::min(FStride - FRow.size(), Input.size());
      FRow.append(Input.substr(0, take));
      Input.remove_prefix(take);
      if (FRow.size() < FStride) return;
      char* row = FRow.data() + (FStride - FRowSize);  // past a PNG row's type byte
      DecodeRows(reinterpret_cast<const Byte*>(FRow.data()), reinterpret_cast<Byte*>(row), 1, Above());
      FOut.Put(std::string_view(row, FRowSize));
      if (FKind == TKind::PNG) {
        FAbove.swap(FRow);  // the decoded row is the next one's row above, with no copy
        FAboveAt = FStride - FRowSize;
        FHasAbove = true;
      }
      FRow.clear();
    }
    if (StopIfBlocked()) return;
  }
}

}  // namespace

std::string ApplyPredictor(std::string_view Data, const TPDFFlateParms& Parms) {
  TPredictorStage stage(TDecodeOutput(), Parms);
  stage.Write(Data);
  stage.Finish();
  return stage.TakeOutput();
}

std::unique_ptr<TFilterStage> NewPredictorStage(TDecodeOutput Output, const TPDFFlateParms& Parms) {
  return std::make_unique<TPredictorStage>(std::move(Output), Parms);
}

}  // namespace zenta
