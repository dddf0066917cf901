#pragma once
// A PDF number. A number read from PDF text keeps the token as it stood there and writes it back
// unchanged until the engine sets a new value; numbers the engine makes or changes are written by
// FormatPDFNumber with the arena's PDFPrecNum decimals.
#include <string>
#include <string_view>

#include "engine/syntax/TPDFObject.h"

namespace zenta {

class TPDFNumeric : public TPDFObject {
 public:
  static constexpr char Kind = 'n';
  TPDFNumeric(TPDFCreateKey, TPDFStructure* AOwner, double Value) : TPDFObject(AOwner, Kind), FValue(Value) {}

  double AsDouble() const { return FValue; }
  // Rounded to the nearest integer, halves to even, clamped to the 32-bit range (NaN gives 0).
  int32_t AsInteger() const;
  // Sets a new value; the text read from the source, if any, is dropped.
  void SetTo(double Value) {
    FValue = Value;
    FSourceText.clear();
  }
  // The token this number was read from, empty when the engine made or changed it.
  const std::string& SourceText() const { return FSourceText; }

 protected:
  void WriteTo(std::string& Out, int Depth) const override;

 private:
  friend class TPDFStructure;
  double FValue;
  std::string FSourceText;
};

}  // namespace zenta
