/*
 * A boolean value object of the arena: the flag set at creation or by SetTo is written as the
 * keyword true or false.
 */
#pragma once
// A PDF boolean.
#include "engine/syntax/TPDFObject.h"

namespace zenta {

class TPDFBoolean : public TPDFObject {
 public:
  static constexpr char Kind = 'B';
  TPDFBoolean(TPDFCreateKey, TPDFStructure* AOwner, bool Value) : TPDFObject(AOwner, Kind), FValue(Value) {}

  bool AsBoolean() const { return FValue; }
  void SetTo(bool Value) { FValue = Value; }

 protected:
  void WriteTo(std::string& Out, int Depth) const override { Out += FValue ? "true" : "false"; }

 private:
  bool FValue;
};

}  // namespace zenta
