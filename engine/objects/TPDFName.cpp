/*
 * Holds a PDF name's text, tells a live owner when it changes, and writes the name with # hex
 * escapes.
 */
#include "engine/objects/TPDFName.h"

#include "engine/objects/TPDFStructure.h"

namespace zenta {

void TPDFName::SetTo(std::string Value) {
  // An equal value returns early, so the owner hears only of real changes.
  if (Value == FValue) return;
  std::string old = std::move(FValue);
  FValue = std::move(Value);
  if (IsLive()) Owner()->NameTextChanged(*this, old);
}

void TPDFName::WriteTo(std::string& Out, int Depth) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Out += '/';
  for (unsigned char c : FValue) {
    // Bytes at or below space, bytes from 127 up, the delimiters and # itself become # and two
    // upper-case hex digits; for example a space becomes #20.
    bool escape = c <= 32 || c >= 127;
    switch (c) {
      case '/': case '(': case ')': case '#': case '%': case '[': case ']': case '{': case '}': case '<': case '>':
        escape = true;
        break;
      default:
        break;
    }
    if (escape) {
      Out += '#';
      Out += kHex[c >> 4];
      Out += kHex[c & 15];
    } else {
      Out += static_cast<char>(c);
    }
  }
}

}  // namespace zenta
