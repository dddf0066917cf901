#include "engine/content/fonts/Type1Face.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

#include "engine/base/EngineExceptions.h"
#include "engine/content/fonts/FontDataTables.h"
#include "engine/filters/GlyphNames.h"
#include "engine/io/TZentaPDFWideFileStream.h"

namespace zenta {

namespace {

constexpr int kFixedPitchFlag = 1;
constexpr int kSymbolicFlag = 4;
constexpr int kNonsymbolicFlag = 32;
constexpr int kItalicFlag = 64;
// Stems of regular and of bold faces, for fonts that give none.
constexpr int kRegularStem = 80;
constexpr int kBoldStem = 140;

std::optional<std::string> ReadBounded(const WideString& FileName, int64_t Cap) {
  try {
    TZentaPDFWideFileStream File(FileName, TReadAside{});
    const int64_t Size = File.GetSize();
    if (Size <= 0 || Size > Cap) return std::nullopt;
    std::string Data(static_cast<size_t>(Size), '\0');
    if (File.Read(Data.data(), Size) != Size) return std::nullopt;
    return Data;
  } catch (const Exception&) {
    return std::nullopt;
  }
}

// The character of a glyph name: the glyph list's, or that of a "uniXXXX" or "uXXXX" name; a
// suffix after a period ("a.sc") is not part of it. 0 for none, or one beyond the basic plane.
char16_t CharacterOfGlyphName(std::string_view Name) {
  if (const size_t Dot = Name.find('.'); Dot != std::string_view::npos && Dot > 0) Name = Name.substr(0, Dot);
  if (const int Listed = GlyphNameToUnicode(Name); Listed > 0) return static_cast<char16_t>(Listed);
  std::string_view Digits;
  if (Name.size() == 7 && Name.starts_with("uni")) Digits = Name.substr(3);
  if (Name.size() >= 5 && Name.size() <= 7 && Name[0] == 'u' && !Name.starts_with("uni"))
    Digits = Name.substr(1);
  uint32_t Value = 0;
  const auto Result = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Value, 16);
  if (Digits.empty() || Result.ec != std::errc() || Result.ptr != Digits.data() + Digits.size()) return 0;
  if (Value == 0 || Value > 0xFFFF || (Value >= 0xD800 && Value <= 0xDFFF)) return 0;
  return static_cast<char16_t>(Value);
}

// The built-in encoding's glyph names by code.
std::array<std::string, 256> BuiltInNames(const TType1Program& Program) {
  if (!Program.StandardEncoding) return Program.Encoding;
  std::array<std::string, 256> Names;
  for (const TLatinGlyph& Glyph : LatinGlyphs()) {
    const int Code = Glyph.Codes[static_cast<size_t>(TLatinEncoding::leStandard)];
    if (Code >= 0 && Code <= 255) Names[static_cast<size_t>(Code)] = Glyph.Name;
  }
  return Names;
}

// The highest top (or lowest bottom) of the boxes of the glyphs named, if any has one.
std::optional<int> Extreme(const std::unordered_map<std::string, const TAFMCharacter*>& Measured,
                           std::initializer_list<const char*> Names, bool Top) {
  std::optional<int> Result;
  for (const char* Name : Names) {
    const auto Found = Measured.find(Name);
    if (Found == Measured.end() || !Found->second->Box) continue;
    const int Value = Top ? Found->second->Box->Top : Found->second->Box->Bottom;
    Result = !Result ? Value : Top ? std::max(*Result, Value) : std::min(*Result, Value);
  }
  return Result;
}

bool BoldWeight(const std::string& Weight) {
  for (const char* Word : {"Bold", "Demi", "Black", "Heavy", "Semibold", "Semi"})
    if (Weight.find(Word) != std::string::npos) return true;
  return false;
}

}  // namespace

bool TType1Face::Holds(char32_t Character) const {
  if (Character == 0xA0) Character = ' ';
  return std::any_of(Codes.begin(), Codes.end(),
                     [&](const TType1Code& Code) { return Code.Character == Character; });
}

std::optional<std::filesystem::path> Type1MetricsBeside(const std::filesystem::path& Program) {
  for (const char* Extension : {".afm", ".AFM"}) {
    std::filesystem::path Metrics = Program;
    Metrics.replace_extension(Extension);
    std::error_code Error;
    if (Metrics != Program && std::filesystem::is_regular_file(Metrics, Error)) return Metrics;
  }
  return std::nullopt;
}

std::optional<TType1Face> ReadType1Face(const WideString& FileName) {
  const auto MetricsFile = Type1MetricsBeside(PathFromWide(FileName));
  if (!MetricsFile) return std::nullopt;
  const std::optional<std::string> ProgramData = ReadBounded(FileName, kMaxType1ProgramBytes);
  const std::optional<std::string> MetricsText = ReadBounded(WideFromPath(*MetricsFile), kMaxAFMBytes);
  if (!ProgramData || !MetricsText) return std::nullopt;
  return Type1FaceOf(*ProgramData, *MetricsText);
}

std::optional<TType1Face> Type1FaceOf(std::string_view ProgramData, std::string_view MetricsText) {
  std::optional<TType1Program> Program = ReadType1Program(ProgramData);
  const std::optional<TAFMMetrics> Metrics = ReadAFM(MetricsText);
  if (!Program || !Metrics || Metrics->FontName != Program->FontName) return std::nullopt;

  TType1Face Face;
  Face.Symbolic = Metrics->EncodingScheme == "FontSpecific";
  // The glyphs the program draws and the AFM measures.
  std::unordered_map<std::string, const TAFMCharacter*> Measured;
  for (const TAFMCharacter& Character : Metrics->Characters) {
    if (Program->Glyphs.count(Character.Name) != 0) Measured.try_emplace(Character.Name, &Character);
  }
  std::map<int, std::pair<char16_t, const TAFMCharacter*>> Served;
  std::vector<std::pair<int, const TAFMCharacter*>> Unnamed;
  if (Face.Symbolic) {
    const std::array<std::string, 256> Names = BuiltInNames(*Program);
    for (int Code = 0; Code < 256; ++Code) {
      const std::string& Name = Names[static_cast<size_t>(Code)];
      const auto Found = Measured.find(Name);
      if (Name.empty() || Name == ".notdef" || Found == Measured.end()) continue;
      if (const char16_t Character = CharacterOfGlyphName(Name); Character != 0) {
        Served[Code] = {Character, Found->second};
      } else {
        Unnamed.emplace_back(Code, Found->second);
      }
    }
    // A glyph whose name tells no character stands for its code's own value, where no named
    // glyph stands for that character already (code 0 stands for none: U+0000 is no text).
    for (const auto& Entry : Unnamed) {
      const int Code = Entry.first;
      const bool Taken = std::any_of(Served.begin(), Served.end(),
                                     [Code](const auto& Named) { return Named.second.first == Code; });
      if (!Taken && Code != 0) Served[Code] = {static_cast<char16_t>(Code), Entry.second};
    }
  } else {
    for (const TLatinGlyph& Glyph : LatinGlyphs()) {
      const int Code = Glyph.Codes[static_cast<size_t>(TLatinEncoding::leWinAnsi)];
      const auto Found = Measured.find(std::string(Glyph.Name));
      if (Code >= 0 && Code <= 255 && Found != Measured.end()) Served[Code] = {Glyph.Unicode, Found->second};
    }
  }
  if (Served.empty()) return std::nullopt;
  std::unordered_multimap<std::string, uint8_t> CodesOfName;
  for (const auto& [Code, Entry] : Served) {
    Face.Codes.push_back({static_cast<uint8_t>(Code), Entry.first, Entry.second->Width});
    CodesOfName.emplace(Entry.second->Name, static_cast<uint8_t>(Code));
  }
  // One amount per pair of served glyphs (the last the AFM gives), then per pair of their codes:
  // the codes of all pairs together are at most 256 x 256, however often a glyph is encoded.
  std::map<std::pair<std::string_view, std::string_view>, int> ByNames;
  for (const TAFMKernPair& Pair : Metrics->KernPairs) {
    if (CodesOfName.count(Pair.First) != 0 && CodesOfName.count(Pair.Second) != 0)
      ByNames[{Pair.First, Pair.Second}] = Pair.Amount;
  }
  for (const auto& [Names, Amount] : ByNames) {
    if (Amount == 0) continue;
    const auto Firsts = CodesOfName.equal_range(std::string(Names.first));
    const auto Seconds = CodesOfName.equal_range(std::string(Names.second));
    for (auto First = Firsts.first; First != Firsts.second; ++First) {
      for (auto Second = Seconds.first; Second != Seconds.second; ++Second)
        Face.KernPairs.push_back({First->second, Second->second, Amount});
    }
  }

  // The box of the font, else of its glyphs together.
  if (Metrics->FontBBox) {
    Face.FontBBox = *Metrics->FontBBox;
  } else {
    bool First = true;
    for (const TAFMCharacter& Character : Metrics->Characters) {
      if (!Character.Box) continue;
      const TAFMBox& Box = *Character.Box;
      Face.FontBBox =
          First ? Box
                : TAFMBox{std::min(Face.FontBBox.Left, Box.Left), std::min(Face.FontBBox.Bottom, Box.Bottom),
                          std::max(Face.FontBBox.Right, Box.Right), std::max(Face.FontBBox.Top, Box.Top)};
      First = false;
    }
  }
  // Many AFM files give an ascender and a descender of 0: the letters that reach up and down
  // tell them then, else the font's box.
  Face.Ascent = Metrics->Ascender.value_or(0) > 0
                    ? *Metrics->Ascender
                    : Extreme(Measured, {"b", "d", "f", "h", "k", "l"}, true).value_or(Face.FontBBox.Top);
  Face.Descent = Metrics->Descender.value_or(0) < 0
                     ? *Metrics->Descender
                     : Extreme(Measured, {"g", "j", "p", "q", "y"}, false).value_or(Face.FontBBox.Bottom);
  Face.Descent = std::min(Face.Descent, 0);
  Face.CapHeight = Metrics->CapHeight.value_or(0) > 0 ? *Metrics->CapHeight
                                                      : Extreme(Measured, {"H"}, true).value_or(Face.Ascent);
  Face.XHeight =
      Metrics->XHeight.value_or(0) > 0 ? *Metrics->XHeight : Extreme(Measured, {"x"}, true).value_or(0);
  Face.StemV = Program->StdVW > 0               ? Program->StdVW
               : Metrics->StdVW.value_or(0) > 0 ? *Metrics->StdVW
               : BoldWeight(Metrics->Weight)    ? kBoldStem
                                                : kRegularStem;
  Face.ItalicAngle = Metrics->ItalicAngle;
  Face.Flags = (Metrics->FixedPitch ? kFixedPitchFlag : 0) +
               (Face.Symbolic ? kSymbolicFlag : kNonsymbolicFlag) + (Face.ItalicAngle != 0 ? kItalicFlag : 0);
  Face.Program = std::move(*Program);
  return Face;
}

}  // namespace zenta
