#pragma once
// How many graphics-state levels (q without its Q) a run of content-stream text leaves open, read
// by the content tokenizer, so that a "q" inside a string, comment or inline image data is not
// counted. The text may come in pieces cut anywhere: a page's content is read as a stream of bytes,
// never held decoded whole.
#include <string_view>

#include "engine/syntax/ContentTokenizer.h"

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
  int FLevel;
  TContentTokenizer FTokens;
};

// The level after Content when it starts at StartLevel; a Q with nothing open is ignored, as
// readers ignore it.
int OpenLevelsAfter(std::string_view Content, int StartLevel = 0);
// The same for a content stream's decoded data, read in pieces of bounded size through its whole
// chain of filters, so a stream that decodes to gigabytes is not held.
int OpenLevelsAfter(const TPDFStream& Stream, int StartLevel = 0);

}  // namespace zenta
