#pragma once
// ASCII hexadecimal data: PDF hex strings <...> and the ASCIIHexDecode filter.
#include <memory>
#include <string>
#include <string_view>

#include "engine/filters/DecodeStage.h"

namespace zenta {

// Decodes Text of the form "<...>"; anything else gives "". Between the brackets letters and
// digits are kept (case does not matter) and every other character is ignored; an odd count is
// completed with "0"; a pair holding a letter beyond F gives byte 0.
std::string DecodeHexString(std::string_view Text);

// ASCIIHexDecode data fed in pieces: the digits up to the first ">" (or the end), read as
// DecodeHexString reads them. Never Cut.
std::unique_ptr<TFilterStage> NewASCIIHexDecodeStage(TDecodeOutput Output);

}  // namespace zenta
