#pragma once
// How a text watermark's font is added to a document: as a Type 1 font embedding the installed
// Type 1 program of the chosen family and style when there is one (with its AFM) and it holds the
// whole text; else as a TrueType font in the code page of its character set when the whole text
// is in that code page, else as a Type0 subset; in the chosen face when it holds every character
// of the text, else in the installed face fontconfig matches for the family and the text. Decided
// once, before a run, so that a text no face can draw stops the run before anything is written.
#include <string>

#include "app/wrapper/WrapperTypes.h"

namespace folivane {

struct TWatermarkFontPlan {
  bool usable = false;       // an installed face holds every character of the text
  bool subset = false;       // a Type0 subset rather than a font in a code page
  TFontRecord font;          // the record to add: the chosen one, or its name replaced by the covering family
  std::string type1Program;  // UTF-8 file name of the Type 1 program to embed; empty for the others
};

// Every character of Text has a byte in the code page of Charset.
bool InCharsetCodePage(uint8_t Charset, const WideString& Text);

TWatermarkFontPlan PlanWatermarkFont(const TFontRecord& Font, const WideString& Text);

// An installed face of the family and style (UTF-8 family name) can draw watermarks.
bool WatermarkFaceAvailable(const std::string& Family, bool Bold, bool Italic);

}  // namespace folivane
