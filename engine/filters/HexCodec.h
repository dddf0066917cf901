#pragma once
// ASCII hexadecimal data: PDF hex strings <...> and the ASCIIHexDecode filter.
#include <string>
#include <string_view>

namespace zenta {

// Decodes Text of the form "<...>"; anything else gives "". Between the brackets letters and
// digits are kept (case does not matter) and every other character is ignored; an odd count is
// completed with "0"; a pair holding a letter beyond F gives byte 0.
std::string DecodeHexString(std::string_view Text);

}  // namespace zenta
