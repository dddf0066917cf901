#pragma once
// One node of an interactive form's field tree: its dictionary, type, box, partial name and place
// in the tree. Fields are made and owned by their TPDFForm.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "engine/base/WideText.h"

namespace zenta {

class TPDFDictionary;
class TPDFForm;
class TPDFIndRef;
class TPDFObject;
class TPDFStructure;
class TZentaPDFStringList;

enum class TPDFFieldType {
  ftUnknown,
  ftText,
  ftPushButton,
  ftCheckbox,
  ftRadioButton,
  ftChoice,
  ftSignature,
  ftParent
};

// Resolves a reference for a holder that does not own the objects' reader.
using TPDFFindObjectEvent = std::function<TPDFObject*(TPDFIndRef& Ref)>;

class TPDFField {
 public:
  TPDFField();
  ~TPDFField();
  TPDFField(const TPDFField&) = delete;
  TPDFField& operator=(const TPDFField&) = delete;

  // Reads the type, the box from a direct /Rect and the partial name; resets the tree links.
  void Load(TPDFDictionary* Source);
  // OnFindObject when set, else the reference's own resolution.
  TPDFObject* FindObject(TPDFIndRef* Ref);
  // Name in Dict, else in its nearest ancestor along /Parent; nil at the top (and when the
  // chain loops).
  TPDFObject* GetInheritableValue(TPDFDictionary* Dict, std::string_view Name);
  // Computed from the inheritable /FT and /Ff on first use and cached; a node of unknown type
  // with kids answers ftParent without caching it.
  TPDFFieldType FieldType();

  TPDFDictionary* SourceDict() const { return FSourceDict; }
  const WideString& ChildTitle() const { return FTitle; }
  double Left() const { return FLeft; }
  double Top() const { return FTop; }
  double Width() const { return FWidth; }
  double Height() const { return FHeight; }
  double LW = 0;
  int32_t Page() const { return FPage; }
  void SetPage(int32_t Page) { FPage = Page; }
  // Option names; filled by field operations outside the file-level engine.
  TZentaPDFStringList& SubNames() { return *FSubNames; }
  TZentaPDFStringList& DisplayNames() { return *FDisplayNames; }

  TPDFFindObjectEvent OnFindObject;
  bool TempField = false;
  TPDFForm* Form = nullptr;
  TPDFField* Parent = nullptr;
  // The node has a /Kids array that was descended into, or is a radio group with /Kids.
  bool HasKids = false;
  TPDFIndRef* IndRef = nullptr;

 private:
  TPDFStructure* FStructure = nullptr;
  TPDFDictionary* FSourceDict = nullptr;
  std::unique_ptr<TZentaPDFStringList> FSubNames;
  std::unique_ptr<TZentaPDFStringList> FDisplayNames;
  double FLeft = 0;
  double FTop = 0;
  double FWidth = 0;
  double FHeight = 0;
  WideString FTitle;
  int32_t FPage = -1;
  bool FGotSubNames = false;
  bool FGotDisplayNames = false;
  TPDFFieldType FFieldType = TPDFFieldType::ftUnknown;
};

}  // namespace zenta
