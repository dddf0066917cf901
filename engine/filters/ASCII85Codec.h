#pragma once
// ASCII base-85 data (the ASCII85Decode filter).
#include <memory>
#include <string>
#include <string_view>

#include "engine/filters/DecodeStage.h"

namespace zenta {

// Decodes base-85 text that ends with "~>". Characters outside "!".."u" are ignored (whitespace
// included), "z" stands for "!!!!!", and the text ends at the first "~>"; without that marker
// the result is empty. A group above 2^32 - 1 decodes to four zero bytes; a final group of k
// characters (2..4) gives k - 1 bytes, a single leftover character nothing.
std::string ASCII85Decode(std::string_view Data);

// Tells whether base-85 text fed in pieces holds the "~>" end marker, as ASCII85Decode reads it
// (ignoring the characters it ignores).
class TASCII85EndFinder {
 public:
  // True once the marker has been seen.
  bool Feed(std::string_view Piece);
  bool Found() const { return FFound; }

 private:
  bool FTilde = false;  // the last character kept was "~"
  bool FFound = false;
};

// The same decoding fed in pieces. Whether the text holds its end marker must be known before it
// is read (TASCII85EndFinder): without one, nothing is decoded at all and the stage is Cut.
std::unique_ptr<TFilterStage> NewASCII85DecodeStage(TDecodeOutput Output, bool EndMarkerFollows);

}  // namespace zenta
