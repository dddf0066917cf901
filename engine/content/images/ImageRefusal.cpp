/*
 * Maps each refusal to the short text the API reports.
 */
#include "engine/content/images/ImageRefusal.h"

namespace zenta {

std::string_view ImageRefusalText(TImageRefusal Refusal) {
  switch (Refusal) {
    case TImageRefusal::irNone:
      return "";
    case TImageRefusal::irNotAPicture:
      return "not a picture";
    case TImageRefusal::irUnsupportedFormat:
      return "unsupported format";
    case TImageRefusal::irTruncated:
      return "truncated";
    case TImageRefusal::irUnsupportedFrame:
      return "unsupported JPEG frame";
    case TImageRefusal::irTooLarge:
      return "too large";
    case TImageRefusal::irDamaged:
      return "damaged";
    case TImageRefusal::irNoDocument:
      return "no document";
  }
  // A value outside the listed enumerators, such as one made by a cast, also yields the empty
  // text.
  return "";
}

}  // namespace zenta
