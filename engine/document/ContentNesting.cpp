#include "engine/document/ContentNesting.h"

#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// Level after the word Word; a Q with nothing open is ignored, as readers ignore it.
void Count(std::string_view Word, int& Level) {
  if (Word == "q") {
    ++Level;
  } else if (Word == "Q" && Level > 0) {
    --Level;
  }
}

}  // namespace

void TContentNesting::Feed(std::string_view Piece) {
  std::size_t at = 0;
  while (const auto token = FTokens.Next(Piece, at))
    if (token->Kind == TContentTokenizer::TKind::Word) Count(token->Text, FLevel);
}

int TContentNesting::Level() const {
  int level = FLevel;
  // A word at the very end counts as ended.
  if (const auto token = FTokens.Pending(); token && token->Kind == TContentTokenizer::TKind::Word)
    Count(token->Text, level);
  return level;
}

int OpenLevelsAfter(std::string_view Content, int StartLevel) {
  TContentNesting nesting(StartLevel);
  nesting.Feed(Content);
  return nesting.Level();
}

int OpenLevelsAfter(const TPDFStream& Stream, int StartLevel) {
  TContentNesting nesting(StartLevel);
  Stream.DecodeInPieces(kContentPiece, [&](std::string_view Piece) { nesting.Feed(Piece); });
  return nesting.Level();
}

}  // namespace zenta
