#pragma once
#include <string>

namespace zenta {

// Eight lower-case hexadecimal digits from the engine's random source; makes resource names,
// temporary file names and document identifiers unique.
std::string NewRandomTag();

}  // namespace zenta
