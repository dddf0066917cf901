#pragma once
// Decoder of LZW data (variable code width, 9 to 12 bits, with clear and end-of-data codes), as
// LZWDecode streams and TIFF use it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/filters/DecodeStage.h"
#include "engine/filters/Predictors.h"

namespace zenta {

enum class TPDFLZWFillOrder {
  foBottom,  // codes packed from the least significant bit of each byte
  foTop,     // codes packed from the most significant bit (PDF)
};

class TPDFLZWDecompressor {
 public:
  TPDFLZWDecompressor() = default;
  virtual ~TPDFLZWDecompressor() = default;

  TPDFLZWFillOrder FillOrder() const { return FFillOrder; }
  void SetFillOrder(TPDFLZWFillOrder Value) { FFillOrder = Value; }
  // With early change (PDF's default), codes widen one code before the table needs it.
  bool EarlyChange() const { return FEarlyChange; }
  void SetEarlyChange(bool Value) { FEarlyChange = Value; }
  // Decodes Input up to its end-of-data code or the end of Input. Never throws; damaged codes are
  // decoded as well as they can be, and output stops at GetMaxDecodedSize().
  std::string Decompress(std::string_view Input);
  // The same, then the predictor of Parms undone (TIFF for 2, PNG for 10 and above).
  std::string Decompress(std::string_view Input, const TPDFLZWParms& Parms);

  // The same decoding fed in pieces: Start, then Feed the pieces in order; a code cut between two
  // pieces is read when its last bits come, and the bits left at the end are no code.
  void Start();
  // Writes the strings of the codes that Bytes completes to Output; stops at the end code (see
  // AtEnd), when Output is full, or when the stage after Output ends.
  void Feed(std::string_view Bytes, TDecodeOutput& Output);
  // True once the end-of-data code was read.
  bool AtEnd() const { return FAtEnd; }

 private:
  static constexpr unsigned kTableSize = 4096;  // 12-bit codes

  void ResetTable();
  void DecodeCode(unsigned Code, TDecodeOutput& Output);
  void AddEntry(unsigned Prefix, uint8_t LastByte);
  void WriteEntry(unsigned Code, TDecodeOutput& Output);

  TPDFLZWFillOrder FFillOrder = TPDFLZWFillOrder::foTop;
  bool FEarlyChange = false;
  // The code width after a clear; the clear code is 2^(width-1), end of data the one after it.
  static constexpr unsigned FInitialCodeSize = 9;
  unsigned FCodeSize = 9;

  uint64_t FBits = 0;  // bits read and not yet taken by a code (the low FBitCount)
  unsigned FBitCount = 0;
  unsigned FClearCode = 256;
  unsigned FEOICode = 257;
  unsigned FNextCode = 258;
  unsigned FChangeCode = 510;
  unsigned FPrevious = 0;  // the code before, or kNoCode right after a clear
  bool FAtEnd = false;

  // The string table as prefix links: entry c is entry FPrefix[c] followed by FLastByte[c].
  std::array<uint16_t, kTableSize> FPrefix{};
  std::array<uint8_t, kTableSize> FLastByte{};
  std::array<uint8_t, kTableSize> FFirstByte{};
  std::array<uint16_t, kTableSize> FLength{};
  std::array<char, kTableSize> FEntry{};  // one entry's string, spelt out
};

// A stage that decodes LZWDecode data fed in pieces, codes packed from the most significant bit.
// Cut unless the end-of-data code came within the ceiling (no data is not cut).
std::unique_ptr<TFilterStage> NewLZWDecodeStage(TDecodeOutput Output, bool EarlyChange);

}  // namespace zenta
