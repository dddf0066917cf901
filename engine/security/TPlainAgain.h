#pragma once

#include <cstdint>

#include "engine/security/TPDFSecurityHandler.h"

namespace zenta {

class TPDFObject;

// Brings an object encrypted for output (as object ObjNum GenNum of the file written) back to its
// plain form, also when writing it fails.
class TPlainAgain {
 public:
  TPlainAgain(const TPDFSecurityHandler& Handler, TPDFObject& Obj, int32_t ObjNum, int32_t GenNum)
      : FHandler(Handler), FObj(Obj), FObjNum(ObjNum), FGenNum(GenNum) {}
  ~TPlainAgain() { FHandler.DecryptWritten(FObj, FObjNum, FGenNum); }
  TPlainAgain(const TPlainAgain&) = delete;
  TPlainAgain& operator=(const TPlainAgain&) = delete;

 private:
  const TPDFSecurityHandler& FHandler;
  TPDFObject& FObj;
  int32_t FObjNum;
  int32_t FGenNum;
};

}  // namespace zenta
