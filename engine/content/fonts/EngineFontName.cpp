/*
 * Parses the engine's font names and builds the PDF name of a face. CodePagePart finds the braces
 * that both WithoutCodePagePart and ParseEngineFontName use. The parser removes the code-page part
 * first, then the style suffix, so the style check runs on the trimmed name.
 */
#include "engine/content/fonts/EngineFontName.h"

#include <charconv>

#include "engine/content/fonts/FontDataTables.h"

namespace zenta {

namespace {

std::string_view Trimmed(std::string_view Text) {
  // Every byte up to 0x20 counts as blank, control bytes included. The unsigned cast keeps UTF-8
  // bytes of 0x80 and above.
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!Text.empty() && blank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && blank(Text.back())) Text.remove_suffix(1);
  return Text;
}

// Where the code-page part starts and ends ("{" and the first "}" after it), or npos.
std::pair<size_t, size_t> CodePagePart(std::string_view BaseFont) {
  const size_t Open = BaseFont.find('{');
  if (Open == std::string_view::npos) return {Open, Open};
  const size_t Close = BaseFont.find('}', Open + 1);
  // A "{" with no "}" after it counts as no code-page part, so the whole name is the family.
  if (Close == std::string_view::npos) return {std::string_view::npos, std::string_view::npos};
  return {Open, Close};
}

}  // namespace

std::string WithoutCodePagePart(std::string_view BaseFont) {
  const auto [Open, Close] = CodePagePart(BaseFont);
  if (Open == std::string_view::npos) return std::string(BaseFont);
  return std::string(Trimmed(BaseFont.substr(0, Open)));
}

std::string PostScriptStyleName(const TEngineFontName& Name) {
  std::string Result;
  for (char c : Name.Face) {
    // Only spaces are removed; other characters of the family stay as they are.
    if (c != ' ') Result += c;
  }
  if (Name.Bold && Name.Italic) return Result + ",BoldItalic";
  if (Name.Bold) return Result + ",Bold";
  if (Name.Italic) return Result + ",Italic";
  return Result;
}

TEngineFontName ParseEngineFontName(std::string_view BaseFont) {
  TEngineFontName Result;
  std::string_view Rest = BaseFont;
  const auto [Open, Close] = CodePagePart(BaseFont);
  if (Open != std::string_view::npos) {
    const std::string_view Digits = BaseFont.substr(Open + 1, Close - Open - 1);
    int CodePage = 0;
    const auto [End, Error] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), CodePage);
    // Text that is not wholly a non-negative number, such as "{}" or "{-5}", gives code page 0,
    // which then gets the default charset 1.
    Result.CodePage =
        Error == std::errc() && End == Digits.data() + Digits.size() && CodePage >= 0 ? CodePage : 0;
    Result.Charset = CodePageCharset(Result.CodePage);
    // Anything after the "}" is ignored.
    Rest = Trimmed(BaseFont.substr(0, Open));
  }
  struct TSuffix {
    std::string_view Text;
    bool Bold, Italic;
  };
  static constexpr TSuffix kSuffixes[] = {
      {" [Bold]", true, false}, {" [Italic]", false, true}, {" [BoldItalic]", true, true}};
  // Each suffix is tried once, in this order, after any earlier match has been removed, and the
  // last match sets both flags. "A [Italic] [Bold]" ends with face "A", Italic only.
  for (const TSuffix& Suffix : kSuffixes) {
    if (!Rest.ends_with(Suffix.Text)) continue;
    Result.Bold = Suffix.Bold;
    Result.Italic = Suffix.Italic;
    Rest.remove_suffix(Suffix.Text.size());
  }
  Result.Face = std::string(Rest);
  return Result;
}

}  // namespace zenta
