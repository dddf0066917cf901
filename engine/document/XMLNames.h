#pragma once
// Whether a parsed XML tree can be written out as namespace-well-formed XML. The XML parser
// accepts names such as "::title" or "a:b:c" that other readers refuse; a packet holding them
// is not worth editing, since everything written into it would be unreadable too.
#include <pugixml.hpp>

#include <string_view>

namespace zenta {

// A name without a colon (XML's NCName).
bool IsNCName(std::string_view Name);

// Every element and attribute name a qualified name, no prefix "xmlns" on an element, namespace
// declarations that bind a valid prefix to a non-empty name (and "xml" to its own), no attribute
// twice on one element. Iterative, so any depth is checked.
bool HasWellFormedNames(const pugi::xml_node& Root);

}  // namespace zenta
