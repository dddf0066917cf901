/*
 * The PDF null object, which writes the keyword "null" and has no parts.
 */
#pragma once
// The PDF null object.
#include "engine/syntax/TPDFObject.h"

namespace zenta {

class TPDFNull : public TPDFObject {
 public:
  static constexpr char Kind = '0';
  TPDFNull(TPDFCreateKey, TPDFStructure* AOwner) : TPDFObject(AOwner, Kind) {}

 protected:
  void WriteTo(std::string& Out, int Depth) const override { Out += "null"; }
};

}  // namespace zenta
