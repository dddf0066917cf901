#include "engine/syntax/PDFTextSkim.h"

#include <array>

#include "engine/syntax/PDFStreamDataBounds.h"

namespace zenta {
namespace {

// The parser's character classes (TPDFObjectParser.cpp): "}" is no delimiter.
enum : uint8_t { kWhite = 1, kDelimiter = 2, kDigit = 4 };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> classes{};
  for (const size_t c : {0u, 9u, 10u, 12u, 13u, 32u}) classes[c] |= kWhite;
  for (const char c : std::string_view("%()/<>[]{")) classes[static_cast<unsigned char>(c)] |= kDelimiter;
  for (unsigned char c = '0'; c <= '9'; ++c) classes[c] |= kDigit;
  return classes;
}
constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

bool Is(char c, uint8_t Class) { return (kClasses[static_cast<unsigned char>(c)] & Class) != 0; }

// Far below the parser's own limit: deeper text is left to the parser.
constexpr int kMaxDepth = 64;

using TKind = TPDFSkimValue::TKind;

class TSkimmer {
 public:
  TSkimmer(std::string_view Text, std::span<const std::string_view> Keys) : FText(Text), FKeys(Keys) {}

  bool Top(TPDFSkim& Skim) {
    Skim.Entries.assign(FKeys.size(), TPDFSkimValue());
    FEntries = &Skim.Entries;
    Skip();
    if (!Value(Skim.Value, 0)) return false;
    // A dictionary followed by stream data is a stream.
    return Skim.Value.Kind != TKind::kDictionary || FindStreamDataStart(FText, FAt) == std::string_view::npos;
  }

 private:
  void Skip() {
    for (;;) {
      while (FAt < FText.size() && Is(FText[FAt], kWhite)) ++FAt;
      if (FAt >= FText.size() || FText[FAt] != '%') return;
      while (FAt < FText.size() && FText[FAt] != '\r' && FText[FAt] != '\n') ++FAt;
    }
  }

  bool AtKeyword(std::string_view Keyword) const {
    if (FText.substr(FAt, Keyword.size()) != Keyword) return false;
    const size_t after = FAt + Keyword.size();
    return after == FText.size() || Is(FText[after], kWhite | kDelimiter);
  }

  // A run of one to eight digits: the only number a recorded reference may have.
  static bool PlainInteger(std::string_view Token, int32_t& Value) {
    if (Token.empty() || Token.size() > 8) return false;
    Value = 0;
    for (const char c : Token) {
      if (!Is(c, kDigit)) return false;
      Value = Value * 10 + (c - '0');
    }
    return true;
  }

  // As the parser reads a number token: a first character, then digits and at most one dot.
  std::string_view NumberToken(bool& HasDot) {
    const size_t start = FAt;
    HasDot = FText[FAt] == '.';
    bool digits = Is(FText[FAt], kDigit);
    ++FAt;
    while (FAt < FText.size()) {
      const char c = FText[FAt];
      if (Is(c, kDigit)) {
        digits = true;
      } else if (c == '.' && !HasDot) {
        HasDot = true;
      } else {
        break;
      }
      ++FAt;
    }
    return digits ? FText.substr(start, FAt - start) : std::string_view();
  }

  bool Value(TPDFSkimValue& Out, int Depth) {
    if (FAt >= FText.size()) return false;
    const char c = FText[FAt];
    if (c == '<' && FText.size() - FAt >= 2 && FText[FAt + 1] == '<') {
      // The parser reads "<<" as a dictionary only with room for ">>" after it.
      if (FText.size() - FAt < 4 || Depth >= kMaxDepth) return false;
      Out.Kind = TKind::kDictionary;
      return Dictionary(Depth);
    }
    if (c == '[') {
      if (Depth >= kMaxDepth) return false;
      Out.Kind = TKind::kArray;
      ++FAt;
      for (bool first = true;; first = false) {
        Skip();
        if (FAt < FText.size() && FText[FAt] == ']') {
          ++FAt;
          return true;
        }
        TPDFSkimValue item;
        if (!Value(item, Depth + 1)) return false;
        if (first) {
          Out.FirstKind = item.Kind;
          Out.FirstObjNum = item.ObjNum;
        }
      }
    }
    if ((c == 't' && AtKeyword("true")) || (c == 'f' && AtKeyword("false")) ||
        (c == 'n' && AtKeyword("null"))) {
      FAt += c == 'f' ? 5 : 4;
      Out.Kind = TKind::kOther;
      return true;
    }
    if (c == '-' || c == '.' || Is(c, kDigit)) return Number(Out);
    if (c == '(') return LiteralString(Out);
    if (c == '<') {
      const size_t close = FText.find('>', FAt + 1);
      if (close == std::string_view::npos) return false;
      FAt = close + 1;
      Out.Kind = TKind::kOther;
      return true;
    }
    if (c == '/') {
      const size_t start = ++FAt;
      while (FAt < FText.size() && !Is(FText[FAt], kWhite | kDelimiter)) ++FAt;
      Out.Kind = TKind::kName;
      Out.Name = FText.substr(start, FAt - start);
      return true;
    }
    return false;
  }

  // "n g R" is a reference where the first token has no dot and a digit follows it (the parser's
  // rule); recorded only with plain integers. Otherwise a number.
  bool Number(TPDFSkimValue& Out) {
    bool hasDot = false;
    const std::string_view token = NumberToken(hasDot);
    if (token.empty()) return false;
    Out.Kind = TKind::kOther;
    if (hasDot) return true;
    const size_t afterToken = FAt;
    Skip();
    if (FAt < FText.size() && Is(FText[FAt], kDigit)) {
      bool secondHasDot = false;
      const std::string_view second = NumberToken(secondHasDot);
      Skip();
      if (FAt < FText.size() && FText[FAt] == 'R') {
        ++FAt;
        int32_t generation = 0;
        if (!PlainInteger(token, Out.ObjNum) || secondHasDot || !PlainInteger(second, generation))
          return false;
        Out.Kind = TKind::kReference;
        return true;
      }
    }
    FAt = afterToken;
    return true;
  }

  // The parser's end of a literal string; one that does not end is not in the plain form.
  bool LiteralString(TPDFSkimValue& Out) {
    size_t close = FAt + 1;
    size_t depth = 1;
    for (; close < FText.size(); ++close) {
      const char c = FText[close];
      if (c == '\\' && close + 2 < FText.size()) {
        const char next = FText[close + 1];
        if (next == '(' || next == ')' || next == '\\') {
          ++close;
          continue;
        }
      }
      if (c == '(') {
        ++depth;
      } else if (c == ')' && --depth == 0) {
        break;
      }
    }
    if (close >= FText.size()) return false;
    FAt = close + 1;
    Out.Kind = TKind::kOther;
    return true;
  }

  bool Dictionary(int Depth) {
    FAt += 2;
    std::vector<TPDFSkimValue>* entries = Depth == 0 ? FEntries : nullptr;
    std::vector<bool> met(entries != nullptr ? FKeys.size() : 0, false);
    for (;;) {
      Skip();
      if (FText.substr(FAt, 2) == ">>") {
        FAt += 2;
        return true;
      }
      TPDFSkimValue key;
      if (FAt >= FText.size() || FText[FAt] != '/' || !Value(key, Depth + 1)) return false;
      Skip();
      TPDFSkimValue value;
      if (!Value(value, Depth + 1)) return false;
      if (entries == nullptr) continue;
      // A key with "#" escapes may stand for a key asked: left to the parser.
      if (key.Name.find('#') != std::string_view::npos) return false;
      for (size_t i = 0; i < FKeys.size(); ++i) {
        if (key.Name != FKeys[i]) continue;
        // A repeated key, or a name value whose escapes would have to be decoded.
        if (met[i] || (value.Kind == TKind::kName && value.Name.find('#') != std::string_view::npos))
          return false;
        met[i] = true;
        (*entries)[i] = value;
      }
    }
  }

  std::string_view FText;
  std::span<const std::string_view> FKeys;
  std::vector<TPDFSkimValue>* FEntries = nullptr;
  size_t FAt = 0;
};

}  // namespace

std::optional<TPDFSkim> SkimObjectBody(std::string_view Body, std::span<const std::string_view> Keys) {
  TPDFSkim skim;
  TSkimmer skimmer(Body, Keys);
  if (!skimmer.Top(skim)) return std::nullopt;
  return skim;
}

}  // namespace zenta
