/*
 * Decodes LZW codes pulled from a bit buffer, packed from either end of each byte, into strings
 * kept as prefix-linked table entries, and writes each string to a TDecodeOutput. Start must come
 * before Feed, since it clears the bit buffer and the table. Feed cuts the bytes into codes;
 * DecodeCode then grows the table through AddEntry and spells strings out through WriteEntry.
 * TLZWDecodeStage drives one decoder over pieces and stops at the end code, while Decompress runs
 * it over one whole input.
 */
#include "engine/filters/TPDFLZWDecompressor.h"

#include <new>

namespace zenta {

namespace {
constexpr unsigned kMaxCodeSize = 12;
constexpr unsigned kNoCode = 0xFFFF;

class TLZWDecodeStage final : public TFilterStage {
 public:
  TLZWDecodeStage(TDecodeOutput Output, bool EarlyChange) : TFilterStage(std::move(Output)) {
    FDecoder.SetFillOrder(TPDFLZWFillOrder::foTop);
    FDecoder.SetEarlyChange(EarlyChange);
    FDecoder.Start();
  }

 protected:
  void Decode(std::string_view Input) override {
    if (Input.empty()) return;
    // Marks that data came, so a stream with no bytes at all is not Cut at Close.
    FHadInput = true;
    FDecoder.Feed(Input, FOut);
    if (FDecoder.AtEnd()) {
      Stop(false);
    } else {
      StopIfBlocked();
    }
  }
  void Close() override {
    if (FHadInput) Stop(true);  // no end-of-data code
  }

 private:
  TPDFLZWDecompressor FDecoder;
  bool FHadInput = false;
};

}  // namespace

void TPDFLZWDecompressor::ResetTable() {
  FCodeSize = FInitialCodeSize;
  // For width 9: clear is 256, end of data 257, first new code 258; FChangeCode is 510 with early
  // change, 511 without, and adding it widens codes to 10 bits.
  FClearCode = 1u << (FCodeSize - 1);
  FEOICode = FClearCode + 1;
  FNextCode = FClearCode + 2;
  FChangeCode = (1u << FCodeSize) - (FEarlyChange ? 2 : 1);
  // Only the single-byte entries need setting; codes from FNextCode up are written again as they
  // are added.
  for (unsigned c = 0; c < FClearCode; ++c) {
    FPrefix[c] = kNoCode;
    FLastByte[c] = static_cast<uint8_t>(c);
    FFirstByte[c] = static_cast<uint8_t>(c);
    FLength[c] = 1;
  }
  FPrevious = kNoCode;
}

void TPDFLZWDecompressor::Start() {
  FBits = 0;
  FBitCount = 0;
  FAtEnd = false;
  ResetTable();
}

void TPDFLZWDecompressor::Feed(std::string_view Bytes, TDecodeOutput& Output) {
  for (const char byte : Bytes) {
    const uint64_t value = static_cast<unsigned char>(byte);
    if (FFillOrder == TPDFLZWFillOrder::foTop) {
      FBits = (FBits << 8) | value;
    } else {
      FBits |= value << FBitCount;
    }
    FBitCount += 8;
    // In top order, older bits shift out of the 64-bit word; only the low FBitCount bits are ever
    // read.
    while (FBitCount >= FCodeSize) {
      // Checked before each code, so a code is taken only when output can accept it.
      if (FAtEnd || Output.Full() || Output.NextEnded()) return;
      const uint64_t mask = (uint64_t{1} << FCodeSize) - 1;
      unsigned code;
      if (FFillOrder == TPDFLZWFillOrder::foTop) {
        code = static_cast<unsigned>((FBits >> (FBitCount - FCodeSize)) & mask);
      } else {
        code = static_cast<unsigned>(FBits & mask);
        FBits >>= FCodeSize;
      }
      FBitCount -= FCodeSize;
      DecodeCode(code, Output);
    }
    // After the end code, the rest of Bytes is ignored.
    if (FAtEnd) return;
  }
}

void TPDFLZWDecompressor::DecodeCode(unsigned Code, TDecodeOutput& Output) {
  if (Code == FEOICode) {
    FAtEnd = true;
    return;
  }
  if (Code == FClearCode) {
    ResetTable();
    return;
  }
  if (FPrevious == kNoCode) {
    // The first code after a clear adds nothing; one naming no entry yet has nothing to say.
    if (Code < FNextCode) {
      WriteEntry(Code, Output);
      FPrevious = Code;
    }
    return;
  }
  if (Code < FNextCode) {
    WriteEntry(Code, Output);
    // The new entry is the previous string followed by the current string's first byte.
    AddEntry(FPrevious, FFirstByte[Code]);
    FPrevious = Code;
  } else {
    // The code being defined right now (or, in damaged data, a code beyond it): the previous
    // string followed by its own first byte.
    const unsigned added = FNextCode;
    AddEntry(FPrevious, FFirstByte[FPrevious]);
    WriteEntry(added, Output);
    FPrevious = added;
  }
}

// Adds Prefix's string plus LastByte as the next code; a full table takes no more entries.
void TPDFLZWDecompressor::AddEntry(unsigned Prefix, uint8_t LastByte) {
  // Once full, no entries are added and codes stay 12 bits wide until a clear.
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

void TPDFLZWDecompressor::WriteEntry(unsigned Code, TDecodeOutput& Output) {
  const std::size_t length = FLength[Code];
  std::size_t pos = length;
  // Follows the prefix links from the last byte back, filling FEntry from its end; pos stops the
  // walk at the entry's length.
  for (unsigned c = Code; c != kNoCode && pos > 0; c = FPrefix[c])
    FEntry[--pos] = static_cast<char>(FLastByte[c]);
  Output.Put(std::string_view(FEntry.data() + pos, length - pos));
}

std::string TPDFLZWDecompressor::Decompress(std::string_view Input) {
  TDecodeOutput output;
  Start();
  // The table is fixed-size, so this catches allocation failing as output grows.
  try {
    Feed(Input, output);
  } catch (const std::bad_alloc&) {
    // Out of memory: keep what was decoded, as for damaged data.
  }
  return output.Take();
}

std::string TPDFLZWDecompressor::Decompress(std::string_view Input, const TPDFLZWParms& Parms) {
  std::string output = Decompress(Input);
  // Any other predictor value leaves the output as decoded.
  if (Parms.Predictor == 2 || Parms.Predictor >= 10) return ApplyPredictor(output, Parms);
  return output;
}

std::unique_ptr<TFilterStage> NewLZWDecodeStage(TDecodeOutput Output, bool EarlyChange) {
  return std::make_unique<TLZWDecodeStage>(std::move(Output), EarlyChange);
}

}  // namespace zenta
