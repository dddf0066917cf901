#pragma once
// One entry of a TIFF image file directory (IFD): tag, type, value count and the values.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/images/TIFFData.h"

namespace zenta {

struct TTIFFEntry {
  uint16_t Tag = 0;
  uint16_t TagType = 0;
  uint32_t Length = 0;  // the value count
  uint32_t Offset = 0;  // the raw 4-byte value field: the values themselves when they fit
  // ASCII (without the final NUL) and UNDEFINED values.
  std::string StringValue;
  // BYTE, SHORT, LONG (unsigned) and SBYTE, SSHORT, SLONG (signed) values.
  std::vector<int64_t> IntegerValues;
  // RATIONAL, SRATIONAL (a zero denominator reads 0), FLOAT and DOUBLE values.
  std::vector<double> DoubleValues;
  // The values claim more bytes than the whole data holds (or than the reading may still
  // spend); none were read and the entry counts as absent.
  bool Skipped = false;
};

// Bytes of one value of a TIFF field type (1 to 12); 0 for any other type.
unsigned TIFFTypeSize(uint16_t TagType);

// Reads the 12-byte entry at Position and moves Position past it. A count of 0 gives one value 0
// in each array. Values that run past the end of the data are cut there. With a Budget, the value
// bytes are paid from it, and an entry it cannot pay for is skipped.
TTIFFEntry ReadTIFFEntry(const TTIFFData& Data, uint64_t& Position, TTIFFReadBudget* Budget = nullptr);

}  // namespace zenta
