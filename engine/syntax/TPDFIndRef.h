#pragma once
// An indirect reference "ObjNum GenNum R". The referenced object is found through the arena's
// OnIndObjLookup event.
#include "engine/syntax/TPDFObject.h"

namespace zenta {

class TPDFIndRef : public TPDFObject {
 public:
  static constexpr char Kind = 'I';
  TPDFIndRef(TPDFCreateKey, TPDFStructure* AOwner, int32_t AObjNum, int32_t AGenNum)
      : TPDFObject(AOwner, Kind), GenNum(AGenNum), ObjNum(AObjNum) {}

  // The referenced object as the arena's owner resolves it; nil without a handler or when missing.
  TPDFObject* Obj();
  // Copies both numbers from Source (nil: nothing).
  void CopyRef(const TPDFIndRef* Source) {
    if (Source == nullptr) return;
    ObjNum = Source->ObjNum;
    GenNum = Source->GenNum;
  }

  int32_t GenNum;
  int32_t ObjNum;

 protected:
  void WriteTo(std::string& Out, int Depth) const override;
  void ShiftAt(int32_t Offset, int Depth) override;
};

}  // namespace zenta
