#pragma once
// One object of a cross-reference section (or of the repair scan) as the document loader keeps it
// until the object table is built.
#include <cstdint>

namespace zenta {

struct TPDFXRefEntry {
  int32_t ObjNum = 0;
  int32_t GenNum = 0;
  int64_t ObjPos = 0;  // byte offset of "ObjNum GenNum obj" in the file (0 for compressed objects)
  bool InUse = false;
  int32_t ObjStrNum = 0;    // compressed objects: the number of the object stream holding it
  int32_t ObjStrIndex = 0;  // and its index there
  bool Compact = false;
};

}  // namespace zenta
