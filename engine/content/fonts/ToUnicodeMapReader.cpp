/*
 * Reads the bfchar and bfrange sections of a CMap program into code and text pairs. TCMapTokens
 * splits the data into tokens. HexBytes decodes the hex-string tokens, and Utf16Of turns the
 * target bytes into UTF-16 units. CodeValue and CodeBytes convert a code between its bytes and an
 * integer, so that a range can be walked code by code. Every loop checks the entry cap, so reading
 * stops as soon as the cap is reached.
 */
#include "engine/content/fonts/ToUnicodeMapReader.h"

#include <cctype>

namespace zenta {

namespace {

// The tokens of a CMap program that the entries use: hex strings, "[" and "]", and words.
class TCMapTokens {
 public:
  explicit TCMapTokens(std::string_view Data) : FData(Data) {}

  // The next token; empty at the end. A hex string is returned with its angle brackets.
  std::string_view Next() {
    // White space and comments running from % to the end of the line are skipped before each
    // token.
    while (FAt < FData.size()) {
      const char c = FData[FAt];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++FAt;
      } else if (c == '%') {
        while (FAt < FData.size() && FData[FAt] != '\n' && FData[FAt] != '\r') ++FAt;
      } else {
        break;
      }
    }
    if (FAt >= FData.size()) return {};
    const size_t Start = FAt;
    const char c = FData[FAt];
    if (c == '<') {
      const size_t End = FData.find('>', FAt);
      // An unclosed '<' takes the rest of the data, so the scan still ends.
      FAt = End == std::string_view::npos ? FData.size() : End + 1;
    } else if (c == '[' || c == ']') {
      ++FAt;
    } else {
      while (FAt < FData.size() && !std::isspace(static_cast<unsigned char>(FData[FAt])) &&
             std::string_view("<>[]%").find(FData[FAt]) == std::string_view::npos)
        ++FAt;
      // A lone '>' stops the word loop at once, so one character is taken as a token; without
      // this, Next would return an empty token and end the reading early.
      if (FAt == Start) ++FAt;
    }
    return FData.substr(Start, FAt - Start);
  }

 private:
  std::string_view FData;
  size_t FAt = 0;
};

// The bytes of a hex string token ("<0041>"), or false when the token is none.
bool HexBytes(std::string_view Token, std::string& Bytes) {
  if (Token.size() < 2 || Token.front() != '<' || Token.back() != '>') return false;
  Bytes.clear();
  int High = -1;
  for (char c : Token.substr(1, Token.size() - 2)) {
    int Digit = -1;
    if (c >= '0' && c <= '9') Digit = c - '0';
    if (c >= 'A' && c <= 'F') Digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') Digit = c - 'a' + 10;
    if (Digit < 0) continue;  // white space inside the string
    if (High < 0) {
      High = Digit;
    } else {
      Bytes += static_cast<char>(High * 16 + Digit);
      High = -1;
    }
  }
  // An odd digit count pads the last digit with zero: "<041>" gives the bytes 04 10.
  if (High >= 0) Bytes += static_cast<char>(High * 16);
  return true;
}

// Bytes are read as big-endian pairs, and an odd last byte is dropped: 00 41 gives u"A".
std::u16string Utf16Of(const std::string& Bytes) {
  std::u16string Text;
  for (size_t i = 0; i + 1 < Bytes.size(); i += 2)
    Text += static_cast<char16_t>(static_cast<uint8_t>(Bytes[i]) << 8 | static_cast<uint8_t>(Bytes[i + 1]));
  return Text;
}

// Codes have at most four bytes, so the value fits: "<0102>" gives 258.
uint32_t CodeValue(const std::string& Code) {
  uint32_t Value = 0;
  for (char c : Code) Value = Value << 8 | static_cast<uint8_t>(c);
  return Value;
}

// Size keeps the leading zero bytes of the code's width: CodeBytes(258, 2) gives 01 02, and
// CodeBytes(5, 2) gives 00 05.
std::string CodeBytes(uint32_t Value, size_t Size) {
  std::string Bytes(Size, '\0');
  for (size_t i = Size; i-- > 0; Value >>= 8) Bytes[i] = static_cast<char>(Value & 0xFF);
  return Bytes;
}

}  // namespace

std::vector<TToUnicodeEntry> ReadToUnicodeMap(std::string_view Data) {
  std::vector<TToUnicodeEntry> Entries;
  TCMapTokens Tokens(Data);
  auto Full = [&Entries] { return Entries.size() >= kMaxToUnicodeEntries; };
  std::string Low, High, Target;
  for (std::string_view Token = Tokens.Next(); !Token.empty() && !Full(); Token = Tokens.Next()) {
    if (Token == "beginbfchar") {
      for (Token = Tokens.Next(); !Token.empty() && Token != "endbfchar" && !Full(); Token = Tokens.Next()) {
        // The target is read even when the code token is bad, so the tokens stay paired.
        const std::string_view TargetToken = Tokens.Next();
        if (HexBytes(Token, Low) && HexBytes(TargetToken, Target) && !Low.empty() && Low.size() <= 4)
          Entries.push_back({Low, Utf16Of(Target)});
        // The section ended where a target was expected, so the outer loop resumes after it.
        if (TargetToken == "endbfchar") break;
      }
    } else if (Token == "beginbfrange") {
      for (Token = Tokens.Next(); !Token.empty() && Token != "endbfrange" && !Full(); Token = Tokens.Next()) {
        const std::string_view HighToken = Tokens.Next();
        std::string_view TargetToken = Tokens.Next();
        // When the bounds are unusable, their targets are still read, so the next entry starts at
        // the right token, but no pairs are added.
        const bool Range = HexBytes(Token, Low) && HexBytes(HighToken, High) && !Low.empty() &&
                           Low.size() <= 4 && Low.size() == High.size() && CodeValue(Low) <= CodeValue(High);
        const uint32_t First = Range ? CodeValue(Low) : 0;
        const uint32_t Last = Range ? CodeValue(High) : 0;
        if (TargetToken == "[") {
          // One target per code, in order.
          uint32_t Code = First;
          for (TargetToken = Tokens.Next(); !TargetToken.empty() && TargetToken != "]";
               TargetToken = Tokens.Next()) {
            if (Range && Code <= Last && !Full() && HexBytes(TargetToken, Target))
              Entries.push_back({CodeBytes(Code, Low.size()), Utf16Of(Target)});
            // Targets beyond the end of the range are read but add nothing.
            if (Code <= Last) ++Code;
          }
        } else if (Range && HexBytes(TargetToken, Target)) {
          // The last unit of the target counts up with the code.
          std::u16string Text = Utf16Of(Target);
          if (Text.empty()) continue;
          // The 64-bit counter lets a range that ends at FFFFFFFF stop. For example,
          // <20><22><0041> gives 20→A, 21→B and 22→C.
          for (uint64_t Code = First; Code <= Last && !Full(); ++Code) {
            Entries.push_back({CodeBytes(static_cast<uint32_t>(Code), Low.size()), Text});
            ++Text.back();
          }
        }
        if (TargetToken == "endbfrange") break;
      }
    }
  }
  // Entries stay in source order, and duplicate codes are kept.
  return Entries;
}

}  // namespace zenta
