// The catalog's viewer settings, the tagged-PDF flag, the form model and the header version floor.
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// "1.7" as 17; -1 for any other shape.
int VersionNumber(std::string_view Version) {
  // Only exactly three characters parse, so "1.10" gives -1 and "2.0" gives 20.
  if (Version.size() != 3 || Version[1] != '.' || !IsDigit(Version[0]) || !IsDigit(Version[2])) return -1;
  return (Version[0] - '0') * 10 + (Version[2] - '0');
}

}  // namespace

// Reserves room for Count more objects in all three parallel containers so they grow together;
// zero or negative counts do nothing.
void TPDFDocument::ReserveIndObj(int Count) {
  if (Count <= 0) return;
  const size_t wanted = FIndObjList.size() + static_cast<size_t>(Count);
  FIndObjList.reserve(wanted);
  FIndObjIndex.reserve(wanted);
  FIndObjKey.reserve(wanted);
}

void TPDFDocument::SetMinimumVersion(std::string_view MinVer) {
  // A malformed MinVer gives -1 and is ignored, as is "0.0", which gives 0.
  const int wanted = VersionNumber(MinVer);
  if (wanted <= 0) return;
  // A version too short to name a number is older than any.
  const int current = FVersion.size() < 3 ? -1 : VersionNumber(std::string_view(FVersion).substr(0, 3));
  // A header that is long enough but starts with no readable version is left untouched rather than
  // overwritten.
  if (FVersion.size() >= 3 && current < 0) return;
  // Only raises the version: with FVersion "1.4" and MinVer "1.7", 14 < 17 and the header becomes
  // "1.7"; with "1.7" already set, nothing changes.
  if (current < wanted) SetVersion(std::string(MinVer));
}

bool TPDFDocument::SetPageMode(TPDFPageMode PageMode) {
  TPDFDictionary* catalog = GetRootDict();
  // The old entry goes first; when the mode has no name, the key stays absent.
  catalog->DeleteEntryByKeyName("PageMode");
  const std::string_view name = PageModeName(PageMode);
  if (!name.empty()) catalog->Add("PageMode", FStructure.NewName(std::string(name)));
  return true;
}

TPDFPageMode TPDFDocument::GetPageMode() {
  const auto* name = PDFCast<TPDFName>(GetRootDict()->FindValueByKeyName("PageMode", true));
  // A missing entry, or one that is not a name, reads as pmUseNone.
  return name != nullptr ? PageModeOfName(name->Name()) : TPDFPageMode::pmUseNone;
}

bool TPDFDocument::SetPageLayout(TPDFPageLayout PageLayout) {
  TPDFDictionary* catalog = GetRootDict();
  catalog->DeleteEntryByKeyName("PageLayout");
  const std::string_view name = PageLayoutName(PageLayout);
  if (!name.empty()) catalog->Add("PageLayout", FStructure.NewName(std::string(name)));
  return true;
}

TPDFPageLayout TPDFDocument::GetPageLayout() {
  const auto* name = PDFCast<TPDFName>(GetRootDict()->FindValueByKeyName("PageLayout", true));
  // A missing entry, or one that is not a name, reads as plNone.
  return name != nullptr ? PageLayoutOfName(name->Name()) : TPDFPageLayout::plNone;
}

// Returns the catalog's preferences dictionary, adding an empty one under the key when none is
// found, so the setters below always have somewhere to write.
TPDFDictionary* TPDFDocument::ViewerPreferences() {
  TPDFDictionary* catalog = GetRootDict();
  if (auto* preferences = PDFCast<TPDFDictionary>(catalog->FindValueByKeyName("ViewerPreferences", true)))
    return preferences;
  TPDFDictionary* preferences = FStructure.NewDictionary();
  catalog->Add("ViewerPreferences", preferences);
  return preferences;
}

bool TPDFDocument::SetBoolViewerPreferences(std::string_view Key, bool Value) {
  TPDFDictionary* preferences = ViewerPreferences();
  // Removes any earlier value so the key holds only the new one.
  preferences->DeleteEntryByKeyName(Key);
  preferences->Add(Key, FStructure.NewBoolean(Value));
  return true;
}

bool TPDFDocument::SetNameViewerPreferences(std::string_view Key, std::string_view Value) {
  TPDFDictionary* preferences = ViewerPreferences();
  preferences->DeleteEntryByKeyName(Key);
  preferences->Add(Key, FStructure.NewName(std::string(Value)));
  return true;
}

bool TPDFDocument::SetOpenActionMenu(std::string_view MenuItem) {
  // Builds a Named action whose N is the menu item and makes it the document's open action,
  // replacing any earlier one.
  TPDFDictionary* action = FStructure.NewDictionary();
  action->Add("Type", FStructure.NewName("Action"));
  action->Add("S", FStructure.NewName("Named"));
  action->Add("N", FStructure.NewName(std::string(MenuItem)));
  TPDFDictionary* catalog = GetRootDict();
  catalog->DeleteEntryByKeyName("OpenAction");
  catalog->Add("OpenAction", action);
  return true;
}

bool TPDFDocument::IsTaggedPDF() {
  const auto* markInfo = PDFCast<TPDFDictionary>(GetRootDict()->FindValueByKeyName("MarkInfo", true));
  const auto* marked =
      markInfo != nullptr ? PDFCast<TPDFBoolean>(markInfo->FindValueByKeyName("Marked", true)) : nullptr;
  // True only when MarkInfo is a dictionary whose Marked is a boolean true; any missing or
  // mistyped piece gives false.
  return marked != nullptr && marked->AsBoolean();
}

void TPDFDocument::SetMarkInfo(bool NewMarkInfo) {
  TPDFDictionary* catalog = GetRootDict();
  auto* markInfo = PDFCast<TPDFDictionary>(catalog->FindValueByKeyName("MarkInfo", true));
  if (markInfo == nullptr) {
    markInfo = FStructure.NewDictionary();
    catalog->Add("MarkInfo", markInfo);
  }
  markInfo->Add("Marked", FStructure.NewBoolean(NewMarkInfo));
}

bool TPDFDocument::HasFormData() {
  // The search runs once; later calls return the cached result until ResetForm or NewAcroForm
  // clears FFormSearched.
  if (!FFormSearched) {
    FFormSearched = true;
    TPDFDictionary* catalog = GetRootDict();
    // A form stored under "Acroform" is moved to the "AcroForm" key, but only when the correctly
    // spelled key is absent.
    if (catalog->FindIndexByKeyName("AcroForm") < 0 && catalog->FindIndexByKeyName("Acroform") >= 0) {
      TPDFObject* value = catalog->FindValueByKeyName("Acroform", false);
      catalog->DeleteEntryByKeyName("Acroform");
      catalog->Add("AcroForm", value);
    }
    if (auto* formDict = PDFCast<TPDFDictionary>(catalog->FindValueByKeyName("AcroForm", true))) {
      FAcroForm = std::make_unique<TPDFForm>();
      // The form shares the document's new-object hook, and it resolves standard fonts through
      // this document.
      FAcroForm->OnNewIndObj = FStructure.OnNewIndObj;
      FAcroForm->OnStandardFont = [this](int StandardFontID) { return StandardFont(StandardFontID); };
      FAcroForm->Load(formDict);
    }
  }
  return FAcroForm != nullptr;
}

bool TPDFDocument::ResetForm() {
  FFormSearched = false;
  FAcroForm.reset();
  // Discards the loaded form and searches the catalog again.
  return HasFormData();
}

void TPDFDocument::NewAcroForm() {
  TPDFDictionary* catalog = GetRootDict();
  const TPDFObject* entry = catalog->FindValueByKeyName("AcroForm", false);
  // Leaves an existing form dictionary alone.
  if (PDFCast<TPDFDictionary>(entry) != nullptr) return;
  TPDFDictionary* form = FStructure.NewDictionary();
  form->Add("Fields", FStructure.NewArray());
  // Adds the form with an empty Fields array as an indirect object, and clears the cache so the
  // next HasFormData loads it.
  catalog->Add("AcroForm", NewObjRef(form));
  FFormSearched = false;
  FAcroForm.reset();
}

}  // namespace zenta
