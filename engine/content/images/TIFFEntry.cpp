/*
 * Decodes one 12-byte directory entry into typed value arrays. ReadTIFFEntry reads the tag, type,
 * count and 4-byte field, sizes the values with TIFFTypeSize and pays for them from an optional
 * budget. It then reads each value in the data's byte order through IntegerAt or DoubleAt. Values
 * of up to four bytes sit in the field itself, and larger ones at the offset the field holds.
 */
#include "engine/content/images/TIFFEntry.h"

#include <bit>

namespace zenta {

namespace {

enum : uint16_t {
  kByte = 1,
  kAscii = 2,
  kShort = 3,
  kLong = 4,
  kRational = 5,
  kSByte = 6,
  kUndefined = 7,
  kSShort = 8,
  kSLong = 9,
  kSRational = 10,
  kFloat = 11,
  kDouble = 12,
};

// Called only for the integer types, since ReadTIFFEntry routes every other sized type elsewhere,
// so the default branch covers SLONG alone.
int64_t IntegerAt(const TTIFFData& Data, uint64_t Offset, uint16_t TagType) {
  switch (TagType) {
    case kByte:
      return Data.Byte(Offset);
    case kSByte:
      return static_cast<int8_t>(Data.Byte(Offset));
    case kShort:
      return Data.Word(Offset);
    case kSShort:
      return static_cast<int16_t>(Data.Word(Offset));
    case kLong:
      return Data.Long(Offset);
    default:  // kSLong
      return static_cast<int32_t>(Data.Long(Offset));
  }
}

double DoubleAt(const TTIFFData& Data, uint64_t Offset, uint16_t TagType) {
  switch (TagType) {
    case kRational: {
      const uint32_t denominator = Data.Long(Offset + 4);
      // A zero denominator gives 0 rather than an infinity or NaN; 72/1 gives 72.0.
      return denominator == 0 ? 0.0 : static_cast<double>(Data.Long(Offset)) / denominator;
    }
    case kSRational: {
      const auto denominator = static_cast<int32_t>(Data.Long(Offset + 4));
      return denominator == 0 ? 0.0
                              : static_cast<double>(static_cast<int32_t>(Data.Long(Offset))) / denominator;
    }
    case kFloat:
      return std::bit_cast<float>(Data.Long(Offset));
    default:  // kDouble
      return std::bit_cast<double>(Data.Quad(Offset));
  }
}

}  // namespace

unsigned TIFFTypeSize(uint16_t TagType) {
  switch (TagType) {
    case kByte:
    case kAscii:
    case kSByte:
    case kUndefined:
      return 1;
    case kShort:
    case kSShort:
      return 2;
    case kLong:
    case kSLong:
    case kFloat:
      return 4;
    case kRational:
    case kSRational:
    case kDouble:
      return 8;
    default:
      return 0;
  }
}

TTIFFEntry ReadTIFFEntry(const TTIFFData& Data, uint64_t& Position, TTIFFReadBudget* Budget) {
  TTIFFEntry entry;
  entry.Tag = Data.Word(Position);
  entry.TagType = Data.Word(Position + 2);
  entry.Length = Data.Long(Position + 4);
  const uint64_t field = Position + 8;
  entry.Offset = Data.Long(field);
  // Position moves before any early return, so the caller's walk stays on the 12-byte grid even
  // for skipped entries or entries of an unknown type.
  Position += 12;

  if (entry.Length == 0) {
    entry.IntegerValues.assign(1, 0);
    entry.DoubleValues.assign(1, 0.0);
    return entry;
  }
  const unsigned size = TIFFTypeSize(entry.TagType);
  // An unknown type returns empty arrays and is not marked Skipped.
  if (size == 0) return entry;
  // A count may claim four billion values: the claim is held against the whole data first.
  const uint64_t bytes = uint64_t{entry.Length} * size;
  if (bytes > Data.Size() || (Budget && !Budget->Spend(bytes))) {
    entry.Skipped = true;
    return entry;
  }
  // Three SHORTs need 6 bytes and are read at Offset; two need 4 and are read from the field
  // itself.
  const uint64_t start = bytes <= 4 ? field : entry.Offset;
  const std::string_view values = Data.Slice(start, bytes);
  // Only whole values inside the data count, so a trailing partial value is dropped.
  const uint64_t present = values.size() / size;

  switch (entry.TagType) {
    case kAscii:
      // Drops the last claimed byte, the terminator; when the data is cut short, substr keeps
      // whatever is there.
      entry.StringValue.assign(values.substr(0, entry.Length - 1));
      break;
    case kUndefined:
      entry.StringValue.assign(values);
      break;
    case kRational:
    case kSRational:
    case kFloat:
    case kDouble:
      entry.DoubleValues.reserve(present);
      for (uint64_t k = 0; k < present; ++k)
        entry.DoubleValues.push_back(DoubleAt(Data, start + k * size, entry.TagType));
      break;
    default:
      entry.IntegerValues.reserve(present);
      for (uint64_t k = 0; k < present; ++k) {
        entry.IntegerValues.push_back(IntegerAt(Data, start + k * size, entry.TagType));
      }
      break;
  }
  return entry;
}

}  // namespace zenta
