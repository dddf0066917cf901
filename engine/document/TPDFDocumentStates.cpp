// The document's graphics states (opacity, blend mode) and tiling patterns: each made once per
// document and named "ZentaPDFGS" or "ZentaPDFTilingPattern" and a random tag.
#include <algorithm>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/TPDFRectangle.h"

namespace zenta {

TPDFDictionary* TPDFDocument::SelectedPage() {
  // The tree is made on first use, with page 1 selected.
  const TPDFPageTree& tree = PageTree();
  // With no pages the tree's page is 0, and the caller gets null.
  return tree.Page() > 0 ? tree.ThisPage() : nullptr;
}

void TPDFDocument::ApplyGS(const std::string& GSName, const TPDFIndRef* GS) {
  // With no selected page, nothing is registered or painted; AddTransparency and AddBlendMode
  // still list the state they made.
  if (SelectedPage() == nullptr) return;
  FPageTree->UseGS(GSName, GS);
  FPageTree->Painter().SetGS(GSName);
}

TPDFTransparencyGS TPDFDocument::AddTransparency(int TransPer) {
  // Out-of-range values are pinned, e.g. 150 becomes 100 and -5 becomes 0, so each percentage maps
  // to at most one listed state.
  TransPer = std::clamp(TransPer, 0, 100);
  // A state with the same percentage is applied again instead of making a second object.
  for (const TPDFTransparencyGS& state : FTransparencyList)
    if (state.Transparency == TransPer) {
      ApplyGS(state.GSName, state.GS);
      return state;
    }
  TPDFTransparencyGS state;
  state.Transparency = TransPer;
  state.GSName = NewResourceName(kGraphicsStateResourcePrefix);
  TPDFDictionary* dict = FStructure.NewDictionary();
  dict->Add("Type", FStructure.NewName("ExtGState"));
  dict->Add("SMask", FStructure.NewName("None"));
  // The PDF fill (ca) and stroke (CA) alpha both take the fraction, e.g. 40 gives 0.4.
  dict->Add("ca", FStructure.NewNumeric(TransPer / 100.0));
  dict->Add("CA", FStructure.NewNumeric(TransPer / 100.0));
  state.GS = NewObjRef(dict);
  FTransparencyList.push_back(state);
  ApplyGS(state.GSName, state.GS);
  return state;
}

TPDFBlendModeGS TPDFDocument::AddBlendMode(TPDFBlendMode BlendMode) {
  for (const TPDFBlendModeGS& state : FBlendModeList)
    if (state.BlendMode == BlendMode) {
      ApplyGS(state.GSName, state.GS);
      return state;
    }
  TPDFBlendModeGS state;
  state.BlendMode = BlendMode;
  state.GSName = NewResourceName(kGraphicsStateResourcePrefix);
  TPDFDictionary* dict = FStructure.NewDictionary();
  dict->Add("Type", FStructure.NewName("ExtGState"));
  dict->Add("BM", FStructure.NewName(std::string(BlendModeName(BlendMode))));
  state.GS = NewObjRef(dict);
  FBlendModeList.push_back(state);
  ApplyGS(state.GSName, state.GS);
  return state;
}

const TPDFTilingPattern* TPDFDocument::NewTilingPattern(std::string_view TilingPatternName,
                                                        TPDFStream* XObjectStream) {
  for (const auto& pattern : FTilingPatterns)
    if (pattern->TilingPatternName == TilingPatternName) return nullptr;
  auto pattern = std::make_unique<TPDFTilingPattern>();
  pattern->TilingPatternName = std::string(TilingPatternName);
  pattern->CSName = NewResourceName(kTilingPatternResourcePrefix);
  // The pattern is listed before the form is checked, so the name stays taken even when a later
  // step returns null.
  TPDFTilingPattern& added = *FTilingPatterns.emplace_back(std::move(pattern));

  const TPDFDictionary* formDict = XObjectStream != nullptr ? XObjectStream->Dictionary() : nullptr;
  if (formDict == nullptr) return nullptr;
  // The BBox is looked up following references; a missing or malformed one fails the rectangle
  // test below.
  const TPDFRectangle box(PDFCast<TPDFArray>(formDict->FindValueByKeyName("BBox", true)));
  // A step of zero is no tiling a reader can draw.
  if (!box.IsRectangle() || box.Width() <= 0 || box.Height() <= 0) return nullptr;
  const double width = box.Width();
  const double height = box.Height();
  // The form's dictionary is written out and parsed again, so the copy can be edited without
  // touching the form. The form-only keys are then dropped, and the pattern keys are added.
  auto* dict = PDFCast<TPDFDictionary>(FStructure.Decode(formDict->Output()));
  if (dict == nullptr) return nullptr;
  dict->DeleteEntryByKeyName("Subtype");
  dict->DeleteEntryByKeyName("FormType");
  dict->Add("Type", FStructure.NewName("Pattern"));
  dict->Add("PatternType", FStructure.NewNumeric(1));
  dict->Add("PaintType", FStructure.NewNumeric(1));
  dict->Add("TilingType", FStructure.NewNumeric(1));
  // The steps are the box's size, e.g. BBox [0 0 20 10] gives XStep 20 and YStep 10.
  dict->Add("XStep", FStructure.NewNumeric(width));
  dict->Add("YStep", FStructure.NewNumeric(height));
  // Length is the byte count of the form's stream data, which the new stream shares.
  dict->Add("Length", FStructure.NewNumeric(static_cast<double>(XObjectStream->Stream().size())));
  added.CS = NewObjRef(FStructure.NewStreamWithDict(XObjectStream->Stream(), dict));
  return &added;
}

}  // namespace zenta
