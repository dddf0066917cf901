#pragma once
// How many graphics-state levels (q without its Q) a run of content-stream text leaves open, read
// by a tokenizer that skips strings, comments, dictionaries and inline image data, so that a "q"
// inside any of them is not counted.
#include <string_view>

namespace zenta {

// The level after Content when it starts at StartLevel; a Q with nothing open is ignored, as
// readers ignore it.
int OpenLevelsAfter(std::string_view Content, int StartLevel = 0);

}  // namespace zenta
