/*
 * Resolves, writes and renumbers an indirect reference: Obj asks the arena's lookup handler for
 * the target, WriteTo emits "ObjNum GenNum R", and ShiftAt adds an offset to the object number
 * with saturation.
 */
#include "engine/syntax/TPDFIndRef.h"

#include <charconv>
#include <limits>

#include "engine/syntax/TPDFStructure.h"

namespace zenta {

TPDFObject* TPDFIndRef::Obj() {
  TPDFObject* result = nullptr;
  // The result stays nil unless a handler is set and fills it in.
  if (Owner()->OnIndObjLookup) Owner()->OnIndObjLookup(*this, ObjNum, GenNum, result);
  return result;
}

void TPDFIndRef::WriteTo(std::string& Out, int Depth) const {
  // Sixteen bytes hold the decimal text of any 32-bit value, sign included (at most eleven
  // characters).
  char buffer[16];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, ObjNum);
  Out.append(buffer, end);
  Out += ' ';
  auto [end2, ec2] = std::to_chars(buffer, buffer + sizeof buffer, GenNum);
  Out.append(buffer, end2);
  Out += " R";
}

void TPDFIndRef::ShiftAt(int32_t Offset, int Depth) {
  // The sum is taken in 64 bits so the clamps below see the true total; for example, the maximum
  // minus 10, shifted by 20, stays at the maximum.
  const int64_t shifted = static_cast<int64_t>(ObjNum) + Offset;
  if (shifted > std::numeric_limits<int32_t>::max())
    ObjNum = std::numeric_limits<int32_t>::max();
  else if (shifted < std::numeric_limits<int32_t>::min())
    ObjNum = std::numeric_limits<int32_t>::min();
  else
    ObjNum = static_cast<int32_t>(shifted);
}

}  // namespace zenta
