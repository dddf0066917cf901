#pragma once
// ASCII base-85 data (the ASCII85Decode filter).
#include <string>
#include <string_view>

namespace zenta {

// Decodes base-85 text that ends with "~>". Characters outside "!".."u" are ignored (whitespace
// included), "z" stands for "!!!!!", and the text ends at the first "~>"; without that marker
// the result is empty. A group above 2^32 - 1 decodes to four zero bytes; a final group of k
// characters (2..4) gives k - 1 bytes, a single leftover character nothing.
std::string ASCII85Decode(std::string_view Data);

}  // namespace zenta
