#pragma once
// A PDF string: raw bytes, written as a literal "( )" or a hexadecimal "< >" string.
#include <string>

#include "engine/objects/TPDFObject.h"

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

  // Text-string conversions (AsTextString, SetToTextString) belong with the text encodings.

 protected:
  void WriteTo(std::string& Out, int Depth) const override;

 private:
  std::string FValue;

 public:
  TPDFStringMode StringMode;
};

}  // namespace zenta
