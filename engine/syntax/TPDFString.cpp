/*
 * Writes a string's bytes in its chosen mode, as escaped literal or hexadecimal text, and converts
 * between the bytes and PDF text strings.
 */
#include "engine/syntax/TPDFString.h"

#include "engine/filters/PDFTextString.h"

namespace zenta {

void TPDFString::WriteTo(std::string& Out, int Depth) const {
  // Hex mode writes each byte as two uppercase digits, high nibble first, so bytes 0x0A 0xFF give
  // <0AFF>.
  if (StringMode == TPDFStringMode::smHex) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    Out.reserve(Out.size() + FValue.size() * 2 + 2);
    Out += '<';
    for (const char byte : FValue) {
      const auto c = static_cast<unsigned char>(byte);
      Out += kHex[c >> 4];
      Out += kHex[c & 15];
    }
    Out += '>';
    return;
  }
  // Literal mode escapes the parentheses, the backslash and five control characters. All other
  // bytes, other control bytes included, go out unchanged, so the reservation covers only the
  // unescaped size.
  Out.reserve(Out.size() + FValue.size() + 2);
  Out += '(';
  for (char c : FValue) {
    switch (c) {
      case 8:
        Out += "\\b";
        break;
      case 9:
        Out += "\\t";
        break;
      case 10:
        Out += "\\n";
        break;
      case 12:
        Out += "\\f";
        break;
      case 13:
        Out += "\\r";
        break;
      case '(':
        Out += "\\(";
        break;
      case ')':
        Out += "\\)";
        break;
      case '\\':
        Out += "\\\\";
        break;
      default:
        Out += c;
    }
  }
  Out += ')';
}

}  // namespace zenta

namespace zenta {

WideString TPDFString::AsTextString() const { return DecodeTextString(FValue); }

void TPDFString::SetToTextString(const WideString& Value) {
  FValue = EncodeTextString(Value);
  StringMode = TPDFStringMode::smLiteral;
}

}  // namespace zenta
