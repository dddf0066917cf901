#pragma once
// A document's interactive form (the catalog's /AcroForm dictionary): the field tree loaded into a
// flat list of TPDFField nodes, the /Fields, /CO and /DR entries (created when missing), and the
// few form-level changes the engine makes. The direct-access view makes one for every file with a
// form.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/interactive/TPDFField.h"
#include "engine/interactive/TPDFXFA.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {

class TPDFArray;
class TPDFDictionary;
class TPDFIndRef;
class TPDFObject;

// Supplies a standard font for form fields by its identifier; the font's reference.
using TStandardFontEvent = std::function<TPDFIndRef*(int StandardFontID)>;

class TPDFForm {
 public:
  TPDFForm() = default;
  ~TPDFForm();
  TPDFForm(const TPDFForm&) = delete;
  TPDFForm& operator=(const TPDFForm&) = delete;

  // Loads the field tree and takes /Fields, /CO and /DR, adding empty ones in the dictionary's
  // arena when they are missing. The tree is walked depth first; a field met twice (a /Kids
  // cycle) is loaded once, and the kids of check boxes and radio groups (their widgets) are not
  // loaded as fields.
  void Load(TPDFDictionary* AFormDict);
  // OnFindObject when set, else the reference's own resolution.
  TPDFObject* FindObject(TPDFIndRef* Ref);
  // /NeedAppearances as PDF text ("true"), empty when absent.
  std::string GetNeedAppearances();
  // /NeedAppearances := AddKey.
  void NeedAppearances(bool AddKey);
  // Removes the field at FieldIndex from its parent's /Kids, /Fields and /CO, empties its
  // dictionary and drops it and the fields below it from the list. Out of range: nothing.
  void DeleteField(int FieldIndex);
  // Registers a font for form fields: /DR /Font gets FontName naming FontRef (an entry of that
  // name replaced), and a form without /DA gets "/FontName 0 Tf 0 0 0 rg". The number of fonts in
  // /DR /Font.
  int AddFont(std::string_view FontName, const TPDFIndRef* FontRef);
  // Reads the form's /XFA; False when there is none readable (no XFA data then).
  bool LoadXFA();
  // XFA data, nil unless LoadXFA found some.
  TPDFXFA* XFA() const { return FXFA.get(); }
  // Writes changed XFA packets back into the form's /XFA before a save.
  void UpdateXFA();

  TPDFDictionary* FormDict() const { return FFormDict; }
  TPDFArray* FieldsArray() const { return FFieldsArray; }
  TPDFArray* COArray() const { return FCOArray; }
  TPDFDictionary* DRDict() const { return FDRDict; }
  int FieldCount() const { return static_cast<int>(FPDFFields.size()); }
  // nil out of range.
  TPDFField* Field(int Index) const;
  bool ValidDatasetsXML() const { return FXFA != nullptr && FXFA->ValidDatasetsXML(); }
  bool ValidTemplateXML() const { return FXFA != nullptr && FXFA->ValidTemplateXML(); }

  TPDFStructure::TNewIndObjEvent OnNewIndObj;
  TPDFFindObjectEvent OnFindObject;
  TStandardFontEvent OnStandardFont;

 private:
  TPDFObject* Resolve(TPDFObject* Value);
  // Seen: the numbers of the fields loaded so far.
  void LoadFieldTree(TPDFIndRef* Root, std::unordered_set<int32_t>& Seen);

  TPDFStructure* FStructure = nullptr;
  TPDFDictionary* FFormDict = nullptr;
  std::vector<std::unique_ptr<TPDFField>> FPDFFields;
  TPDFArray* FFieldsArray = nullptr;
  TPDFArray* FCOArray = nullptr;
  TPDFDictionary* FDRDict = nullptr;
  std::unique_ptr<TPDFXFA> FXFA;
};

}  // namespace zenta
