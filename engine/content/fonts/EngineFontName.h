#pragma once
// The engine's font names: "Family", then optionally one style suffix (" [Bold]", " [Italic]",
// " [BoldItalic]") and a code-page part ("{1250}"), as in "Times New Roman [BoldItalic] {1250}".
// Family names are UTF-8.
#include <string>
#include <string_view>

namespace zenta {

struct TEngineFontName {
  std::string Face;
  bool Bold = false;
  bool Italic = false;
  int CodePage = -1;  // -1 without a code-page part; 0 when its text is no number
  int Charset = 1;    // the Windows character set of the code page (1, the default, for others)
};

TEngineFontName ParseEngineFontName(std::string_view BaseFont);
// The name without a code-page part; the style suffix stays.
std::string WithoutCodePagePart(std::string_view BaseFont);
// The font name a PDF font dictionary gives a face asked for by name: the family without its
// spaces, then ",Bold", ",Italic" or ",BoldItalic" ("Times New Roman [Bold]" gives
// "TimesNewRoman,Bold").
std::string PostScriptStyleName(const TEngineFontName& Name);

}  // namespace zenta
