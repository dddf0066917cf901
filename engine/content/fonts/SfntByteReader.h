#pragma once
// Big-endian reads inside one window of font data. A read past the window's end gives 0 and
// marks the reader as overrun, so a table that claims more than it holds reads as zeros and
// every loop over file counts can stop at the end of the data.
#include <cstdint>
#include <string_view>

namespace zenta {

class TSfntByteReader {
 public:
  TSfntByteReader() = default;
  explicit TSfntByteReader(std::string_view Window) : FData(Window) {}

  size_t Position() const { return FPosition; }
  void Seek(size_t Position) { FPosition = Position; }
  void Skip(size_t Count) { FPosition = FPosition + Count < FPosition ? SIZE_MAX : FPosition + Count; }
  size_t Size() const { return FData.size(); }
  size_t Remaining() const { return FPosition < FData.size() ? FData.size() - FPosition : 0; }
  bool AtEnd() const { return FPosition >= FData.size(); }
  bool Overrun() const { return FOverrun; }
  std::string_view Data() const { return FData; }

  uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
  int8_t S8() { return static_cast<int8_t>(U8()); }
  uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() { return static_cast<uint32_t>(Take(4)); }
  int32_t S32() { return static_cast<int32_t>(U32()); }
  // A 16.16 fixed-point number.
  double Fixed() { return S32() / 65536.0; }
  // An F2Dot14 number: the top two bits as a signed integer plus the low 14 bits / 16384.
  double F2Dot14() {
    const int16_t value = S16();
    return (value >> 14) + (value & 0x3FFF) / 16384.0;
  }
  // Up to Count bytes from the position; fewer at the end of the window.
  std::string_view Bytes(size_t Count) {
    const size_t available = Remaining();
    const std::string_view bytes = FData.substr(FPosition < FData.size() ? FPosition : FData.size(),
                                                Count < available ? Count : available);
    if (Count > available) FOverrun = true;
    Skip(Count);
    return bytes;
  }

 private:
  uint64_t Take(size_t Count) {
    uint64_t value = 0;
    if (Remaining() < Count) {
      FOverrun = true;
      Skip(Count);
      return 0;
    }
    for (size_t i = 0; i < Count; ++i) value = (value << 8) | static_cast<uint8_t>(FData[FPosition + i]);
    FPosition += Count;
    return value;
  }

  std::string_view FData;
  size_t FPosition = 0;
  bool FOverrun = false;
};

}  // namespace zenta
