#include "engine/content/images/JPEGHeaderReader.h"

#include "engine/content/images/TPDFTIFF.h"

namespace zenta {

namespace {

// Marker codes (the byte after FF).
enum : uint8_t {
  kSOF0 = 0xC0,
  kSOF1 = 0xC1,
  kSOF2 = 0xC2,
  kSOF3 = 0xC3,
  kDHT = 0xC4,
  kJPG = 0xC8,
  kDAC = 0xCC,
  kSOF15 = 0xCF,
  kRST0 = 0xD0,
  kRST7 = 0xD7,
  kSOI = 0xD8,
  kEOI = 0xD9,
  kSOS = 0xDA,
  kAPP0 = 0xE0,
  kAPP1 = 0xE1,
  kAPP14 = 0xEE,
  kTEM = 0x01,
};

uint32_t BigEndian16(std::string_view Bytes, size_t Offset) {
  return static_cast<uint32_t>(static_cast<uint8_t>(Bytes[Offset]) << 8) |
         static_cast<uint8_t>(Bytes[Offset + 1]);
}

uint8_t ByteAt(std::string_view Bytes, size_t Offset) { return static_cast<uint8_t>(Bytes[Offset]); }

// Frame kinds the DCT filter cannot decode: lossless, differential and arithmetic-coded.
bool IsUnsupportedFrame(uint8_t Marker) {
  return Marker == kSOF3 ||
         (Marker > kSOF3 && Marker <= kSOF15 && Marker != kDHT && Marker != kJPG && Marker != kDAC);
}

class TJPEGScan {
 public:
  explicit TJPEGScan(std::string_view Data) : FData(Data) {}
  TJPEGHeaderInfo Run() {
    FInfo.Refusal = Scan();
    return FInfo;
  }

 private:
  TImageRefusal Scan();
  TImageRefusal Segment(uint8_t Marker, std::string_view Body);
  void ReadJFIF(std::string_view Body);
  void ReadExif(std::string_view Body);
  TImageRefusal ReadFrame(uint8_t Marker, std::string_view Body);

  std::string_view FData;
  TJPEGHeaderInfo FInfo;
  bool FFrameSeen = false;
};

TImageRefusal TJPEGScan::Scan() {
  if (!FData.starts_with("\xFF\xD8")) return TImageRefusal::irNotAPicture;
  size_t pos = 2;
  for (;;) {
    if (pos >= FData.size()) return TImageRefusal::irTruncated;
    if (ByteAt(FData, pos++) != 0xFF) return TImageRefusal::irDamaged;
    while (pos < FData.size() && ByteAt(FData, pos) == 0xFF) ++pos;  // fill bytes
    if (pos >= FData.size()) return TImageRefusal::irTruncated;
    const uint8_t marker = ByteAt(FData, pos++);
    if (marker == kTEM || (marker >= kRST0 && marker <= kRST7)) continue;
    if (marker == kSOS) {
      // The scan is where the header ends; a scan before any frame has no size to draw with.
      return FFrameSeen ? TImageRefusal::irNone : TImageRefusal::irDamaged;
    }
    // A picture that ends, starts again or breaks before its scan has nothing to show.
    if (marker == kEOI || marker == kSOI || marker == 0x00) return TImageRefusal::irDamaged;
    if (FData.size() - pos < 2) return TImageRefusal::irTruncated;
    const uint32_t length = BigEndian16(FData, pos);
    if (length < 2) return TImageRefusal::irDamaged;
    if (length > FData.size() - pos) return TImageRefusal::irTruncated;
    const TImageRefusal refusal = Segment(marker, FData.substr(pos + 2, length - 2));
    if (refusal != TImageRefusal::irNone) return refusal;
    pos += length;
  }
}

TImageRefusal TJPEGScan::Segment(uint8_t Marker, std::string_view Body) {
  if (Marker == kSOF0 || Marker == kSOF1 || Marker == kSOF2) return ReadFrame(Marker, Body);
  if (IsUnsupportedFrame(Marker)) return TImageRefusal::irUnsupportedFrame;
  if (Marker == kAPP14 && Body.starts_with("Adobe")) FInfo.AdobeAPP14 = true;
  // The resolution comes from the segments before the frame header, as readers take it.
  if (!FFrameSeen && Marker == kAPP0 && Body.starts_with(std::string_view("JFIF\0", 5))) ReadJFIF(Body);
  if (!FFrameSeen && Marker == kAPP1 && Body.starts_with(std::string_view("Exif\0", 5)) && !FInfo.HasExif) {
    ReadExif(Body);
  }
  return TImageRefusal::irNone;
}

void TJPEGScan::ReadJFIF(std::string_view Body) {
  // "JFIF" 0, version (2 bytes), units, X density, Y density.
  if (Body.size() < 12) return;
  FInfo.Units = ByteAt(Body, 7);
  FInfo.XDensity = static_cast<int32_t>(BigEndian16(Body, 8));
  FInfo.YDensity = static_cast<int32_t>(BigEndian16(Body, 10));
}

void TJPEGScan::ReadExif(std::string_view Body) {
  // "Exif" 0 and a pad byte, then TIFF data to the end of the segment.
  if (Body.size() < 6) return;
  TPDFTIFF tiff;
  tiff.LoadFromString(Body.substr(6), -1);
  TTIFFPage page;
  if (!tiff.GetPage(1, page)) return;
  FInfo.HasExif = true;
  FInfo.ExifXDensity = page.XRes;
  FInfo.ExifYDensity = page.YRes;
  FInfo.Orientation = page.Orientation;
  // An Exif block without a resolution, or with an aspect ratio only (unit 1, which tools copy
  // from JFIF's units 0), leaves JFIF's aspect ratio in place: neither is a size in dots per inch.
  const bool exifGivesDPI =
      page.XRes > 0 && page.YRes > 0 && (page.ResolutionUnit == 2 || page.ResolutionUnit == 3);
  if (FInfo.Units == 0 && exifGivesDPI) {
    FInfo.XDensity = page.XRes;
    FInfo.YDensity = page.YRes;
    FInfo.Units = 1;
  }
}

TImageRefusal TJPEGScan::ReadFrame(uint8_t Marker, std::string_view Body) {
  // Precision, height, width, component count, then three bytes per component.
  if (FFrameSeen || Body.size() < 6) return TImageRefusal::irDamaged;
  FInfo.BitsPerComponent = ByteAt(Body, 0);
  FInfo.Height = static_cast<int32_t>(BigEndian16(Body, 1));
  FInfo.Width = static_cast<int32_t>(BigEndian16(Body, 3));
  FInfo.Components = ByteAt(Body, 5);
  FInfo.Progressive = Marker == kSOF2;
  FFrameSeen = true;
  if (Body.size() < 6 + 3 * static_cast<size_t>(FInfo.Components)) return TImageRefusal::irDamaged;
  if (FInfo.BitsPerComponent != 8) return TImageRefusal::irUnsupportedFrame;
  if (FInfo.Components != 1 && FInfo.Components != 3 && FInfo.Components != 4) {
    return TImageRefusal::irUnsupportedFrame;
  }
  // Height 0 leaves the size to a DNL segment after the first scan, which PDF readers do not take.
  if (FInfo.Width == 0 || FInfo.Height == 0) return TImageRefusal::irUnsupportedFrame;
  if (uint64_t{static_cast<uint32_t>(FInfo.Width)} * static_cast<uint32_t>(FInfo.Height) > kMaxImagePixels) {
    return TImageRefusal::irTooLarge;
  }
  return TImageRefusal::irNone;
}

}  // namespace

TJPEGHeaderInfo ReadJPEGInfo(std::string_view Data) { return TJPEGScan(Data).Run(); }

}  // namespace zenta
