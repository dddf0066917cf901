#pragma once
// A PDF name (its bytes without the "/"). Common names (made by NewCommonName, every key added
// through TPDFDictionary::Add) are shared across the arena and never removed from it.
#include <string>

#include "engine/syntax/TPDFObject.h"

namespace zenta {

class TPDFName : public TPDFObject {
 public:
  static constexpr char Kind = 'N';
  TPDFName(TPDFCreateKey, TPDFStructure* AOwner, std::string Value)
      : TPDFObject(AOwner, Kind), FValue(std::move(Value)) {}

  const std::string& Name() const { return FValue; }
  // Changes the text in place: every dictionary that shares this key object sees the new text.
  void SetTo(std::string Value);
  bool IsCommon() const { return FCommon; }

 protected:
  void WriteTo(std::string& Out, int Depth) const override;

 private:
  friend class TPDFStructure;
  std::string FValue;
  bool FCommon = false;
};

}  // namespace zenta
