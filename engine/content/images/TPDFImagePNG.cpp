// PNG pictures: the compressed rows go into the PDF as they are, with the PNG predictor named,
// unless an alpha channel must be split off into a soft mask; then the rows are decoded and both
// parts compressed anew. The program itself never hands PNG data here: its window re-encodes a
// PNG watermark as JPEG, flattening the transparency onto white on the way.
#include "engine/content/images/PNGImageData.h"
#include "engine/content/images/TPDFImage.h"
#include "engine/filters/FlateCodec.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

struct TPNGParts {
  std::string Color;  // Flate data of the colour image
  std::string Alpha;  // Flate data of the soft mask; empty without one
  bool Predicted = false;
};

// Splits decoded rows of grey and alpha or RGBA samples into colour and alpha samples.
void SplitAlpha(const std::string& Rows, int32_t Channels, int32_t Depth, std::string& Color,
                std::string& Alpha) {
  const size_t sample = static_cast<size_t>(Depth / 8);
  const size_t pixel = sample * static_cast<size_t>(Channels);
  const size_t pixels = Rows.size() / pixel;
  Color.reserve(pixels * (pixel - sample));
  Alpha.reserve(pixels * sample);
  for (size_t k = 0; k < pixels; ++k) {
    Color.append(Rows, k * pixel, pixel - sample);
    Alpha.append(Rows, k * pixel + pixel - sample, sample);
  }
}

// The alpha of each palette index from tRNS (opaque beyond it), one byte per pixel.
std::string PaletteAlpha(const std::string& Rows, const TPNGHeaderInfo& Info,
                         const std::string& Transparency) {
  const size_t width = static_cast<size_t>(Info.Width);
  const size_t rowBytes = static_cast<size_t>(PNGRowBytes(Info));
  const auto depth = static_cast<unsigned>(Info.BitDepth);
  std::string alpha;
  alpha.reserve(width * static_cast<size_t>(Info.Height));
  for (size_t row = 0; row < static_cast<size_t>(Info.Height); ++row) {
    for (size_t x = 0; x < width; ++x) {
      const size_t bit = x * depth;
      const auto byte = static_cast<uint8_t>(Rows[row * rowBytes + bit / 8]);
      const unsigned index = (byte >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
      alpha.push_back(index < Transparency.size() ? Transparency[index] : '\xFF');
    }
  }
  return alpha;
}

}  // namespace

bool TPDFImage::BuildPNGImage(std::string_view Data, const TPNGHeaderInfo& Info) {
  const TPNGChunks chunks = ReadPNGChunks(Data);
  const bool palette = Info.ColorType == 3;
  if (palette && (chunks.Palette.empty() || chunks.Palette.size() % 3 != 0))
    return Refuse(TImageRefusal::irDamaged);
  const bool alphaChannel = Info.ColorType == 4 || Info.ColorType == 6;
  const bool paletteAlpha = palette && !chunks.Transparency.empty();

  // Everything is decoded and checked before the first object is made.
  TPNGParts parts;
  if (alphaChannel || paletteAlpha) {
    std::string rows;
    TImageRefusal refusal = InflatePNGRows(chunks.ImageData, Info, &rows);
    if (refusal == TImageRefusal::irNone) refusal = UnfilterPNGRows(rows, Info);
    if (refusal != TImageRefusal::irNone) return Refuse(refusal);
    if (alphaChannel) {
      std::string color, alpha;
      SplitAlpha(rows, PNGChannels(Info.ColorType), Info.BitDepth, color, alpha);
      parts.Color = DeflateString(color);
      parts.Alpha = DeflateString(alpha);
    } else {
      parts.Alpha = DeflateString(PaletteAlpha(rows, Info, chunks.Transparency));
      parts.Color = DeflateString(rows);
    }
  } else {
    const TImageRefusal refusal = InflatePNGRows(chunks.ImageData, Info, nullptr);
    if (refusal != TImageRefusal::irNone) return Refuse(refusal);
    parts.Color = chunks.ImageData;
    parts.Predicted = true;
  }

  KeepData(Data);
  FImageType = TPDFImageType::itPNG;
  FWidth = Info.Width;
  FHeight = Info.Height;
  FHDPI = Info.XDPI;
  FVDPI = Info.YDPI;
  FDPIUnits = 2;
  FContains16Bit = Info.BitDepth == 16;

  TPDFStructure& arena = *FStructure;
  auto imageDictionary = [&](TPDFObject* ColorSpace, int32_t Depth) {
    TPDFDictionary* dict = arena.NewDictionary();
    dict->Add("Type", arena.NewCommonName("XObject"));
    dict->Add("Subtype", arena.NewCommonName("Image"));
    dict->Add("Width", arena.NewNumeric(Info.Width));
    dict->Add("Height", arena.NewNumeric(Info.Height));
    dict->Add("ColorSpace", ColorSpace);
    dict->Add("BitsPerComponent", arena.NewNumeric(Depth));
    dict->Add("Filter", arena.NewCommonName("FlateDecode"));
    return dict;
  };
  TPDFIndRef* mask = nullptr;
  if (!parts.Alpha.empty()) {
    const int32_t depth = paletteAlpha ? 8 : Info.BitDepth;
    mask = Register(
        NewStreamObject(std::move(parts.Alpha), imageDictionary(arena.NewCommonName("DeviceGray"), depth)));
  }

  TPDFObject* colorSpace;
  if (palette) {
    const int32_t entries = static_cast<int32_t>(chunks.Palette.size() / 3);
    colorSpace =
        arena.NewArray({arena.NewName("Indexed"), arena.NewName("DeviceRGB"), arena.NewNumeric(entries - 1),
                        arena.NewString(chunks.Palette, TPDFStringMode::smHex)});
  } else {
    colorSpace = arena.NewCommonName(Info.ColorType == 0 || Info.ColorType == 4 ? "DeviceGray" : "DeviceRGB");
  }
  TPDFDictionary* dict = imageDictionary(colorSpace, Info.BitDepth);
  if (parts.Predicted) {
    TPDFDictionary* parms = arena.NewDictionary();
    parms->Add("Predictor", arena.NewNumeric(15));
    parms->Add("Colors", arena.NewNumeric(Info.ColorType == 2 ? 3 : 1));
    parms->Add("BitsPerComponent", arena.NewNumeric(Info.BitDepth));
    parms->Add("Columns", arena.NewNumeric(Info.Width));
    dict->Add("DecodeParms", parms);
  }
  if (mask != nullptr) dict->Add("SMask", mask);
  // A transparent grey value or RGB colour: a colour-key mask of the samples as stored.
  const size_t keySamples = Info.ColorType == 0 ? 1 : Info.ColorType == 2 ? 3 : 0;
  if (keySamples > 0 && chunks.Transparency.size() >= 2 * keySamples) {
    TPDFArray* key = arena.NewArray();
    for (size_t k = 0; k < keySamples; ++k) {
      const auto* sample = reinterpret_cast<const uint8_t*>(chunks.Transparency.data() + 2 * k);
      const int32_t value = (sample[0] << 8 | sample[1]) & ((1 << Info.BitDepth) - 1);
      key->Add(arena.NewNumeric(value));
      key->Add(arena.NewNumeric(value));
    }
    dict->Add("Mask", key);
  }
  Finish(NewStreamObject(std::move(parts.Color), dict));
  return true;
}

}  // namespace zenta
