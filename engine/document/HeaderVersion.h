#pragma once
// The version a document's header names.
#include <string>
#include <string_view>

namespace zenta {

// Version unless it is a digit, a dot and a digit ("1.7", "2.0"); then "1.4", the version the
// engine writes for a file that names none it can repeat.
std::string HeaderVersionOrDefault(std::string_view Version);

}  // namespace zenta
