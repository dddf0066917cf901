#include "engine/filters/PDFTextString.h"

#include <algorithm>
#include <utility>

#include "engine/base/UnicodeConversion.h"

namespace zenta {
namespace {

constexpr std::array<char16_t, 256> MakePDFDocEncodingTable() {
  std::array<char16_t, 256> table{};
  for (size_t i = 0; i < 256; ++i) table[i] = static_cast<char16_t>(i);
  const std::pair<size_t, char16_t> differences[] = {
      {0x16, 0x0017}, {0x18, 0x02D8}, {0x19, 0x02C7}, {0x1A, 0x02C6}, {0x1B, 0x02D9}, {0x1C, 0x02DD},
      {0x1D, 0x02DB}, {0x1E, 0x02DA}, {0x1F, 0x02DC}, {0x7F, 0xFFFD}, {0x80, 0x2022}, {0x81, 0x2020},
      {0x82, 0x2021}, {0x83, 0x2026}, {0x84, 0x2014}, {0x85, 0x2013}, {0x86, 0x0192}, {0x87, 0x2044},
      {0x88, 0x2039}, {0x89, 0x203A}, {0x8A, 0x2212}, {0x8B, 0x2030}, {0x8C, 0x201E}, {0x8D, 0x201C},
      {0x8E, 0x201D}, {0x8F, 0x2018}, {0x90, 0x2019}, {0x91, 0x201A}, {0x92, 0x2122}, {0x93, 0xFB01},
      {0x94, 0xFB02}, {0x95, 0x0141}, {0x96, 0x0152}, {0x97, 0x0160}, {0x98, 0x0178}, {0x99, 0x017D},
      {0x9A, 0x0131}, {0x9B, 0x0142}, {0x9C, 0x0153}, {0x9D, 0x0161}, {0x9E, 0x017E}, {0x9F, 0xFFFD},
      {0xA0, 0x20AC}, {0xAD, 0xFFFD},
  };
  for (const auto& [code, value] : differences) table[code] = value;
  return table;
}

constexpr std::array<char16_t, 256> kPDFDocEncoding = MakePDFDocEncodingTable();

// (value, code) for every code whose value is not the code itself, sorted by value and then code,
// so the first match of a value is its lowest code. Any other value is either its own code or
// absent from the encoding.
struct TReverseEntry {
  char16_t Value;
  int Code;
  constexpr bool operator<(const TReverseEntry& Other) const {
    return Value != Other.Value ? Value < Other.Value : Code < Other.Code;
  }
};

constexpr size_t CountMovedCodes() {
  size_t count = 0;
  for (size_t i = 0; i < 256; ++i) count += kPDFDocEncoding[i] != i;
  return count;
}

constexpr auto MakeReverseTable() {
  std::array<TReverseEntry, CountMovedCodes()> entries{};
  size_t n = 0;
  for (size_t i = 0; i < 256; ++i)
    if (kPDFDocEncoding[i] != i) entries[n++] = {kPDFDocEncoding[i], static_cast<int>(i)};
  std::sort(entries.begin(), entries.end());
  return entries;
}

constexpr auto kPDFDocReverse = MakeReverseTable();

// Units as stored in a WideString of big-endian form, written out as the bytes they stand for.
std::string BigEndianUnitBytes(std::u16string_view Units) {
  std::string bytes;
  bytes.reserve(Units.size() * 2);
  for (char16_t unit : Units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

bool StartsWith(std::string_view S, unsigned char First, unsigned char Second) {
  return S.size() >= 2 && static_cast<unsigned char>(S[0]) == First &&
         static_cast<unsigned char>(S[1]) == Second;
}

WideString DecodedUnits(std::string_view S) {
  if (StartsWith(S, 0xFE, 0xFF)) return UTF8OrUTF16BEToWide(S);
  if (StartsWith(S, 0xFF, 0xFE)) {
    WideString text((S.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char16_t>(static_cast<unsigned char>(S[2 + 2 * i]) |
                                      static_cast<unsigned char>(S[3 + 2 * i]) << 8);
    return text;
  }
  WideString text(S.size(), u'\0');
  std::transform(S.begin(), S.end(), text.begin(),
                 [](char c) { return kPDFDocEncoding[static_cast<unsigned char>(c)]; });
  return text;
}

}  // namespace

const std::array<char16_t, 256>& PDFDocEncodingTable() { return kPDFDocEncoding; }

int PDFDocEncodingIndex(char16_t C) {
  if (kPDFDocEncoding[C & 0xFF] == C) return C & 0xFF;
  const auto found = std::lower_bound(kPDFDocReverse.begin(), kPDFDocReverse.end(), TReverseEntry{C, -1});
  return found != kPDFDocReverse.end() && found->Value == C ? found->Code : -1;
}

std::string TextToPDFDocBytes(std::u16string_view S) {
  std::string bytes;
  bytes.reserve(S.size());
  for (char16_t c : S) {
    const int code = PDFDocEncodingIndex(c);
    bytes += code < 0 ? '?' : static_cast<char>(code);
  }
  return bytes;
}

std::string EncodeTextString(std::u16string_view S, bool PDFDocForbidden) {
  const WideString text = StripLengthMarker(S);
  if (text.empty()) return {};
  if (!PDFDocForbidden) {
    std::string bytes;
    bytes.reserve(text.size());
    bool complete = true;
    for (char16_t c : text) {
      const int code = PDFDocEncodingIndex(c);
      if (code < 0) {
        complete = false;
        break;
      }
      bytes += static_cast<char>(code);
    }
    // Bytes that open with FE FF or FF FE would be read back as UTF-16.
    if (complete && !StartsWith(bytes, 0xFE, 0xFF) && !StartsWith(bytes, 0xFF, 0xFE)) return bytes;
  }
  // The mark written by bomWrite is the FE FF of the text string.
  WideString units;
  ConvertUTF16ToUTF16(text, units, ufUTF16LE, uemReplace, bomWrite, ufUTF16BE);
  return BigEndianUnitBytes(units);
}

WideString DecodeTextString(std::string_view S) {
  // Text read from a file is whole text: a start that looks like a length marker is shielded so
  // that encoding it again keeps every unit.
  return ShieldFromLengthMarker(DecodedUnits(S));
}

WideString DecodeInformationText(std::string_view S) {
  if (S.size() >= 3 && S.compare(0, 3, "\xEF\xBB\xBF") == 0) return UTF8ToWide(S.substr(3));
  return DecodeTextString(S);
}

}  // namespace zenta
