#include "engine/content/fonts/Type1FontProgram.h"

#include <charconv>

#include "engine/syntax/PDFSyntaxTools.h"

namespace zenta {

namespace {

constexpr size_t kMaxGlyphs = 65536;
constexpr size_t kMaxNameLength = 127;
// The trailer of a Type 1 program: 512 zeros, then cleartomark.
constexpr int kTrailerZeros = 512;
constexpr uint8_t kPFBMarker = 0x80;

// PostScript's white space and delimiters are PDF's.
bool IsSpace(char c) { return IsPDFWhiteSpace(c); }
bool IsDelimiter(char c) { return IsPDFWhiteSpace(c) || IsPDFDelimiter(c); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A PostScript text read token by token; never past its end.
class TScanner {
 public:
  TScanner(std::string_view Text, size_t At = 0) : FText(Text), FAt(std::min(At, Text.size())) {}

  void SkipSpace() {
    while (FAt < FText.size()) {
      if (IsSpace(FText[FAt])) {
        ++FAt;
      } else if (FText[FAt] == '%') {
        while (FAt < FText.size() && FText[FAt] != '\r' && FText[FAt] != '\n') ++FAt;
      } else {
        break;
      }
    }
  }
  // The next token: a name with its slash, a delimiter alone, or a run up to a delimiter.
  std::string_view Next() {
    SkipSpace();
    if (FAt >= FText.size()) return {};
    const size_t Start = FAt;
    if (FText[FAt] == '/') ++FAt;
    if (FAt < FText.size() && FAt == Start && IsDelimiter(FText[FAt])) return FText.substr(FAt++, 1);
    while (FAt < FText.size() && !IsDelimiter(FText[FAt])) ++FAt;
    return FText.substr(Start, FAt - Start);
  }
  bool AtEnd() {
    SkipSpace();
    return FAt >= FText.size();
  }
  size_t At() const { return FAt; }
  void Skip(size_t Count) { FAt = Count > FText.size() - FAt ? FText.size() : FAt + Count; }
  size_t Left() const { return FText.size() - FAt; }

 private:
  std::string_view FText;
  size_t FAt;
};

std::optional<int64_t> Integer(std::string_view Token) {
  int64_t Value = 0;
  const auto Result = std::from_chars(Token.data(), Token.data() + Token.size(), Value);
  if (Result.ec != std::errc() || Result.ptr != Token.data() + Token.size()) return std::nullopt;
  return Value;
}

// The start of the token Key (a whole token, not part of a longer name) from At on; npos when none.
size_t FindToken(std::string_view Text, std::string_view Key, size_t At = 0) {
  for (size_t Found = Text.find(Key, At); Found != std::string_view::npos;
       Found = Text.find(Key, Found + 1)) {
    const size_t End = Found + Key.size();
    if (End == Text.size() || IsDelimiter(Text[End])) return Found;
  }
  return std::string_view::npos;
}

struct TParts {
  std::string Clear, Binary, Trailer;
};

std::optional<TParts> SplitPFB(std::string_view Data) {
  TParts Parts;
  int Phase = 0;  // 0 cleartext, 1 encrypted, 2 trailer
  size_t At = 0;
  while (At < Data.size()) {
    if (static_cast<uint8_t>(Data[At]) != kPFBMarker || At + 2 > Data.size()) return std::nullopt;
    const uint8_t Type = static_cast<uint8_t>(Data[At + 1]);
    if (Type == 3) break;
    if (Data.size() - At < 6) return std::nullopt;
    uint32_t Length = 0;
    for (int i = 3; i >= 0; --i)
      Length = Length << 8 | static_cast<uint8_t>(Data[At + 2 + static_cast<size_t>(i)]);
    if (Length > Data.size() - At - 6) return std::nullopt;
    const std::string_view Segment = Data.substr(At + 6, Length);
    if (Type == 1) {
      if (Phase == 1) Phase = 2;
      (Phase == 0 ? Parts.Clear : Parts.Trailer).append(Segment);
    } else if (Type == 2) {
      if (Phase == 2) return std::nullopt;
      Phase = 1;
      Parts.Binary.append(Segment);
    } else {
      return std::nullopt;
    }
    At += 6 + Length;
  }
  if (Parts.Clear.empty() || Parts.Binary.empty()) return std::nullopt;
  return Parts;
}

std::optional<TParts> SplitPFA(std::string_view Data) {
  const size_t Eexec = FindToken(Data, "eexec");
  if (Eexec == std::string_view::npos) return std::nullopt;
  // The encrypted part starts after the white space that follows "eexec": its first byte is never
  // white space, and in hexadecimal its first four are hex digits.
  size_t Start = Eexec + 5;
  while (Start < Data.size() && IsSpace(Data[Start])) ++Start;
  TParts Parts;
  Parts.Clear = Data.substr(0, Start);
  std::string_view Rest = Data.substr(Start);
  const size_t Mark = Rest.rfind("cleartomark");
  size_t TrailerAt = Rest.size();
  if (Mark != std::string_view::npos) {
    size_t At = Mark;
    int Zeros = 0;
    while (At > 0 && Zeros < kTrailerZeros) {
      if (Rest[At - 1] == '0') {
        ++Zeros;
      } else if (!IsSpace(Rest[At - 1])) {
        break;
      }
      --At;
    }
    TrailerAt = Zeros > 0 ? At : Mark;
  }
  Parts.Trailer = Rest.substr(TrailerAt);
  Rest = Rest.substr(0, TrailerAt);
  const bool Hex = Rest.size() >= 4 && HexValue(Rest[0]) >= 0 && HexValue(Rest[1]) >= 0 &&
                   HexValue(Rest[2]) >= 0 && HexValue(Rest[3]) >= 0;
  if (!Hex) {
    Parts.Binary = Rest;
  } else {
    Parts.Binary.reserve(Rest.size() / 2);
    int High = -1;
    for (char c : Rest) {
      const int Value = HexValue(c);
      if (Value < 0) {
        if (IsSpace(c)) continue;
        return std::nullopt;
      }
      if (High < 0) {
        High = Value;
      } else {
        Parts.Binary += static_cast<char>(High << 4 | Value);
        High = -1;
      }
    }
  }
  if (Parts.Binary.empty()) return std::nullopt;
  return Parts;
}

// The name after "/FontName".
std::string FontNameOf(std::string_view Clear) {
  const size_t Key = FindToken(Clear, "/FontName");
  if (Key == std::string_view::npos) return {};
  TScanner Scanner(Clear, Key + 9);
  const std::string_view Token = Scanner.Next();
  if (Token.size() < 2 || Token.size() > kMaxNameLength + 1 || Token[0] != '/') return {};
  return std::string(Token.substr(1));
}

// The built-in encoding: "StandardEncoding", or the "dup code /name put" of the program's array
// up to the "def" that ends it (a later put of a code replaces an earlier one, as it does there).
bool ReadEncoding(std::string_view Clear, TType1Program& Program) {
  const size_t Key = FindToken(Clear, "/Encoding");
  if (Key == std::string_view::npos) return false;
  TScanner Scanner(Clear, Key + 9);
  std::string_view Token = Scanner.Next();
  if (Token == "StandardEncoding") {
    Program.StandardEncoding = true;
    return true;
  }
  std::string_view Before[3];
  for (; !Token.empty() && Token != "def"; Token = Scanner.Next()) {
    if (Token == "put" && Before[0] == "dup" && Before[2].size() > 1 && Before[2][0] == '/') {
      const auto Code = Integer(Before[1]);
      if (Code && *Code >= 0 && *Code <= 255 && Before[2].size() <= kMaxNameLength + 1)
        Program.Encoding[static_cast<size_t>(*Code)] = std::string(Before[2].substr(1));
    }
    Before[0] = Before[1];
    Before[1] = Before[2];
    Before[2] = Token;
  }
  return Token == "def";
}

// The first number of the array or procedure after Key ("/StdVW [85] def"); 0 when none.
int FirstNumberAfter(std::string_view Text, std::string_view Key) {
  const size_t Found = FindToken(Text, Key);
  if (Found == std::string_view::npos) return 0;
  TScanner Scanner(Text, Found + Key.size());
  const std::string_view Open = Scanner.Next();
  if (Open != "[" && Open != "{") return 0;
  const std::string_view Token = Scanner.Next();
  double Value = 0;
  const auto Result = std::from_chars(Token.data(), Token.data() + Token.size(), Value);
  if (Result.ec != std::errc() || !(Value > 0 && Value < 10000)) return 0;
  return static_cast<int>(Value + 0.5);
}

// The names of /CharStrings: "/name length RD <length bytes> ND" until "end". False when an entry
// runs past the data or is not of that form.
bool ReadCharStrings(std::string_view Plain, std::unordered_set<std::string>& Glyphs) {
  for (size_t Key = FindToken(Plain, "/CharStrings"); Key != std::string_view::npos;) {
    TScanner Scanner(Plain, Key + 12);
    // "count dict dup begin". Else the next try starts at the last token read (what the scanner
    // passed before it is white space and comments, never read again), or at a "/CharStrings"
    // among them.
    bool Begun = false;
    size_t Resume = Key + 1;
    for (int i = 0; i < 4 && !Begun; ++i) {
      Scanner.SkipSpace();
      Resume = Scanner.At();
      const std::string_view Token = Scanner.Next();
      if (Token == "/CharStrings") break;
      Begun = Token == "begin";
    }
    if (!Begun) {
      Key = FindToken(Plain, "/CharStrings", Resume);
      continue;
    }
    std::unordered_set<std::string> Names;
    for (;;) {
      const std::string_view Name = Scanner.Next();
      if (Name == "end" && !Names.empty()) {
        Glyphs = std::move(Names);
        return true;
      }
      const auto Length = Integer(Scanner.Next());
      const std::string_view Operator = Scanner.Next();
      if (Name.size() < 2 || Name[0] != '/' || Name.size() > kMaxNameLength + 1 || !Length || *Length < 0 ||
          Operator.empty() || IsDelimiter(Operator[0]) || Scanner.Left() < 1 ||
          static_cast<uint64_t>(*Length) > Scanner.Left() - 1)
        return false;
      // One space, then the charstring's bytes.
      Scanner.Skip(1 + static_cast<size_t>(*Length));
      Names.emplace(Name.substr(1));
      if (Names.size() > kMaxGlyphs) return false;
      // What ends the entry ("ND", "|-", "noaccess def"): up to the next name or the end.
      for (int i = 0;; ++i) {
        Scanner.SkipSpace();
        TScanner Look = Scanner;
        const std::string_view Peek = Look.Next();
        if (Peek.empty() || Peek[0] == '/' || Peek == "end") break;
        if (i == 3) return false;
        Scanner.Next();
      }
    }
  }
  return false;
}

}  // namespace

std::string DecryptEexec(std::string_view Data) {
  std::string Plain(Data.size(), '\0');
  uint16_t Key = 55665;
  for (size_t i = 0; i < Data.size(); ++i) {
    const auto Cipher = static_cast<uint8_t>(Data[i]);
    Plain[i] = static_cast<char>(Cipher ^ (Key >> 8));
    Key = static_cast<uint16_t>((Cipher + Key) * 52845u + 22719u);
  }
  return Plain;
}

std::optional<TType1Program> ReadType1Program(std::string_view Data) {
  const bool Segmented = !Data.empty() && static_cast<uint8_t>(Data[0]) == kPFBMarker;
  std::optional<TParts> Parts = Segmented ? SplitPFB(Data) : SplitPFA(Data);
  if (!Parts || !Parts->Clear.starts_with("%!")) return std::nullopt;
  TType1Program Program;
  Program.FontName = FontNameOf(Parts->Clear);
  if (Program.FontName.empty() || !ReadEncoding(Parts->Clear, Program)) return std::nullopt;
  const std::string Plain = DecryptEexec(Parts->Binary);
  // The first four decrypted bytes are random.
  const std::string_view Private = std::string_view(Plain).substr(std::min<size_t>(4, Plain.size()));
  if (!ReadCharStrings(Private, Program.Glyphs)) return std::nullopt;
  Program.StdVW = FirstNumberAfter(Private.substr(0, Private.find("/CharStrings")), "/StdVW");
  Program.Clear = std::move(Parts->Clear);
  Program.Binary = std::move(Parts->Binary);
  Program.Trailer = std::move(Parts->Trailer);
  return Program;
}

}  // namespace zenta
