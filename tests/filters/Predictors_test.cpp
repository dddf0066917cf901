/*
 * Checks ApplyPredictor on data made by encoders in the test: PNGEncode from the support code and
 * TIFFEncode here. It covers PNG predictors 10 to 15 and TIFF predictor 2, including sub-byte
 * components, partial last rows and unknown PNG row types. It also checks that image-description
 * fields do not change the output. Parameter sets that cannot describe a row return the input
 * unchanged, and rows longer than the data return nothing.
 */
#include "engine/filters/Predictors.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "tests/support/CodecTestSupport.h"

namespace zenta {
namespace {

using codectest::PNGEncode;

// Each row gets its own seed, seed + i, so rows differ and the Up and Paeth rows have real
// neighbours to subtract.
std::vector<std::string> SampleRows(std::size_t count, std::size_t length, uint32_t seed) {
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < count; ++i)
    rows.push_back(codectest::SampleBytes(length, seed + static_cast<uint32_t>(i)));
  return rows;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string out;
  for (const auto& row : rows) out += row;
  return out;
}

TPDFFlateParms Parms(int predictor, int colors, int bitsPerComponent, int columns) {
  TPDFFlateParms parms;
  parms.Predictor = predictor;
  parms.Colors = colors;
  parms.BitsPerComponent = bitsPerComponent;
  parms.Columns = columns;
  return parms;
}

// rowBytes is ceil(colors × bits × columns / 8), and bpp is the byte distance back, at least 1.
// For example, 3 × 4 = 12-bit pixels look 2 bytes back, and 1-bit pixels look 1 byte back.
TEST(PredictorsTest, PNGRowsDecodeByTheirOwnTypes) {
  struct Layout {
    int colors, bitsPerComponent, columns;
    std::size_t rowBytes;
    int bpp;
  } layouts[] = {
      {1, 8, 7, 7, 1},   // gray
      {3, 8, 5, 15, 3},  // RGB
      {1, 16, 4, 8, 2},  // 16-bit gray
      {3, 4, 5, 8, 2},   // 12-bit pixels: two whole bytes back
      {5, 4, 3, 8, 3},   // 20-bit pixels: three bytes back
      {1, 1, 20, 3, 1},  // bilevel: sub-byte pixels still look one byte back
  };
  // Uniform runs test each PNG type alone; the mixed runs make each row's type differ from the row
  // above.
  const std::vector<std::vector<int>> typeRuns = {
      {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}, {4, 3, 2, 1, 0, 2, 4}, {2, 0, 3, 1, 4},
  };
  for (const Layout& layout : layouts) {
    for (const auto& types : typeRuns) {
      SCOPED_TRACE(testing::Message() << "colors " << layout.colors << " bpc " << layout.bitsPerComponent
                                      << " first type " << types[0]);
      const auto rows =
          SampleRows(types.size(), layout.rowBytes, static_cast<uint32_t>(types[0] * 31 + layout.colors));
      const std::string encoded = PNGEncode(rows, types, layout.bpp);
      // 10, 12 and 15 must give the same result: each row's own type byte decides the filter, not
      // the predictor number.
      for (const int predictor : {10, 12, 15}) {
        EXPECT_EQ(
            ApplyPredictor(encoded, Parms(predictor, layout.colors, layout.bitsPerComponent, layout.columns)),
            Joined(rows));
      }
    }
  }
}

TEST(PredictorsTest, PNGPartialRowsAndUnknownTypes) {
  // Columns 2: rows of 3 bytes with the type. An unknown type keeps its row; a partial last
  // row is dropped.
  const std::string data =
      std::string("\x07\x10\x20", 3) + std::string("\x01\x01\x02", 3) + std::string("\x02\x05", 2);
  // Row 1 has type 7, unknown, and keeps 10 20. Row 2, Sub, gives 01, 01+02=03. The 2-byte tail is
  // not a whole 3-byte row and is dropped.
  EXPECT_EQ(ApplyPredictor(data, Parms(11, 1, 8, 2)), std::string("\x10\x20\x01\x03", 4));
}

// TIFF differencing as an encoder does it: each component minus the same colour's component
// one pixel to the left, modulo 2^bits; components packed from the high bit, rows byte aligned.
struct TIFFImage {
  std::string raw;
  std::string encoded;
};

// Makes rows of random components, packed raw and as differences modulo 2^bits. For example, with
// bits 2, left 3 and value 1, the stored value is (1 - 3) & 3 = 2.
TIFFImage TIFFEncode(int colors, int bits, int columns, int rows, uint32_t seed) {
  const unsigned mask = (1u << bits) - 1;
  const std::size_t rowBytes = (static_cast<std::size_t>(colors) * bits * columns + 7) / 8;
  TIFFImage image;
  uint32_t state = seed;
  // Writes value most significant bit first at bit offset index × bits; rows start zeroed, so only
  // the 1 bits need setting.
  auto pack = [&](std::string& row, std::size_t index, unsigned value) {
    for (int k = 0; k < bits; ++k) {
      const std::size_t bit = index * bits + k;
      if ((value >> (bits - 1 - k)) & 1u)
        row[bit / 8] = static_cast<char>(row[bit / 8] | (0x80 >> (bit % 8)));
    }
  };
  for (int r = 0; r < rows; ++r) {
    std::vector<unsigned> components(static_cast<std::size_t>(colors) * columns);
    // >> binds tighter than &, so this is (state >> 8) & mask.
    for (auto& c : components) c = (state = state * 1664525u + 1013904223u) >> 8 & mask;
    std::string raw(rowBytes, '\0'), encoded(rowBytes, '\0');
    for (std::size_t i = 0; i < components.size(); ++i) {
      // The first pixel of each row has no left neighbour and is differenced against 0; others use
      // the same component one pixel back.
      const unsigned left = i >= static_cast<std::size_t>(colors) ? components[i - colors] : 0;
      pack(raw, i, components[i]);
      pack(encoded, i, (components[i] - left) & mask);
    }
    image.raw += raw;
    image.encoded += encoded;
  }
  return image;
}

TEST(PredictorsTest, TIFFRowsUndoComponentDifferences) {
  struct Case {
    int colors, bits, columns;
  } cases[] = {
      {1, 8, 9}, {3, 8, 4}, {1, 1, 13}, {1, 2, 7}, {3, 2, 5}, {1, 4, 5}, {3, 4, 3}, {2, 16, 3}, {4, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "colors " << c.colors << " bits " << c.bits << " columns "
                                    << c.columns);
    const TIFFImage image =
        TIFFEncode(c.colors, c.bits, c.columns, 3, static_cast<uint32_t>(c.bits * 7 + c.colors));
    EXPECT_EQ(ApplyPredictor(image.encoded, Parms(2, c.colors, c.bits, c.columns)), image.raw);
    // A partial last row is dropped.
    EXPECT_EQ(ApplyPredictor(image.encoded + "\x01", Parms(2, c.colors, c.bits, c.columns)), image.raw);
  }
}

TEST(PredictorsTest, PixelDescriptionsDoNotChangeDecoding) {
  // ExpandedTo8Bit and ColorSpace describe the image to image code; rows decode by the predictor,
  // colours, component width and columns alone.
  const auto rows = SampleRows(4, 6, 5);
  // Two columns of RGB make 6-byte rows, matching SampleRows(4, 6, 5) with a 3-byte pixel
  // distance.
  const std::string png = PNGEncode(rows, {1, 2, 3, 4}, 3);
  const auto tiff = TIFFEncode(3, 8, 2, 4, 11);
  struct Case {
    bool expanded;
    const char* colorSpace;
  } cases[] = {{false, ""}, {true, ""}, {false, "DeviceRGB"}, {true, "Indexed"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expanded << " " << c.colorSpace);
    TPDFFlateParms pngParms = Parms(12, 3, 8, 2);
    TPDFFlateParms tiffParms = Parms(2, 3, 8, 2);
    for (TPDFFlateParms* parms : {&pngParms, &tiffParms}) {
      parms->ExpandedTo8Bit = c.expanded;
      parms->ColorSpace = c.colorSpace;
    }
    EXPECT_EQ(ApplyPredictor(png, pngParms), Joined(rows));
    EXPECT_EQ(ApplyPredictor(tiff.encoded, tiffParms), tiff.raw);
  }
}

TEST(PredictorsTest, HostileParametersNeverFail) {
  const std::string data = codectest::SampleBytes(4000, 9);
  struct Case {
    int predictor, colors, bits, columns;
  } unchanged[] = {
      {1, 1, 8, 1},  // no predictor
      {12, 0, 8, 10},
      {12, 1, 0, 10},
      {12, 1, 8, 0},
      {2, -3, 8, 10},
      {2, 1, -8, 10},
      {15, 1, 8, INT_MIN},
      {12, INT_MAX, INT_MAX, INT_MAX},
      {2, INT_MAX, 8, INT_MAX},
      {2, 1, 32, 4},  // no such TIFF width
  };
  for (const Case& c : unchanged) {
    SCOPED_TRACE(testing::Message() << c.predictor << " " << c.colors << " " << c.bits << " " << c.columns);
    EXPECT_EQ(ApplyPredictor(data, Parms(c.predictor, c.colors, c.bits, c.columns)), data);
  }
  // Rows longer than the data: no whole row, nothing decoded.
  EXPECT_EQ(ApplyPredictor(data, Parms(12, 1 << 20, 16, 1 << 20)), "");
  // 3 × 8 × INT_MAX bits is a row of about 6.4 GB, far past the data.
  EXPECT_EQ(ApplyPredictor(data, Parms(2, 3, 8, INT_MAX)), "");
}

}  // namespace
}  // namespace zenta
