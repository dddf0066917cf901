#include "engine/content/fonts/TPDFFont.h"

#include <mutex>
#include <unordered_map>

namespace zenta {

namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
constexpr char16_t kSpace = 0x0020;

// The live fonts by identity. Fonts are made and freed on the worker threads of both windows, so
// the table takes a lock.
struct TFontIdentities {
  std::mutex Lock;
  uint64_t Last = 0;
  std::unordered_map<uint64_t, TPDFFont*> Live;
};

TFontIdentities& Identities() {
  static TFontIdentities Table;
  return Table;
}

}  // namespace

TPDFFont::TPDFFont(std::string AName) : FName(std::move(AName)) {
  TFontIdentities& Table = Identities();
  std::lock_guard<std::mutex> Guard(Table.Lock);
  FIdentity = ++Table.Last;
  Table.Live.emplace(FIdentity, this);
}

TPDFFont::~TPDFFont() {
  TFontIdentities& Table = Identities();
  std::lock_guard<std::mutex> Guard(Table.Lock);
  Table.Live.erase(FIdentity);
}

TPDFFont* TPDFFont::FindByIdentity(uint64_t Identity) {
  TFontIdentities& Table = Identities();
  std::lock_guard<std::mutex> Guard(Table.Lock);
  auto Found = Table.Live.find(Identity);
  return Found == Table.Live.end() ? nullptr : Found->second;
}

void TPDFFont::MapCharacter(char16_t Unit, uint8_t Code) { FEncoding.emplace(Unit, Code); }

void TPDFFont::SetWidths(int AFirstChar, std::vector<int> AWidths) {
  FirstChar = AFirstChar;
  LastChar = AFirstChar + static_cast<int>(AWidths.size()) - 1;
  Widths = std::move(AWidths);
}

int TPDFFont::CodeOf(char16_t Unit) const {
  auto Found = FEncoding.find(Unit);
  if (Found != FEncoding.end()) return Found->second;
  auto Space = FEncoding.find(kSpace);
  return Space == FEncoding.end() ? -1 : Space->second;
}

int TPDFFont::CharWidth(int AChar) const {
  if (AChar == kNoBreakSpace) AChar = kSpace;
  if (FFontType == TPDFFontType::ftCJK) {
    const size_t kBlock = 513;
    for (size_t Block = 0; Block + kBlock <= FCIDWidths.size(); Block += kBlock) {
      if (static_cast<uint8_t>(FCIDWidths[Block]) != ((AChar >> 8) & 0xFF)) continue;
      const size_t At = Block + 1 + 2 * static_cast<size_t>(AChar & 0xFF);
      const int Width = static_cast<uint8_t>(FCIDWidths[At]) * 256 + static_cast<uint8_t>(FCIDWidths[At + 1]);
      return Width == 0 ? 1000 : Width;
    }
    return 1000;
  }
  int Code = AChar;
  if (FCodeBytes == 1) {
    auto Found = FEncoding.find(static_cast<char16_t>(AChar));
    Code = Found == FEncoding.end() ? 0 : Found->second;
  }
  if (Code < FirstChar || Code > LastChar) return 0;
  return Widths[static_cast<size_t>(Code - FirstChar)];
}

std::string TPDFFont::GetCharacterCodes(std::u16string_view Text) const {
  std::string Codes;
  Codes.reserve(Text.size() * static_cast<size_t>(WritesTwoByteCodes() ? 2 : 1));
  for (char16_t Unit : Text) {
    if (WritesTwoByteCodes()) {
      Codes += static_cast<char>(Unit >> 8);
      Codes += static_cast<char>(Unit & 0xFF);
      continue;
    }
    const int Code = CodeOf(Unit);
    if (Code >= 0) Codes += static_cast<char>(Code);
  }
  return Codes;
}

int TPDFFont::FindKernPair(char16_t C1, char16_t C2) const {
  const uint32_t Match = static_cast<uint32_t>(C1 & 0xFF) * 65536u + static_cast<uint32_t>(C2 & 0xFF);
  for (size_t i = 0; i < KernPairs.size(); ++i) {
    if (KernPairs[i].Match == Match) return static_cast<int>(i);
  }
  return -1;
}

int TPDFFont::GetKernAmount(char16_t C1, char16_t C2) const {
  const int Index = FindKernPair(C1, C2);
  return Index < 0 ? 0 : KernPairs[static_cast<size_t>(Index)].Adjust;
}

void TPDFFont::SetKernAmount(char16_t C1, char16_t C2, int Amount) {
  const int Index = FindKernPair(C1, C2);
  if (Index >= 0) {
    KernPairs[static_cast<size_t>(Index)].Adjust = Amount;
    return;
  }
  KernPairs.push_back({static_cast<uint32_t>(C1) * 65536u + C2, Amount});
}

}  // namespace zenta
