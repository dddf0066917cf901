#pragma once
// What the TIFF reader keeps of one page (one image file directory).
#include <cstdint>
#include <string>
#include <vector>

namespace zenta {

enum class TTIFFCompression {
  ttUnknown,
  ttCCITT4,
  ttNone,
  ttComp,
  ttCCITT31d,
  ttCCITT32d,
  ttPackbits,
  ttJPEG,
  ttDeflate,
};

enum class TTIFFPhotometricInterpretation {
  piWhiteIsZero,
  piBlackIsZero,
  piRGB,
  piRGBPalette,
  piTransparencyMask,
  piCMYK,
  piYCbCr,
  piCIELab,
};

enum class TTIFFPlanarConfiguration { pcChunky, pcPlanar };

struct TTIFFPage {
  int32_t Width = 0;
  int32_t Height = 0;
  TTIFFCompression Compression = TTIFFCompression::ttUnknown;
  TTIFFPhotometricInterpretation PhotometricInterpretation = TTIFFPhotometricInterpretation::piWhiteIsZero;
  int32_t XRes = 0;  // dots per inch
  int32_t YRes = 0;
  // 1: XRes and YRes give only the aspect ratio, 2: inches, 3: given in centimetres (XRes and YRes
  // are per inch all the same).
  int32_t ResolutionUnit = 2;
  int32_t RowsPerStrip = 0;
  bool Reversed = false;
  int32_t BitsPerSample = 0;
  int32_t SamplesPerPixel = 1;
  int32_t ExtraSamples = 0;
  int32_t Predictor = 1;
  int32_t FillOrder = 1;
  bool StripsAreTiles = false;
  int32_t ColumnsPerTile = 0;
  int32_t RowsPerTile = 0;
  // The bytes of each strip or tile; a JPEG page's strips are whole JPEG pictures.
  std::vector<std::string> Strips;
  bool EncodedByteAlign = false;
  std::vector<int32_t> PaletteValues;
  TTIFFPlanarConfiguration PlanarConfiguration = TTIFFPlanarConfiguration::pcChunky;
  // Orientation (1 to 8; 1 when absent or out of range): how the stored rows are to be turned to
  // show the picture upright. Cameras write it into the Exif block of their JPEG files.
  int32_t Orientation = 1;
};

}  // namespace zenta
