// The document's fonts: made in its arena, named "ZentaPDFF" and a random tag, and kept in one
// list for the document's life.
#include <algorithm>
#include <iterator>

#include "engine/base/RandomTag.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/images/TPDFImage.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/TPDFIndRef.h"

namespace zenta {

// Empties every registry the document keeps. The fonts, images and image lists it owns are
// destroyed, so pointers handed out earlier by GetFont, Image or NewImageList are no longer valid.
// The form model is dropped and marked unsearched, so it is looked for again. The HTML slots and
// both HTML flags are reset, so AddDefaultHTMLFonts and the first SetHTMLFont call behave as on a
// new document.
void TPDFDocument::ClearRegistries() {
  FFonts.clear();
  FImages.clear();
  FImageLists.clear();
  FTransparencyList.clear();
  FBlendModeList.clear();
  FTilingPatterns.clear();
  FAcroForm.reset();
  FFormSearched = false;
  FIndexCount = 0;
  std::fill(std::begin(FHTMLFont), std::end(FHTMLFont), nullptr);
  FHasDefaultHTMLFonts = false;
  FHTMLSlotsSet = false;
  FHTMLEquivalentTags.clear();
}

// FIndexCount only counts the names made; the name itself is the prefix followed by a fresh random
// tag, so it does not depend on the count.
std::string TPDFDocument::NewResourceName(std::string_view Prefix) {
  ++FIndexCount;
  return std::string(Prefix) + NewRandomTag();
}

// Takes the font only when Made is true. Otherwise the font is destroyed as the unique_ptr leaves
// scope and nullptr is returned. The returned pointer stays owned by FFonts until ClearRegistries.
TPDFFont* TPDFDocument::AddFont(std::unique_ptr<TPDFFont> Font, bool Made) {
  if (!Made) return nullptr;
  FFonts.push_back(std::move(Font));
  return FFonts.back().get();
}

// An id with no base name returns nullptr before a resource name is drawn, so FIndexCount is not
// advanced. NewStandardFont receives id + 1, as in StandardFont.
TPDFFont* TPDFDocument::NewStdFont(TPDFStdFont StdFont) {
  const int id = static_cast<int>(StdFont);
  const std::string_view baseFont = StandardFontBaseName(id);
  if (baseFont.empty()) return nullptr;
  auto font = std::make_unique<TPDFFont>(FStructure, NewResourceName(kFontResourcePrefix));
  font->NewStandardFont(std::string(baseFont), id + 1);
  return AddFont(std::move(font), true);
}

// The resource name is drawn before the font is known to be made, so a failed font still advances
// FIndexCount.
TPDFFont* TPDFDocument::NewTrueTypeFont(const std::string& FontName, bool Embed, bool Force,
                                        bool LoadKernPairs) {
  auto font = std::make_unique<TPDFFont>(FStructure, NewResourceName(kFontResourcePrefix));
  // FCompress is true only when CompressFonts is exactly 1; any other value, 0 or 2 say, leaves it
  // false.
  font->FCompress = CompressFonts == 1;
  const bool made = font->NewTrueTypeFont(FontName, Embed, Force, LoadKernPairs);
  return AddFont(std::move(font), made);
}

TPDFFont* TPDFDocument::NewSubsettedTrueTypeFont(const std::string& FontName, std::u16string_view SubsetChars,
                                                 int Options) {
  auto font = std::make_unique<TPDFFont>(FStructure, NewResourceName(kFontResourcePrefix));
  font->FCompress = CompressFonts == 1;
  const bool made = font->NewSubsettedTrueTypeFont(FontName, SubsetChars, Options);
  return AddFont(std::move(font), made);
}

TPDFFont* TPDFDocument::NewOpenTypeFont(TStream& Source) {
  auto font = std::make_unique<TPDFFont>(FStructure, NewResourceName(kFontResourcePrefix));
  font->FCompress = CompressFonts == 1;
  const bool made = font->NewOpenTypeFont(Source);
  return AddFont(std::move(font), made);
}

TPDFFont* TPDFDocument::NewTrueTypeFontFromStream(TStream& Source) {
  auto font = std::make_unique<TPDFFont>(FStructure, NewResourceName(kFontResourcePrefix));
  font->FCompress = CompressFonts == 1;
  const bool made = font->NewTrueTypeFontFromStream(Source);
  return AddFont(std::move(font), made);
}

TPDFFont* TPDFDocument::NewSubsettedFont(const std::string& FontName, int CharSet,
                                         std::u16string_view SubsetChars) {
  auto font = std::make_unique<TPDFFont>(FStructure, NewResourceName(kFontResourcePrefix));
  font->FCompress = CompressFonts == 1;
  const bool made = font->NewSubsettedFont(FontName, CharSet, SubsetChars, true);
  return AddFont(std::move(font), made);
}

TPDFFont* TPDFDocument::NewType1Font(const WideString& FileName) {
  auto font = std::make_unique<TPDFFont>(FStructure, NewResourceName(kFontResourcePrefix));
  font->FCompress = CompressFonts == 1;
  const bool made = font->NewType1Font(FileName);
  return AddFont(std::move(font), made);
}

// Registers a font for each indirect dictionary whose Type is Font and which no registered font
// already refers to. It returns how many it added; a second call right after the first finds them
// all present and returns 0.
int TPDFDocument::FindFonts() {
  int added = 0;
  // Objects are not added while the list is walked: fonts are filled from what exists.
  for (int i = 0; i < GetObjCount(); ++i) {
    TPDFIndObj* indirect = IndObj(i);
    auto* dict = PDFCast<TPDFDictionary>(indirect->Obj());
    if (dict == nullptr) continue;
    const auto* type = PDFCast<TPDFName>(dict->FindValueByKeyName("Type", true));
    if (type == nullptr || type->Name() != "Font") continue;
    // A descendant font draws nothing by itself: its codes and widths belong to its Type0 font.
    const auto* subtype = PDFCast<TPDFName>(dict->FindValueByKeyName("Subtype", true));
    if (subtype != nullptr && (subtype->Name() == "CIDFontType0" || subtype->Name() == "CIDFontType2"))
      continue;
    // FontExists matches the object and generation numbers of every registered font's reference,
    // so fonts made earlier that point at this object are not duplicated.
    if (FontExists(indirect->ObjNum(), indirect->GenNum())) continue;
    auto font = std::make_unique<TPDFFont>(FStructure, NewResourceName(kFontResourcePrefix));
    font->PopulateFromIndRef(FStructure.NewIndirectRef(indirect->ObjNum(), indirect->GenNum()));
    AddFont(std::move(font), true);
    ++added;
  }
  return added;
}

// Unlike the other font makers, FCompress is not set from CompressFonts here.
TPDFFont* TPDFDocument::NewCJKFont(int CJKFontID) {
  auto font = std::make_unique<TPDFFont>(FStructure, NewResourceName(kFontResourcePrefix));
  const bool made = font->NewCJKFont(CJKFontID);
  return AddFont(std::move(font), made);
}

// An unknown id falls back to Helvetica. The font is named with the form name, not a random tag,
// and each call adds a new font even for an id already used. When form data exists it is also
// registered with the form.
TPDFIndRef* TPDFDocument::StandardFont(int StandardFontID) {
  if (StandardFontBaseName(StandardFontID).empty())
    StandardFontID = static_cast<int>(TPDFStdFont::sfHelvetica);
  auto font = std::make_unique<TPDFFont>(FStructure, std::string(StandardFontFormName(StandardFontID)));
  font->NewStandardFont(std::string(StandardFontBaseName(StandardFontID)), StandardFontID + 1);
  TPDFFont* added = AddFont(std::move(font), true);
  if (HasFormData()) AddFormFont(*added);
  return added->IndRef();
}

// Returns 0 when there is no form data. Otherwise it returns whatever the form model's AddFont
// gives for the font's name and reference.
int TPDFDocument::AddFormFont(TPDFFont& Font) {
  if (!HasFormData()) return 0;
  Font.SetName(Font.FName);
  return FAcroForm->AddFont(Font.FName, Font.IndRef());
}

// Any index outside 0 to count minus 1, negatives included, gives nullptr.
TPDFFont* TPDFDocument::GetFont(int Index) const {
  return Index >= 0 && Index < GetFontCount() ? FFonts[static_cast<size_t>(Index)].get() : nullptr;
}

// Compares pointers only; a different font object for the same PDF font is not matched.
bool TPDFDocument::IsFont(const TPDFFont* Font) const {
  for (const auto& font : FFonts)
    if (font.get() == Font) return true;
  return false;
}

bool TPDFDocument::FontExists(int32_t ObjNum, int32_t GenNum) const {
  for (const auto& font : FFonts) {
    const TPDFIndRef* reference = font->IndRef();
    // Fonts without a reference are passed over.
    if (reference != nullptr && reference->ObjNum == ObjNum && reference->GenNum == GenNum) return true;
  }
  return false;
}

}  // namespace zenta
