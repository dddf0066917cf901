/*
 * Checks a parsed XML tree for names that namespace-aware readers accept. HasWellFormedNames walks
 * every node depth-first without recursion and hands each element to ElementNamesWellFormed. That
 * function splits each name at its first colon with IsQName, and IsNCName tests each half by
 * decoding UTF-8 with NextCodePoint. A malformed sequence decodes to 0, which IsNameStart and
 * IsNameChar both reject, so it fails the name.
 */
#include "engine/document/XMLNames.h"

#include <algorithm>
#include <vector>

namespace zenta {
namespace {

constexpr std::string_view kNsXml = "http://www.w3.org/XML/1998/namespace";

// Decodes the UTF-8 code point at Text[Pos], moving Pos past it; 0 for a malformed sequence.
char32_t NextCodePoint(std::string_view Text, size_t& Pos) {
  const auto lead = static_cast<unsigned char>(Text[Pos++]);
  if (lead < 0x80) return lead;
  // The lead byte fixes how many continuation bytes follow: 0xC3 gives 1, 0xE2 gives 2, 0xF0 gives
  // 3, and a bare continuation byte (0x80..0xBF) gives -1.
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead > 0xF4 || Pos + static_cast<size_t>(extra) > Text.size()) return 0;
  char32_t value = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(Text[Pos++]);
    if ((next & 0xC0) != 0x80) return 0;
    value = value << 6 | (next & 0x3F);
  }
  return value;
}

bool IsNameStart(char32_t C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_' || (C >= 0xC0 && C <= 0xD6) ||
         (C >= 0xD8 && C <= 0xF6) || (C >= 0xF8 && C <= 0x2FF) || (C >= 0x370 && C <= 0x37D) ||
         (C >= 0x37F && C <= 0x1FFF) || (C >= 0x200C && C <= 0x200D) || (C >= 0x2070 && C <= 0x218F) ||
         (C >= 0x2C00 && C <= 0x2FEF) || (C >= 0x3001 && C <= 0xD7FF) || (C >= 0xF900 && C <= 0xFDCF) ||
         (C >= 0xFDF0 && C <= 0xFFFD) || (C >= 0x10000 && C <= 0xEFFFF);
}

bool IsNameChar(char32_t C) {
  return IsNameStart(C) || C == '-' || C == '.' || (C >= '0' && C <= '9') || C == 0xB7 ||
         (C >= 0x300 && C <= 0x36F) || (C >= 0x203F && C <= 0x2040);
}

bool IsQName(std::string_view Name) {
  // Only the first colon splits, so "a:b:c" fails on the colon left in "b:c", and ":x" fails on
  // its empty prefix.
  const size_t colon = Name.find(':');
  return colon == std::string_view::npos
             ? IsNCName(Name)
             : IsNCName(Name.substr(0, colon)) && IsNCName(Name.substr(colon + 1));
}

bool ElementNamesWellFormed(const pugi::xml_node& Element) {
  const std::string_view name = Element.name();
  if (!IsQName(name) || name.starts_with("xmlns:")) return false;
  std::vector<std::string_view> names;
  for (const pugi::xml_attribute& attribute : Element.attributes()) {
    const std::string_view attributeName = attribute.name();
    if (!IsQName(attributeName)) return false;
    if (attributeName.starts_with("xmlns:")) {
      const std::string_view prefix = attributeName.substr(6);
      const std::string_view value = attribute.value();
      // Refuses binding the prefix "xmlns", an empty namespace value, and "xml" bound to any other
      // name or that name bound to another prefix.
      if (prefix == "xmlns" || value.empty() || (prefix == "xml") != (value == kNsXml)) return false;
    }
    names.push_back(attributeName);
  }
  // Sorting puts equal names side by side, so one adjacent_find pass finds any attribute given
  // twice.
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) == names.end();
}

}  // namespace

bool IsNCName(std::string_view Name) {
  if (Name.empty()) return false;
  for (size_t pos = 0; pos < Name.size();) {
    const bool first = pos == 0;
    const char32_t c = NextCodePoint(Name, pos);
    if (c == ':' || !(first ? IsNameStart(c) : IsNameChar(c))) return false;
  }
  return true;
}

bool HasWellFormedNames(const pugi::xml_node& Root) {
  for (pugi::xml_node node = Root.first_child(); node;) {
    if (node.type() == pugi::node_element && !ElementNamesWellFormed(node)) return false;
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != Root && !node.next_sibling()) node = node.parent();
    if (!node || node == Root) break;
    node = node.next_sibling();
  }
  return true;
}

}  // namespace zenta
