#pragma once
// The TIFF reader: the image file directories (IFDs) of TIFF data, one page record each. It reads
// TIFF files for image import and the Exif block of JPEG pictures (their resolution and
// orientation). The data is untrusted: every read stops at its end, the IFD chain stops at a
// repeated IFD and after 65535 pages, and the work of one reading is bounded by the data's size.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/WideText.h"
#include "engine/content/images/TIFFPage.h"

namespace zenta {

class TPDFTIFF {
 public:
  static constexpr uint32_t kMaxPages = 65535;

  TPDFTIFF() = default;
  virtual ~TPDFTIFF() = default;
  TPDFTIFF(const TPDFTIFF&) = delete;
  TPDFTIFF& operator=(const TPDFTIFF&) = delete;

  // Reads page ReqPageNo (0-based; a page beyond the chain reads the first one) or, with -1,
  // every page. Bad data raises nothing: a bad header leaves ValidTIFF() false and no pages;
  // conflicting strip and tile tags, or a file that would cost more work than its size allows,
  // leave it false and end the reading after the pages read before.
  void LoadFromString(std::string_view Source, int32_t ReqPageNo);
  // Reads every page of the file; raises EFCreateError when it cannot be opened.
  void LoadFromFile(const WideString& FileName);
  // Copies page PageNo (1-based) into Page; out of range, Page is left as it was and false is
  // returned.
  bool GetPage(int32_t PageNo, TTIFFPage& Page) const;

  bool ValidTIFF() const { return FValidTIFF; }
  uint16_t PageCount() const { return FPageCount; }
  bool HasJPEGTags() const { return FHasJPEGTags; }
  int32_t FirstIFDPosition() const { return FFirstIFDPosition; }
  // The raw bytes of every IFD pointer met: the header's, then the next-IFD pointer of each page.
  const std::vector<std::string>& IFDPointers() const { return FIFDPointers; }

 private:
  void Clear();

  bool FValidTIFF = false;
  uint16_t FPageCount = 0;
  std::vector<TTIFFPage> FPages;
  int32_t FFirstIFDPosition = 0;
  std::vector<std::string> FIFDPointers;
  bool FHasJPEGTags = false;
};

}  // namespace zenta
