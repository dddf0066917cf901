#include "engine/filters/TPDFLZWDecompressor.h"

#include <new>

#include "engine/filters/DecodeLimits.h"

namespace zenta {

namespace {
constexpr unsigned kMaxCodeSize = 12;
constexpr unsigned kNoCode = 0xFFFF;
}  // namespace

void TPDFLZWDecompressor::ResetTable() {
  FCodeSize = FInitialCodeSize;
  FClearCode = 1u << (FCodeSize - 1);
  FEOICode = FClearCode + 1;
  FNextCode = FClearCode + 2;
  FChangeCode = (1u << FCodeSize) - (FEarlyChange ? 2 : 1);
  for (unsigned c = 0; c < FClearCode; ++c) {
    FPrefix[c] = kNoCode;
    FLastByte[c] = static_cast<uint8_t>(c);
    FFirstByte[c] = static_cast<uint8_t>(c);
    FLength[c] = 1;
  }
}

// The next code, or the end code when fewer bits than a whole code are left.
unsigned TPDFLZWDecompressor::ReadCode() {
  const uint64_t totalBits = uint64_t{FInput.size()} * 8;
  if (FBitPos + FCodeSize > totalBits) return FEOICode;
  const std::size_t index = static_cast<std::size_t>(FBitPos >> 3);
  const unsigned offset = static_cast<unsigned>(FBitPos & 7);
  auto byteAt = [&](std::size_t i) -> uint32_t {
    return i < FInput.size() ? static_cast<unsigned char>(FInput[i]) : 0u;
  };
  const uint32_t mask = (1u << FCodeSize) - 1;
  uint32_t code;
  if (FFillOrder == TPDFLZWFillOrder::foTop) {
    const uint32_t window = (byteAt(index) << 16) | (byteAt(index + 1) << 8) | byteAt(index + 2);
    code = (window >> (24 - offset - FCodeSize)) & mask;
  } else {
    const uint32_t window = byteAt(index) | (byteAt(index + 1) << 8) | (byteAt(index + 2) << 16);
    code = (window >> offset) & mask;
  }
  FBitPos += FCodeSize;
  return code;
}

// Adds Prefix's string plus LastByte as the next code; a full table takes no more entries.
void TPDFLZWDecompressor::AddEntry(unsigned Prefix, uint8_t LastByte) {
  if (FNextCode >= kTableSize) return;
  FPrefix[FNextCode] = static_cast<uint16_t>(Prefix);
  FLastByte[FNextCode] = LastByte;
  FFirstByte[FNextCode] = FFirstByte[Prefix];
  FLength[FNextCode] = static_cast<uint16_t>(FLength[Prefix] + 1);
  if (FNextCode == FChangeCode && FCodeSize < kMaxCodeSize) {
    ++FCodeSize;
    FChangeCode = (1u << FCodeSize) - (FEarlyChange ? 2 : 1);
  }
  ++FNextCode;
}

void TPDFLZWDecompressor::WriteEntry(unsigned Code) {
  const std::size_t start = FOutput.size();
  FOutput.resize(start + FLength[Code]);  // at most 4096 bytes past the cap, trimmed at the end
  std::size_t pos = FOutput.size();
  for (unsigned c = Code; c != kNoCode; c = FPrefix[c]) FOutput[--pos] = static_cast<char>(FLastByte[c]);
}

std::string TPDFLZWDecompressor::Decompress(std::string_view Input) {
  FInput = Input;
  FBitPos = 0;
  FOutput.clear();
  FMaxOutput = GetMaxDecodedSize();
  ResetTable();
  try {
    unsigned previous = kNoCode;
    while (FOutput.size() < FMaxOutput) {
      const unsigned code = ReadCode();
      if (code == FEOICode) break;
      if (code == FClearCode) {
        ResetTable();
        previous = kNoCode;
        continue;
      }
      if (previous == kNoCode) {
        // The first code after a clear adds nothing; one naming no entry yet has nothing to say.
        if (code < FNextCode) {
          WriteEntry(code);
          previous = code;
        }
        continue;
      }
      if (code < FNextCode) {
        WriteEntry(code);
        AddEntry(previous, FFirstByte[code]);
        previous = code;
      } else {
        // The code being defined right now (or, in damaged data, a code beyond it): the
        // previous string followed by its own first byte.
        const unsigned added = FNextCode;
        AddEntry(previous, FFirstByte[previous]);
        WriteEntry(added);
        previous = added;
      }
    }
  } catch (const std::bad_alloc&) {
    // Out of memory: keep what was decoded, as for damaged data.
  }
  if (FOutput.size() > FMaxOutput) FOutput.resize(FMaxOutput);
  FInput = {};
  return std::move(FOutput);
}

std::string TPDFLZWDecompressor::Decompress(std::string_view Input, const TPDFLZWParms& Parms) {
  std::string output = Decompress(Input);
  if (Parms.Predictor == 2 || Parms.Predictor >= 10) return ApplyPredictor(output, Parms);
  return output;
}

}  // namespace zenta
