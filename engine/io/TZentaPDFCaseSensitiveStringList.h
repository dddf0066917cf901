#pragma once
// A TZentaPDFStringList whose comparisons respect case (byte order).
#include "engine/io/TZentaPDFStringList.h"

namespace zenta {

class TZentaPDFCaseSensitiveStringList : public TZentaPDFStringList {
 public:
  TZentaPDFCaseSensitiveStringList() : TZentaPDFStringList(true) {}
};

}  // namespace zenta
