#pragma once
// How many graphics-state levels (q without its Q) a run of content-stream text leaves open, read
// by a tokenizer that skips strings, comments, dictionaries and inline image data, so that a "q"
// inside any of them is not counted. The text may come in pieces cut anywhere: a page's content
// is read as a stream of bytes, never held decoded whole.
#include <cstdint>
#include <string_view>

namespace zenta {

class TPDFStream;

class TContentNesting {
 public:
  explicit TContentNesting(int StartLevel = 0) : FLevel(StartLevel < 0 ? 0 : StartLevel) {}
  // The next piece of the text.
  void Feed(std::string_view Piece);
  // The level after the text fed so far, as though it ended here.
  int Level() const;

 private:
  enum class TState : uint8_t { Between, Comment, Literal, AngleOpen, Hex, Name, Word, InlineImage };
  void Between(char C);
  void EndWord();

  int FLevel;
  TState FState = TState::Between;
  int FDepth = 0;        // open parentheses of a literal string
  bool FEscape = false;  // a backslash of a literal string waits for its next byte
  char FWord[2] = {};    // the first bytes of the word being read; only "q", "Q" and "ID" matter
  int FWordLength = 0;
  int FImageMatch = 0;  // how much of "white space, E, I" the inline image data has just shown
};

// The level after Content when it starts at StartLevel; a Q with nothing open is ignored, as
// readers ignore it.
int OpenLevelsAfter(std::string_view Content, int StartLevel = 0);
// The same for a content stream's decoded data, read in pieces of bounded size where its filters
// allow it (Flate without a predictor), so a stream that inflates to gigabytes is not held.
int OpenLevelsAfter(const TPDFStream& Stream, int StartLevel = 0);

}  // namespace zenta
