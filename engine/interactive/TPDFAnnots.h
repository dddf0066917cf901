#pragma once
// Holds the /Annots array of the page selected in a page tree, with caches of annotation
// properties that annotation operations keep. The array is attached, never owned.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/base/WideText.h"

namespace zenta {

class TPDFArray;
class TPDFIndRef;

struct TTagInteger {
  int32_t Tag = 0;
  int32_t Value = 0;
};
struct TTagDouble {
  int32_t Tag = 0;
  double Value = 0;
};
struct TTagString {
  int32_t Tag = 0;
  WideString Value;
};

class TPDFAnnots {
 public:
  // Finds the page number of a page reference; the page tree sets it.
  using TFindPageEvent = std::function<int32_t(TPDFIndRef* PageRef)>;

  TPDFAnnots() { Clear(); }

  // Clear, then attach AAnnots.
  void Attach(TPDFArray* AAnnots);
  // Detaches the array and empties the property caches.
  void Clear();
  // Entries of the attached array; 0 when none is attached.
  int Count() const;
  TPDFArray* Annots() const { return FAnnots; }
  int32_t LastAnalysis() const { return FLastAnalysis; }

  TFindPageEvent OnFindPage;

 private:
  TPDFArray* FAnnots = nullptr;
  std::vector<TTagInteger> FIntegerProps;
  std::vector<TTagDouble> FDoubleProps;
  std::vector<TTagString> FStringProps;
  int32_t FLastAnalysis = -1;
};

}  // namespace zenta
