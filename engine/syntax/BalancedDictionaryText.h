#pragma once
// The extent of a dictionary in raw PDF text, found without building objects: "<<" and ">>" are
// counted as they nest, while strings and comments are passed over, so that a ">>" inside a
// nested dictionary or inside a string does not end the outer one.
#include <cstddef>
#include <string_view>

namespace zenta {

// Text starts with "<<". Returns the length up to and including the ">>" that closes it;
// std::string_view::npos when Text ends first.
size_t BalancedDictionaryLength(std::string_view Text);

}  // namespace zenta
