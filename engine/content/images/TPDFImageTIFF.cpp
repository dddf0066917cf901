// TIFF pages whose strips a PDF filter can take as stored: uncompressed, CCITT fax, LZW and
// Deflate strips (the strip builder), PackBits (joined into one run-length image) and JPEG strips.
// A page of several strips or tiles becomes a form that draws each at its place and is scaled to
// the unit square like every image. Pages that need pixel decoding are not built.
#include <algorithm>
#include <string>
#include <utility>

#include "engine/content/images/JPEGHeaderReader.h"
#include "engine/content/images/TPDFImage.h"
#include "engine/content/images/TPDFTIFF.h"
#include "engine/filters/FlateCodec.h"
#include "engine/syntax/PDFNumberText.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

// One strip or tile: its bytes and its rectangle in pixels, from the page's top left corner.
struct TTIFFPiece {
  std::string Data;
  int64_t X = 0, Y = 0, Width = 0, Height = 0;
};

namespace {

using TC = TTIFFCompression;
using TPI = TTIFFPhotometricInterpretation;
using TPiece = TTIFFPiece;

bool IsFax(TC Compression) {
  return Compression == TC::ttCCITT4 || Compression == TC::ttCCITT31d || Compression == TC::ttCCITT32d;
}

// Colour components of the photometric values the builders have a colour space for; 0 otherwise.
int32_t Components(TPI Photometric) {
  switch (Photometric) {
    case TPI::piWhiteIsZero:
    case TPI::piBlackIsZero:
    case TPI::piRGBPalette:
      return 1;
    case TPI::piRGB:
      return 3;
    case TPI::piCMYK:
      return 4;
    default:
      return 0;
  }
}

int32_t SampleBits(const TTIFFPage& Page) { return IsFax(Page.Compression) ? 1 : Page.BitsPerSample; }

// The colour map as an indexed colour space's lookup bytes: the high byte of each red, green
// and blue value, for all 2^bits entries (0 where the map is short).
std::string PaletteBytes(const TTIFFPage& Page) {
  const size_t entries = size_t{1} << SampleBits(Page);
  std::string bytes;
  for (size_t k = 0; k < entries; ++k) {
    for (size_t channel = 0; channel < 3; ++channel) {
      const size_t at = channel * entries + k;
      const int32_t value = at < Page.PaletteValues.size() ? Page.PaletteValues[at] : 0;
      bytes.push_back(static_cast<char>((value >> 8) & 0xFF));
    }
  }
  return bytes;
}

uint8_t ReversedBits(uint8_t Byte) {
  uint8_t out = 0;
  for (int k = 0; k < 8; ++k) out = static_cast<uint8_t>(out << 1 | ((Byte >> k) & 1));
  return out;
}

// The pieces of the page in their places; irNone, or why they cannot cover the page.
TImageRefusal CutPieces(const TTIFFPage& Page, std::vector<TPiece>& Pieces) {
  const int64_t width = Page.Width, height = Page.Height;
  if (Page.StripsAreTiles) {
    if (Page.ColumnsPerTile <= 0 || Page.RowsPerTile <= 0) return TImageRefusal::irDamaged;
    const int64_t across = (width + Page.ColumnsPerTile - 1) / Page.ColumnsPerTile;
    const int64_t down = (height + Page.RowsPerTile - 1) / Page.RowsPerTile;
    if (static_cast<uint64_t>(across * down) > Page.Strips.size()) return TImageRefusal::irTruncated;
    for (int64_t k = 0; k < across * down; ++k) {
      Pieces.push_back({Page.Strips[static_cast<size_t>(k)], k % across * Page.ColumnsPerTile,
                        k / across * Page.RowsPerTile, Page.ColumnsPerTile, Page.RowsPerTile});
    }
    return TImageRefusal::irNone;
  }
  const int64_t rows = Page.RowsPerStrip > 0 ? std::min<int64_t>(Page.RowsPerStrip, height) : height;
  const int64_t count = (height + rows - 1) / rows;
  if (static_cast<uint64_t>(count) > Page.Strips.size()) return TImageRefusal::irTruncated;
  for (int64_t k = 0; k < count; ++k) {
    Pieces.push_back(
        {Page.Strips[static_cast<size_t>(k)], 0, k * rows, width, std::min(rows, height - k * rows)});
  }
  return TImageRefusal::irNone;
}

constexpr const char* kOldStyleJPEG = "a TIFF of old-style JPEG compression";

// Why the page's strips cannot be used (What names a kind the engine does not build), or irNone.
TImageRefusal CheckJPEGStrips(std::vector<TPiece>& Pieces, std::string& What) {
  for (TPiece& piece : Pieces) {
    const TJPEGHeaderInfo info = ReadJPEGInfo(piece.Data);
    // Old-style JPEG pages hold no whole JPEG pictures in their strips.
    if (info.Refusal == TImageRefusal::irNotAPicture) {
      What = kOldStyleJPEG;
      return TImageRefusal::irUnsupportedFormat;
    }
    if (info.Refusal != TImageRefusal::irNone) return info.Refusal;
    piece.Width = info.Width;
    piece.Height = info.Height;
  }
  return TImageRefusal::irNone;
}

TImageRefusal CheckStoredStrips(const TTIFFPage& Page, std::vector<TTIFFPiece>& Pieces, std::string& What) {
  const int32_t components = Components(Page.PhotometricInterpretation);
  const int32_t bits = SampleBits(Page);
  const auto refuse = [&What](std::string Kind) {
    What = std::move(Kind);
    return TImageRefusal::irUnsupportedFormat;
  };
  // Extra samples (alpha) and sample sizes PDF images do not have cannot be drawn as stored.
  if (components == 0) return refuse("a TIFF of a colour model PDF images do not have");
  if (Page.SamplesPerPixel != components) return refuse("a TIFF with extra samples (such as alpha)");
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8)
    return refuse("a " + std::to_string(bits) + "-bit TIFF");
  if (IsFax(Page.Compression) && components != 1) return refuse("a colour fax TIFF");
  const bool codedRows = Page.Compression == TC::ttComp || Page.Compression == TC::ttDeflate;
  if (Page.Predictor != 1 && !(codedRows && Page.Predictor == 2))
    return refuse("a TIFF with a predictor PDF filters do not have");
  if (Page.FillOrder == 2) {
    // Bytes filled from their lowest bit: turned around, as TIFF readers do before decoding.
    if (codedRows) return refuse("a TIFF of compressed rows filled from their lowest bit");
    for (TPiece& piece : Pieces)
      for (char& byte : piece.Data) byte = static_cast<char>(ReversedBits(static_cast<uint8_t>(byte)));
  }
  if (Page.Compression == TC::ttNone) {
    for (const TPiece& piece : Pieces) {
      const uint64_t rowBytes =
          (static_cast<uint64_t>(piece.Width) * static_cast<uint64_t>(bits * components) + 7) / 8;
      if (piece.Data.size() < rowBytes * static_cast<uint64_t>(piece.Height))
        return TImageRefusal::irTruncated;
    }
  }
  return TImageRefusal::irNone;
}

}  // namespace

bool TPDFImage::BuildTIFFImage(std::string_view Data, int32_t Options) {
  // Rasterising a page (a negative option) needs a renderer the engine does not have.
  if (Options < 0) return Refuse(TImageRefusal::irUnsupportedFormat, "a TIFF page to rasterise");
  TPDFTIFF tiff;
  tiff.LoadFromString(Data, -1);
  TTIFFPage page;
  if (!tiff.ValidTIFF() || !tiff.GetPage(std::min<int32_t>(std::max(Options, 1), tiff.PageCount()), page))
    return Refuse(TImageRefusal::irDamaged);
  if (page.Width <= 0 || page.Height <= 0) return Refuse(TImageRefusal::irDamaged);
  if (uint64_t{static_cast<uint32_t>(page.Width)} * static_cast<uint32_t>(page.Height) > kMaxImagePixels)
    return Refuse(TImageRefusal::irTooLarge);
  if (tiff.HasJPEGTags()) return Refuse(TImageRefusal::irUnsupportedFormat, kOldStyleJPEG);
  if (page.PlanarConfiguration == TTIFFPlanarConfiguration::pcPlanar && page.SamplesPerPixel > 1)
    return Refuse(TImageRefusal::irUnsupportedFormat, "a TIFF of separate colour planes");

  std::vector<TPiece> pieces;
  const TImageRefusal cut = CutPieces(page, pieces);
  if (cut != TImageRefusal::irNone) return Refuse(cut);
  TImageRefusal refusal;
  std::string what;
  switch (page.Compression) {
    case TC::ttJPEG:
      refusal = CheckJPEGStrips(pieces, what);
      break;
    case TC::ttPackbits:
    case TC::ttNone:
    case TC::ttCCITT4:
    case TC::ttCCITT31d:
    case TC::ttCCITT32d:
    case TC::ttComp:
    case TC::ttDeflate:
      refusal = CheckStoredStrips(page, pieces, what);
      break;
    default:
      refusal = TImageRefusal::irUnsupportedFormat;
      what = "a TIFF of a compression PDF filters do not have";
  }
  if (refusal != TImageRefusal::irNone) return Refuse(refusal, std::move(what));
  if (page.Compression == TC::ttPackbits && !page.StripsAreTiles) {
    // The rows of every strip are packed one by one, so the strips join into one run-length image.
    TPiece whole{"", 0, 0, page.Width, page.Height};
    for (const TPiece& piece : pieces) whole.Data += piece.Data;
    pieces = {std::move(whole)};
  }

  KeepData(Data);
  FImageType = TPDFImageType::itTIFF;
  FWidth = page.Width;
  FHeight = page.Height;
  FHDPI = page.XRes;
  FVDPI = page.YRes;
  FDPIUnits = 2;
  std::vector<TPDFIndRef*> images;
  for (TPiece& piece : pieces) {
    TPDFStream* image = page.Compression == TC::ttJPEG ? JPEGStripImage(std::move(piece.Data))
                                                       : StoredStripImage(page, piece);
    if (pieces.size() == 1 && piece.Width == page.Width && piece.Height == page.Height) {
      Finish(image);
      return true;
    }
    images.push_back(Register(image));
  }
  Finish(PiecesForm(page, pieces, images));
  return true;
}

TPDFStream* TPDFImage::StoredStripImage(const TTIFFPage& Page, TTIFFPiece& Piece) {
  TPDFStructure& arena = *FStructure;
  const int32_t bits = SampleBits(Page);
  const int32_t components = Components(Page.PhotometricInterpretation);
  TPDFDictionary* dict = arena.NewDictionary();
  dict->Add("Type", arena.NewCommonName("XObject"));
  dict->Add("Subtype", arena.NewCommonName("Image"));
  dict->Add("Width", arena.NewNumeric(static_cast<double>(Piece.Width)));
  dict->Add("Height", arena.NewNumeric(static_cast<double>(Piece.Height)));
  TPDFObject* colorSpace;
  if (Page.PhotometricInterpretation == TPI::piRGBPalette) {
    colorSpace = arena.NewArray({arena.NewName("Indexed"), arena.NewName("DeviceRGB"),
                                 arena.NewNumeric((1 << bits) - 1),
                                 arena.NewString(PaletteBytes(Page), TPDFStringMode::smHex)});
  } else {
    colorSpace = arena.NewCommonName(components == 1   ? "DeviceGray"
                                     : components == 3 ? "DeviceRGB"
                                                       : "DeviceCMYK");
  }
  dict->Add("ColorSpace", colorSpace);
  dict->Add("BitsPerComponent", arena.NewNumeric(bits));
  if (Page.PhotometricInterpretation == TPI::piWhiteIsZero) dict->Add("Decode", arena.NewIntArray({1, 0}));

  TPDFDictionary* parms = arena.NewDictionary();
  switch (Page.Compression) {
    case TC::ttComp:
    case TC::ttDeflate:
      dict->Add("Filter", arena.NewCommonName(Page.Compression == TC::ttComp ? "LZWDecode" : "FlateDecode"));
      if (Page.Predictor == 2) {
        parms->Add("Predictor", arena.NewNumeric(2));
        parms->Add("Colors", arena.NewNumeric(components));
        parms->Add("BitsPerComponent", arena.NewNumeric(bits));
        parms->Add("Columns", arena.NewNumeric(static_cast<double>(Piece.Width)));
      }
      break;
    case TC::ttCCITT4:
    case TC::ttCCITT31d:
    case TC::ttCCITT32d:
      dict->Add("Filter", arena.NewCommonName("CCITTFaxDecode"));
      parms->Add("K", arena.NewNumeric(Page.Compression == TC::ttCCITT4     ? -1
                                       : Page.Compression == TC::ttCCITT31d ? 0
                                                                            : 1));
      parms->Add("Columns", arena.NewNumeric(static_cast<double>(Piece.Width)));
      parms->Add("Rows", arena.NewNumeric(static_cast<double>(Piece.Height)));
      parms->Add("BlackIs1", arena.NewBoolean(true));
      if (Page.EncodedByteAlign) parms->Add("EncodedByteAlign", arena.NewBoolean(true));
      break;
    case TC::ttPackbits:
      Piece.Data = DeflateString(Piece.Data);
      dict->Add("Filter", arena.NewArray({arena.NewName("FlateDecode"), arena.NewName("RunLengthDecode")}));
      break;
    default:
      break;
  }
  if (parms->Count() > 0) dict->Add("DecodeParms", parms);
  return NewStreamObject(std::move(Piece.Data), dict);
}

TPDFStream* TPDFImage::PiecesForm(const TTIFFPage& Page, const std::vector<TTIFFPiece>& Pieces,
                                  const std::vector<TPDFIndRef*>& Images) {
  TPDFStructure& arena = *FStructure;
  TPDFDictionary* xobjects = arena.NewDictionary();
  std::string content;
  for (size_t k = 0; k < Pieces.size(); ++k) {
    const TPiece& piece = Pieces[k];
    const std::string name = "Im" + FormatPDFNumber(static_cast<double>(k), 0);
    xobjects->Add(name, Images[k]);
    // Tiles at the right and bottom edges reach past the page; the bounding box clips them.
    content += "q " + FormatPDFNumber(static_cast<double>(piece.Width), 0) + " 0 0 " +
               FormatPDFNumber(static_cast<double>(piece.Height), 0) + " " +
               FormatPDFNumber(static_cast<double>(piece.X), 0) + " " +
               FormatPDFNumber(static_cast<double>(Page.Height - piece.Y - piece.Height), 0) + " cm /" +
               name + " Do Q\n";
  }
  TPDFDictionary* resources = arena.NewDictionary();
  resources->Add("XObject", xobjects);
  TPDFDictionary* dict = arena.NewDictionary();
  dict->Add("Type", arena.NewCommonName("XObject"));
  dict->Add("Subtype", arena.NewCommonName("Form"));
  dict->Add("BBox", arena.NewIntArray({0, 0, Page.Width, Page.Height}));
  // Drawn in pixels, scaled to the unit square where every image is placed. The scale is written
  // with 12 decimals: the arena's few decimals would turn 1/3000 into 0.0003, 10% short.
  dict->Add("Matrix", arena.Decode("[" + FormatPDFNumber(1.0 / Page.Width, 12) + " 0 0 " +
                                   FormatPDFNumber(1.0 / Page.Height, 12) + " 0 0]"));
  dict->Add("Resources", resources);
  return NewStreamObject(std::move(content), dict);
}

TPDFStream* TPDFImage::JPEGStripImage(std::string Strip) {
  const TJPEGHeaderInfo info = ReadJPEGInfo(Strip);
  TPDFStructure& arena = *FStructure;
  TPDFDictionary* dict = arena.NewDictionary();
  dict->Add("Type", arena.NewCommonName("XObject"));
  dict->Add("Subtype", arena.NewCommonName("Image"));
  dict->Add("Width", arena.NewNumeric(info.Width));
  dict->Add("Height", arena.NewNumeric(info.Height));
  dict->Add("ColorSpace", arena.NewCommonName(info.Components == 1   ? "DeviceGray"
                                              : info.Components == 4 ? "DeviceCMYK"
                                                                     : "DeviceRGB"));
  if (info.Components == 4 && info.AdobeAPP14)
    dict->Add("Decode", arena.NewIntArray({1, 0, 1, 0, 1, 0, 1, 0}));
  dict->Add("BitsPerComponent", arena.NewNumeric(8));
  dict->Add("Filter", arena.NewCommonName("DCTDecode"));
  return NewStreamObject(std::move(Strip), dict);
}

}  // namespace zenta
