#pragma once
// TIFF data written field by field for the reader's tests, in either byte order: every page is an
// IFD followed by the values that do not fit its entries, chained in order.
#include <cstdint>
#include <string>
#include <vector>

namespace tifftest {

enum Type : uint16_t {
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

struct Field {
  uint16_t tag;
  uint16_t type;
  // Numbers as stored (a rational is two numbers; a float or double its bit pattern); or, for
  // ASCII and UNDEFINED, the bytes (ASCII gets its final NUL here).
  std::vector<uint64_t> numbers;
  std::string bytes;
};

class TIFFWriter {
 public:
  explicit TIFFWriter(bool bigEndian) : big_(bigEndian) {}

  std::string U16(uint64_t v) const { return Number(v, 2); }
  std::string U32(uint64_t v) const { return Number(v, 4); }
  std::string Number(uint64_t v, unsigned width) const {
    std::string out(width, '\0');
    for (unsigned k = 0; k < width; ++k) out[big_ ? width - 1 - k : k] = static_cast<char>(v >> (8 * k));
    return out;
  }
  std::string Header(uint32_t firstIFD) const {
    return std::string(big_ ? "MM" : "II") + U16(42) + U32(firstIFD);
  }

  // The pages, one IFD each, after the header; Extra goes at the end (strip data the fields point
  // to at offsets the test computes with ExtraOffset).
  std::string Write(const std::vector<std::vector<Field>>& pages, const std::string& extra = "") const;
  uint32_t ExtraOffset(const std::vector<std::vector<Field>>& pages) const {
    return static_cast<uint32_t>(Write(pages).size());
  }

 private:
  std::string Values(const Field& f, uint32_t& count) const;
  bool big_;
};

inline std::string TIFFWriter::Values(const Field& f, uint32_t& count) const {
  if (f.type == kAscii || f.type == kUndefined) {
    count = static_cast<uint32_t>(f.bytes.size());
    return f.bytes;
  }
  const unsigned size = f.type == kByte || f.type == kSByte     ? 1
                        : f.type == kShort || f.type == kSShort ? 2
                        : f.type == kDouble                     ? 8
                                                                : 4;
  std::string out;
  for (uint64_t n : f.numbers) out += Number(n, size);
  count = static_cast<uint32_t>(f.type == kRational || f.type == kSRational ? f.numbers.size() / 2
                                                                            : f.numbers.size());
  return out;
}

inline std::string TIFFWriter::Write(const std::vector<std::vector<Field>>& pages,
                                     const std::string& extra) const {
  std::string out = Header(pages.empty() ? 0 : 8);
  for (size_t p = 0; p < pages.size(); ++p) {
    const auto& fields = pages[p];
    const size_t ifdSize = 2 + 12 * fields.size() + 4;
    std::string ifd = U16(fields.size());
    std::string spill;
    for (const Field& f : fields) {
      uint32_t count = 0;
      std::string values = Values(f, count);
      ifd += U16(f.tag) + U16(f.type) + U32(count);
      if (values.size() <= 4) {
        ifd += values + std::string(4 - values.size(), '\0');
      } else {
        ifd += U32(out.size() + ifdSize + spill.size());
        spill += values;
      }
    }
    const bool last = p + 1 == pages.size();
    ifd += U32(last ? 0 : out.size() + ifdSize + spill.size());
    out += ifd + spill;
  }
  return out + extra;
}

}  // namespace tifftest
