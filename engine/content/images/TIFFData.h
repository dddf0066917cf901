#pragma once
// The bytes of TIFF data (a TIFF file, or the Exif block of a JPEG picture) in their byte order,
// read only through bounds-checked accessors, and the work budget of one reading of them.
#include <cstdint>
#include <string_view>

namespace zenta {

enum class TTIFFByteOrder { boLittleEndian, boBigEndian };

class TTIFFData {
 public:
  TTIFFData(std::string_view Bytes, TTIFFByteOrder Order) : FBytes(Bytes), FOrder(Order) {}

  std::string_view Bytes() const { return FBytes; }
  uint64_t Size() const { return FBytes.size(); }
  // True when Count bytes from Offset lie whole inside the data.
  bool Holds(uint64_t Offset, uint64_t Count) const { return Offset <= Size() && Count <= Size() - Offset; }
  // The bytes from Offset, at most Count of them: what of them lies inside the data.
  std::string_view Slice(uint64_t Offset, uint64_t Count) const;

  // Values in the data's byte order; a value that does not lie whole inside the data reads 0.
  uint8_t Byte(uint64_t Offset) const { return Holds(Offset, 1) ? static_cast<uint8_t>(FBytes[Offset]) : 0; }
  uint16_t Word(uint64_t Offset) const;
  uint32_t Long(uint64_t Offset) const;
  uint64_t Quad(uint64_t Offset) const;

 private:
  uint64_t Unsigned(uint64_t Offset, unsigned Width) const;

  std::string_view FBytes;
  TTIFFByteOrder FOrder;
};

// What one reading of TIFF data may decode and copy. IFDs, value arrays and strips may overlap or
// be shared, so a hostile file of a few megabytes could otherwise make the reader walk and copy
// the same bytes billions of times. A sound file reads each byte about once (strips of JPEG pages
// repeat the tables), far below the allowance.
class TTIFFReadBudget {
 public:
  explicit TTIFFReadBudget(uint64_t DataSize) : FLeft(16 * DataSize + (uint64_t{1} << 20)) {}
  // Takes Bytes from the budget; false, for good, once it is spent.
  bool Spend(uint64_t Bytes);
  bool Exhausted() const { return FExhausted; }

 private:
  uint64_t FLeft;
  bool FExhausted = false;
};

}  // namespace zenta
