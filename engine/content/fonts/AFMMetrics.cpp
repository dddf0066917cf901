/*
 * Parses AFM font-metrics text into TAFMMetrics. ReadAFM splits lines at CR or LF and requires
 * StartFontMetrics as the first non-blank line. It then acts on each line's first word according
 * to the current section. Character lines are split at semicolons and read key by key. Real
 * refuses partial parses, non-finite values and magnitudes above kMaxMetric. Count and name-length
 * caps bound memory. The result is refused when FontName is empty or too long or no character was
 * accepted.
 */
#include "engine/content/fonts/AFMMetrics.h"

#include <charconv>
#include <cmath>

#include "engine/base/NumberRounding.h"

namespace zenta {

namespace {

// Entries beyond these caps are dropped silently rather than failing the parse.
constexpr size_t kMaxCharacters = 65536;
constexpr size_t kMaxKernPairs = 1 << 17;
constexpr size_t kMaxNameLength = 127;
// Metrics beyond this many units per em are no font's.
constexpr double kMaxMetric = 1e6;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

// The words of a line, split at blanks.
class TWords {
 public:
  explicit TWords(std::string_view Line) : FRest(Line) {}
  std::string_view Next() {
    // Trimming first lets runs of blanks separate words. Once the line is used up, Next returns an
    // empty view, which Real rejects.
    FRest = Trimmed(FRest);
    size_t End = 0;
    while (End < FRest.size() && !IsBlank(FRest[End])) ++End;
    const std::string_view Word = FRest.substr(0, End);
    FRest.remove_prefix(End);
    return Word;
  }
  std::string_view Rest() const { return Trimmed(FRest); }

 private:
  std::string_view FRest;
};

std::optional<double> Real(std::string_view Word) {
  double Value = 0;
  const auto Result = std::from_chars(Word.data(), Word.data() + Word.size(), Value);
  // The ptr test rejects trailing text such as "278x"; an empty word fails in from_chars itself.
  if (Result.ec != std::errc() || Result.ptr != Word.data() + Word.size() || !std::isfinite(Value) ||
      std::fabs(Value) > kMaxMetric)
    return std::nullopt;
  return Value;
}

std::optional<int> Whole(std::string_view Word) {
  const auto Value = Real(Word);
  if (!Value) return std::nullopt;
  // Real already bounds the value to ±1e6, so the cast to int cannot overflow.
  return static_cast<int>(RoundHalfEven(*Value));
}

std::optional<TAFMBox> Box(TWords& Words) {
  const auto Left = Whole(Words.Next()), Bottom = Whole(Words.Next()), Right = Whole(Words.Next()),
             Top = Whole(Words.Next());
  // One bad word drops the whole box, not the line it is on.
  if (!Left || !Bottom || !Right || !Top) return std::nullopt;
  return TAFMBox{*Left, *Bottom, *Right, *Top};
}

// "<20>" as a code.
std::optional<int> HexCode(std::string_view Word) {
  // A size of at least 3 demands a digit between the brackets; "<20>" gives 32.
  if (Word.size() < 3 || Word.front() != '<' || Word.back() != '>') return std::nullopt;
  int Value = 0;
  const auto Result = std::from_chars(Word.data() + 1, Word.data() + Word.size() - 1, Value, 16);
  if (Result.ec != std::errc() || Result.ptr != Word.data() + Word.size() - 1) return std::nullopt;
  return Value;
}

// "C 32 ; WX 278 ; N space ; B 191 0 191 0 ;"
std::optional<TAFMCharacter> Character(std::string_view Line) {
  TAFMCharacter Result;
  bool HasWidth = false;
  while (!Line.empty()) {
    const size_t End = Line.find(';');
    TWords Words(Line.substr(0, End));
    // A segment without ';' is the last one: Line becomes empty and the loop ends.
    Line = End == std::string_view::npos ? std::string_view() : Line.substr(End + 1);
    const std::string_view Key = Words.Next();
    if (Key == "C") {
      // An unreadable code becomes -1.
      Result.Code = Whole(Words.Next()).value_or(-1);
    } else if (Key == "CH") {
      Result.Code = HexCode(Words.Next()).value_or(-1);
    } else if (Key == "WX" || Key == "W0X" || Key == "W" || Key == "W0") {
      if (const auto Width = Whole(Words.Next())) {
        Result.Width = *Width;
        HasWidth = true;
      }
    } else if (Key == "N") {
      Result.Name = std::string(Words.Next());
    } else if (Key == "B") {
      Result.Box = Box(Words);
    }
  }
  // Codes outside -1..255 fold to -1, so "C 300" keeps the entry with code -1.
  if (Result.Code < -1 || Result.Code > 255) Result.Code = -1;
  // A missing width or name rejects the entry, and ReadAFM then skips the line.
  if (!HasWidth || Result.Name.empty() || Result.Name.size() > kMaxNameLength) return std::nullopt;
  return Result;
}

}  // namespace

std::optional<TAFMMetrics> ReadAFM(std::string_view Text) {
  TAFMMetrics Metrics;
  enum class TSection { sHeader, sCharacters, sKerning, sOther } Section = TSection::sHeader;
  bool Started = false;
  while (!Text.empty()) {
    // A CRLF pair yields an empty line between CR and LF, which the empty-line check skips.
    const size_t End = Text.find_first_of("\r\n");
    const std::string_view Line = Trimmed(Text.substr(0, End));
    Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
    if (Line.empty()) continue;
    TWords Words(Line);
    const std::string_view Key = Words.Next();
    if (!Started) {
      // Any other first word fails the whole parse.
      if (Key != "StartFontMetrics") return std::nullopt;
      Started = true;
      continue;
    }
    // Lines after EndFontMetrics are ignored; a text without it still parses to its end.
    if (Key == "EndFontMetrics") break;
    if (Key == "Comment") continue;
    switch (Section) {
      case TSection::sCharacters:
        if (Key == "EndCharMetrics") {
          Section = TSection::sHeader;
        } else if (const auto Entry = Character(Line); Entry && Metrics.Characters.size() < kMaxCharacters) {
          Metrics.Characters.push_back(*Entry);
        }
        continue;
      case TSection::sKerning:
        if (Key == "EndKernPairs") {
          Section = TSection::sHeader;
        } else if ((Key == "KPX" || Key == "KP") && Metrics.KernPairs.size() < kMaxKernPairs) {
          TAFMKernPair Pair;
          Pair.First = std::string(Words.Next());
          Pair.Second = std::string(Words.Next());
          const auto Amount = Whole(Words.Next());
          // A non-empty Second implies First was read too, since words come in order.
          if (Amount && !Pair.Second.empty()) {
            Pair.Amount = *Amount;
            Metrics.KernPairs.push_back(std::move(Pair));
          }
        }
        continue;
      case TSection::sOther:
        // Composite and track-kerning lines are skipped until their end keyword.
        if (Key == "EndComposites" || Key == "EndTrackKern") Section = TSection::sHeader;
        continue;
      case TSection::sHeader:
        // The section keywords and header fields below are recognised only in the header section.
        break;
    }
    if (Key == "StartCharMetrics") {
      Section = TSection::sCharacters;
    } else if (Key == "StartKernPairs" || Key == "StartKernPairs0") {
      Section = TSection::sKerning;
    } else if (Key == "StartComposites" || Key == "StartTrackKern") {
      Section = TSection::sOther;
    } else if (Key == "FontName") {
      Metrics.FontName = std::string(Words.Next());
    } else if (Key == "FamilyName") {
      // FamilyName and Weight keep the rest of the line, spaces included; FontName and
      // EncodingScheme keep one word.
      Metrics.FamilyName = std::string(Words.Rest());
    } else if (Key == "Weight") {
      Metrics.Weight = std::string(Words.Rest());
    } else if (Key == "EncodingScheme") {
      Metrics.EncodingScheme = std::string(Words.Next());
    } else if (Key == "ItalicAngle") {
      Metrics.ItalicAngle = Real(Words.Next()).value_or(0);
    } else if (Key == "IsFixedPitch") {
      // Any word other than exactly "true" gives false.
      Metrics.FixedPitch = Words.Next() == "true";
    } else if (Key == "FontBBox") {
      Metrics.FontBBox = Box(Words);
    } else if (Key == "CapHeight") {
      Metrics.CapHeight = Whole(Words.Next());
    } else if (Key == "XHeight") {
      Metrics.XHeight = Whole(Words.Next());
    } else if (Key == "Ascender") {
      Metrics.Ascender = Whole(Words.Next());
    } else if (Key == "Descender") {
      Metrics.Descender = Whole(Words.Next());
    } else if (Key == "StdVW") {
      Metrics.StdVW = Whole(Words.Next());
    }
  }
  // Checked only after the loop, so a file with no character metrics fails even if its header is
  // complete.
  if (!Started || Metrics.FontName.empty() || Metrics.FontName.size() > kMaxNameLength ||
      Metrics.Characters.empty())
    return std::nullopt;
  return Metrics;
}

}  // namespace zenta
