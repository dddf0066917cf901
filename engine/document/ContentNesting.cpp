#include "engine/document/ContentNesting.h"

#include <string>

#include "engine/filters/FlateCodec.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFSyntaxTools.h"

namespace zenta {
namespace {

// The size of the pieces a compressed content stream is inflated in.
constexpr std::size_t kContentPiece = std::size_t{1} << 16;

bool IsRegular(char C) { return !IsPDFWhiteSpace(C) && !IsPDFDelimiter(C); }

// Whether Stream's only filter is Flate without a predictor: its data can be read in pieces.
bool IsPlainFlate(const TPDFStream& Stream) {
  const TPDFDictionary* dict = Stream.Dictionary();
  if (dict == nullptr) return false;
  TPDFObject* filter = dict->FindValueByKeyName("Filter", true);
  if (auto* list = PDFCast<TPDFArray>(filter); list != nullptr && list->Count() == 1)
    filter = list->GetItem(0);
  const auto* name = PDFCast<TPDFName>(filter);
  if (name == nullptr || (name->Name() != "FlateDecode" && name->Name() != "Fl")) return false;
  TPDFObject* parms = dict->FindValueByKeyName("DecodeParms", true);
  if (parms == nullptr) parms = dict->FindValueByKeyName("DP", true);
  if (auto* list = PDFCast<TPDFArray>(parms); list != nullptr && list->Count() > 0) parms = list->GetItem(0);
  const auto* parmsDict = PDFCast<TPDFDictionary>(parms);
  return parmsDict == nullptr || parmsDict->IntValue("Predictor", 1) < 2;
}

}  // namespace

void TContentNesting::Feed(std::string_view Piece) {
  for (const char c : Piece) {
    switch (FState) {
      case TState::Between:
        Between(c);
        break;
      case TState::Comment:
        if (c == '\n' || c == '\r') FState = TState::Between;
        break;
      case TState::Literal:
        if (FEscape) {
          FEscape = false;
        } else if (c == '\\') {
          FEscape = true;
        } else if (c == '(') {
          ++FDepth;
        } else if (c == ')' && --FDepth == 0) {
          FState = TState::Between;
        }
        break;
      case TState::AngleOpen:
        // "<<" opens a dictionary; anything else is the first byte of a hexadecimal string.
        FState = c == '<' ? TState::Between : (c == '>' ? TState::Between : TState::Hex);
        break;
      case TState::Hex:
        if (c == '>') FState = TState::Between;
        break;
      case TState::Name:
        if (!IsRegular(c)) Between(c);
        break;
      case TState::Word:
        if (IsRegular(c)) {
          if (FWordLength < 2) FWord[FWordLength] = c;
          if (FWordLength < 3) ++FWordLength;  // three stands for any longer word
        } else {
          EndWord();
          if (FState == TState::InlineImage)
            FImageMatch = IsPDFWhiteSpace(c) ? 1 : 0;  // the byte after "ID" may precede "EI"
          else
            Between(c);
        }
        break;
      case TState::InlineImage:
        // The data ends at "EI" with white space on both sides.
        if (FImageMatch == 3 && IsPDFWhiteSpace(c)) {
          FState = TState::Between;
        } else if (FImageMatch == 1 && c == 'E') {
          FImageMatch = 2;
        } else if (FImageMatch == 2 && c == 'I') {
          FImageMatch = 3;
        } else {
          FImageMatch = IsPDFWhiteSpace(c) ? 1 : 0;
        }
        break;
    }
  }
}

void TContentNesting::Between(char C) {
  FState = TState::Between;
  if (IsPDFWhiteSpace(C)) return;
  if (C == '%') {
    FState = TState::Comment;
  } else if (C == '(') {
    FState = TState::Literal;
    FDepth = 1;
    FEscape = false;
  } else if (C == '<') {
    FState = TState::AngleOpen;
  } else if (C == '/') {
    FState = TState::Name;
  } else if (IsRegular(C)) {
    FState = TState::Word;
    FWord[0] = C;
    FWordLength = 1;
  }
}

void TContentNesting::EndWord() {
  FState = TState::Between;
  if (FWordLength > 2) return;
  const std::string_view word(FWord, static_cast<size_t>(FWordLength));
  if (word == "q") {
    ++FLevel;
  } else if (word == "Q") {
    if (FLevel > 0) --FLevel;
  } else if (word == "ID") {
    FState = TState::InlineImage;
  }
}

int TContentNesting::Level() const {
  if (FState != TState::Word) return FLevel;
  // A word at the very end counts as ended.
  TContentNesting ended = *this;
  ended.EndWord();
  return ended.FLevel;
}

int OpenLevelsAfter(std::string_view Content, int StartLevel) {
  TContentNesting nesting(StartLevel);
  nesting.Feed(Content);
  return nesting.Level();
}

int OpenLevelsAfter(const TPDFStream& Stream, int StartLevel) {
  TContentNesting nesting(StartLevel);
  if (IsPlainFlate(Stream))
    InflateInChunks(Stream.Stream(), kContentPiece, [&](std::string_view Piece) { nesting.Feed(Piece); });
  else
    nesting.Feed(Stream.GetDecodedStream());
  return nesting.Level();
}

}  // namespace zenta
