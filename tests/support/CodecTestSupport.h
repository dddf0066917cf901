#pragma once
// Small forward encoders that the codec tests use to build their inputs, written from the
// format definitions and independent of the decoders under test.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/filters/DecodeLimits.h"

namespace codectest {

// Sets the decoded-size ceiling for the life of a test and restores it afterwards.
class ScopedDecodeLimit {
 public:
  explicit ScopedDecodeLimit(std::size_t limit) : saved_(zenta::GetMaxDecodedSize()) {
    zenta::SetMaxDecodedSize(limit);
  }
  ~ScopedDecodeLimit() { zenta::SetMaxDecodedSize(saved_); }
  ScopedDecodeLimit(const ScopedDecodeLimit&) = delete;
  ScopedDecodeLimit& operator=(const ScopedDecodeLimit&) = delete;

 private:
  std::size_t saved_;
};

// Deterministic bytes: a mix of runs and noise so that compression has something to do.
inline std::string SampleBytes(std::size_t size, uint32_t seed = 1) {
  std::string out(size, '\0');
  uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    out[i] = (state >> 28) < 6 ? static_cast<char>(state >> 20) : static_cast<char>('a' + (i / 7) % 5);
  }
  return out;
}

// Base-85 text of data with the "~>" end marker (all-zero groups written as "z").
inline std::string EncodeASCII85(const std::string& data) {
  std::string out;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    const std::size_t n = std::min<std::size_t>(4, data.size() - i);
    uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k)
      value = (value << 8) | (k < n ? static_cast<unsigned char>(data[i + k]) : 0u);
    if (n == 4 && value == 0) {
      out += 'z';
      continue;
    }
    char digits[5];
    for (int k = 4; k >= 0; --k) {
      digits[k] = static_cast<char>('!' + value % 85);
      value /= 85;
    }
    out.append(digits, n + 1);
  }
  return out + "~>";
}

// Packs LZW codes as an encoder would: 9-bit codes after a clear, widened when the table the
// decoder builds (one entry per code, except the first after a clear) reaches 512, 1024, 2048
// entries, or one entry earlier with early change. msbFirst packs from the high bit (PDF).
inline std::string PackLZWCodes(const std::vector<unsigned>& codes, bool earlyChange, bool msbFirst = true) {
  std::string out;
  uint64_t bits = 0;
  int count = 0;
  unsigned width = 9;
  unsigned next = 258;
  bool afterClear = true;
  for (const unsigned code : codes) {
    if (msbFirst) {
      bits = (bits << width) | code;
      count += static_cast<int>(width);
      while (count >= 8) {
        count -= 8;
        out.push_back(static_cast<char>((bits >> count) & 0xFF));
      }
    } else {
      bits |= uint64_t{code} << count;
      count += static_cast<int>(width);
      while (count >= 8) {
        out.push_back(static_cast<char>(bits & 0xFF));
        bits >>= 8;
        count -= 8;
      }
    }
    if (code == 256) {
      width = 9;
      next = 258;
      afterClear = true;
      continue;
    }
    if (code == 257) continue;
    if (!afterClear && next < 4096) ++next;
    afterClear = false;
    if (next + (earlyChange ? 1 : 0) >= (1u << width) && width < 12) ++width;
  }
  if (count > 0) out.push_back(static_cast<char>(msbFirst ? (bits << (8 - count)) & 0xFF : bits & 0xFF));
  return out;
}

// zlib's one-shot compression, the independent other side of every Flate round trip.
inline std::string ZlibCompress(const std::string& data, int level = Z_BEST_COMPRESSION) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                data.size(), level) != Z_OK)
    std::abort();
  out.resize(size);
  return out;
}

// A zlib stream holding `data` whose blocks are flushed, but without its final block: a
// truncated stream that decodes exactly to `data`.
inline std::string UnfinishedZlibStream(const std::string& data) {
  z_stream s{};
  if (deflateInit(&s, Z_DEFAULT_COMPRESSION) != Z_OK) std::abort();
  std::string out(deflateBound(&s, data.size()) + 64, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  if (deflate(&s, Z_FULL_FLUSH) != Z_OK) std::abort();
  out.resize(out.size() - s.avail_out);
  deflateEnd(&s);
  return out;
}

// Upper-case hexadecimal digits of data, ended by ">".
inline std::string EncodeHex(const std::string& data) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : data) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out + ">";
}

// LZW data that spells data out one literal code at a time, with a clear code before every 3000
// literals, ended by the end code.
inline std::string EncodeLZWLiterals(const std::string& data, bool earlyChange) {
  std::vector<unsigned> codes;
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (i % 3000 == 0) codes.push_back(256);
    codes.push_back(static_cast<unsigned char>(data[i]));
  }
  codes.push_back(257);
  return PackLZWCodes(codes, earlyChange);
}

// PNG filtering as an encoder does it, from the unfiltered rows; the row above the first one
// and the bytes left of each row are zero.
inline std::string PNGEncode(const std::vector<std::string>& rows, const std::vector<int>& types, int bpp) {
  std::string out;
  std::string above(rows[0].size(), '\0');
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string& row = rows[r];
    out.push_back(static_cast<char>(types[r]));
    for (std::size_t x = 0; x < row.size(); ++x) {
      const int raw = static_cast<unsigned char>(row[x]);
      const int a = x >= static_cast<std::size_t>(bpp) ? static_cast<unsigned char>(row[x - bpp]) : 0;
      const int b = static_cast<unsigned char>(above[x]);
      const int c = x >= static_cast<std::size_t>(bpp) ? static_cast<unsigned char>(above[x - bpp]) : 0;
      int predicted = 0;
      switch (types[r]) {
        case 1:
          predicted = a;
          break;
        case 2:
          predicted = b;
          break;
        case 3:
          predicted = (a + b) / 2;
          break;
        case 4: {
          const int p = a + b - c;
          const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
          break;
        }
        default:
          break;
      }
      out.push_back(static_cast<char>((raw - predicted) & 0xFF));
    }
    above = row;
  }
  return out;
}

// TIFF predictor 2 as an encoder applies it to rows of 8-bit components: each component becomes
// its difference to the same colour's component of the pixel on its left.
inline std::string TIFFEncode8(const std::vector<std::string>& rows, int colors) {
  std::string out;
  for (const std::string& row : rows)
    for (std::size_t i = 0; i < row.size(); ++i)
      out.push_back(
          static_cast<char>(row[i] - (i >= static_cast<std::size_t>(colors) ? row[i - colors] : 0)));
  return out;
}

}  // namespace codectest
