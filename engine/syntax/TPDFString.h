#pragma once
// A PDF string: raw bytes, written as a literal "( )" or a hexadecimal "< >" string.
#include <string>

#include "engine/base/WideText.h"
#include "engine/syntax/TPDFObject.h"

namespace zenta {

enum class TPDFStringMode { smLiteral, smHex };

class TPDFString : public TPDFObject {
 public:
  static constexpr char Kind = 's';
  TPDFString(TPDFCreateKey, TPDFStructure* AOwner, std::string Value, TPDFStringMode Mode)
      : TPDFObject(AOwner, Kind), FValue(std::move(Value)), StringMode(Mode) {}

  const std::string& AsString() const { return FValue; }
  // New raw bytes; the mode is kept.
  void SetTo(std::string Value) { FValue = std::move(Value); }

  // The bytes read as a PDF text string (PDFDocEncoding, or UTF-16 with a byte-order mark).
  WideString AsTextString() const;
  // Bytes := the text-string encoding of Value, written as a literal string.
  void SetToTextString(const WideString& Value);

 protected:
  void WriteTo(std::string& Out, int Depth) const override;

 private:
  std::string FValue;

 public:
  TPDFStringMode StringMode;
};

}  // namespace zenta
