// Settings and edits that go through the page tree: the open action's page, page actions and
// rotation, compression of page content, and the fonts the pages name.
#include <array>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// Zoom values that SetOpenActionDestination reads as "fit the page" and "fit the width". Any other
// zoom is a percentage from 0 to kMaxZoom.
constexpr int kFitPage = -1;
constexpr int kFitWidth = -2;
constexpr int kMaxZoom = 1600;

// TrueType names and the standard font each stands for; a name matches a row when the name
// followed by "*" occurs in the row's text (a later matching row wins).
struct TStandardFontPattern {
  const char* BaseFont;
  const char* Names;
};
// For example, a /BaseFont of TimesNewRoman looks for "TimesNewRoman*" and finds it in the
// Times-Roman row. Because matching is by substring, a short name can also match the end of a
// longer entry.
constexpr std::array<TStandardFontPattern, 14> kStandardFontPatterns = {{
    {"Courier", "Courier*CourierNew*CourierNewPSMT*CourierNewPS*"},
    {"Courier-Bold",
     "Courier-Bold*Courier,Bold*CourierNew-Bold*CourierNew,Bold*CourierNewPS,BoldMT*CourierNewPS,Bold*"
     "CourierNewPS,BoldMT,Bold*"},
    {"Courier-BoldOblique",
     "Courier-BoldOblique*Courier,BoldItalic*CourierNew-BoldItalic*CourierNew,BoldItalic*"
     "CourierNewPS-BoldItalicMT*"},
    {"Courier-Oblique",
     "Courier-Oblique*Courier,Italic*CourierNew-Italic*CourierNew,Italic*CourierNewPS-ItalicMT*"
     "CourierNewPS,ItalicMT,Italic*"},
    {"Helvetica", "Helvetica*Arial*ArialMT*HelveticaNeue-Roman*HelveticaNeue-UltraLight*Arial,BoldMT,Bold*"},
    {"Helvetica-Bold",
     "Helvetica-Bold*Helvetica,Bold*Arial-Bold*Arial,Bold*Arial-BoldMT*HelveticaNeue,Bold*"},
    {"Helvetica-BoldOblique",
     "Helvetica-BoldOblique*Helvetica-BoldItalic*Helvetica,BoldItalic*Arial-BoldItalic*Arial,BoldItalic*"
     "Arial-BoldItalicMT*"},
    {"Helvetica-Oblique",
     "Helvetica-Oblique*Helvetica-Italic*Helvetica,Italic*Arial-Italic*Arial,Italic*Arial-ItalicMT*"},
    {"Times-Roman", "Times-Roman*TimesNewRoman*TimesNewRomanPS*TimesNewRomanPSMT*"},
    {"Times-Bold",
     "Times-Bold*TimesNewRoman-Bold*TimesNewRoman,Bold*TimesNewRomanPS-Bold*TimesNewRomanPS-BoldMT*"
     "TimesNewRomanPS,Bold*TimesNewRomanPS,BoldMT*"},
    {"Times-Italic",
     "Times-Italic*TimesNewRoman-Italic*TimesNewRoman,Italic*TimesNewRomanPS-Italic*"
     "TimesNewRomanPS-ItalicMT*"},
    {"Times-BoldItalic",
     "Times-BoldItalic*TimesNewRoman-BoldItalic*TimesNewRoman,BoldItalic*TimesNewRomanPS-BoldItalic*"
     "TimesNewRomanPS-BoldItalicMT*"},
    {"Symbol", "Symbol*"},
    {"ZapfDingbats", "ZapfDingbats*"},
}};

// The /Font dictionary of a resource dictionary (references followed); nil when there is none.
TPDFDictionary* FontsOf(TPDFObject* Resources) {
  auto* resources = PDFCast<TPDFDictionary>(Resources);
  return resources != nullptr ? PDFCast<TPDFDictionary>(resources->FindValueByKeyName("Font", true))
                              : nullptr;
}

// Reads the /FontDescriptor and empties its /FontFile2 stream before that entry is deleted.
// /Subtype is deleted and then re-added as Type1. A /BaseFont with no matching row is kept as it
// is.
void ReplaceTrueTypeFont(TPDFDictionary& Font) {
  if (Font.DictType() != "Font") return;
  const auto* subtype = PDFCast<TPDFName>(Font.FindValueByKeyName("Subtype", true));
  if (subtype == nullptr || subtype->Name() != "TrueType") return;
  TPDFStructure& arena = *Font.Owner();
  if (auto* descriptor = PDFCast<TPDFDictionary>(Font.FindValueByKeyName("FontDescriptor", true)))
    if (auto* file = PDFCast<TPDFStream>(descriptor->FindValueByKeyName("FontFile2", true)))
      file->SetTo("", false);
  for (const char* key : {"FirstChar", "LastChar", "Widths", "FontDescriptor", "Subtype"})
    Font.DeleteEntryByKeyName(key);
  Font.Add("Subtype", arena.NewName("Type1"));
  const auto* baseFont = PDFCast<TPDFName>(Font.FindValueByKeyName("BaseFont", true));
  if (baseFont == nullptr) return;
  const std::string pattern = baseFont->Name() + "*";
  const char* standard = nullptr;
  for (const TStandardFontPattern& row : kStandardFontPatterns)
    if (std::string_view(row.Names).find(pattern) != std::string_view::npos) standard = row.BaseFont;
  if (standard != nullptr) Font.Add("BaseFont", arena.NewName(standard));
}

void ReplaceTrueTypeFonts(TPDFDictionary* Fonts) {
  if (Fonts == nullptr) return;
  // The font a reference names is changed in place. A font shared by several pages or by the form
  // is therefore converted once; on later visits its /Subtype is already Type1 and it is left
  // alone.
  for (const TPDFEntry& entry : std::vector<TPDFEntry>(Fonts->Entries())) {
    TPDFObject* value = entry.Value;
    if (auto* reference = PDFCast<TPDFIndRef>(value)) value = reference->Obj();
    if (auto* font = PDFCast<TPDFDictionary>(value)) ReplaceTrueTypeFont(*font);
  }
}

}  // namespace

int TPDFDocument::FindPage(const TPDFIndRef* PageRef) { return PageTree().FindPage(PageRef); }

void TPDFDocument::FixPageResources() {
  TPDFPageTree& tree = PageTree();
  // Each page is selected in turn, since CloneResources acts on the tree's selected page.
  for (int page = 1; page <= tree.PageCount(); ++page) {
    tree.SetPage(page);
    tree.CloneResources(false);
  }
}

// Returns 0 for a page outside 1..PageCount or one without a reference, and 1 once /OpenAction is
// replaced. A zoom that is neither a fit value nor in 0..kMaxZoom leaves the destination holding
// just the page reference.
int TPDFDocument::SetOpenActionDestination(int Page, int Zoom) {
  TPDFPageTree& tree = PageTree();
  if (Page < 1 || Page > tree.PageCount()) return 0;
  tree.SetPage(Page);
  const TPDFIndRef* pageRef = tree.GetPageRef(Page);
  if (pageRef == nullptr) return 0;
  TPDFArray* destination = FStructure.NewArray();
  destination->Add(FStructure.NewIndirectRef(pageRef->ObjNum, pageRef->GenNum));
  const double width = tree.PageWidth();
  const double height = tree.PageHeight();
  if (Zoom == kFitPage) {
    destination->Add(FStructure.NewName("Fit"));
  } else if (Zoom == kFitWidth) {
    destination->Add(FStructure.NewName("FitH"));
    // FitH takes the top edge, here the page height.
    destination->Add(FStructure.NewNumeric(height));
  } else if (Zoom >= 0 && Zoom <= kMaxZoom) {
    // The corner that shows at the top left once the page is turned.
    const int rotation = ((tree.PageRotation(Page) % 360) + 360) % 360;
    const double left = rotation == 180 || rotation == 270 ? width : 0;
    const double top = rotation == 0 || rotation == 270 ? height : 0;
    destination->Add(FStructure.NewName("XYZ"));
    destination->Add(FStructure.NewNumeric(left));
    destination->Add(FStructure.NewNumeric(top));
    destination->Add(FStructure.NewNumeric(Zoom / 100.0));
  }
  TPDFDictionary* action = FStructure.NewDictionary();
  action->Add("Type", FStructure.NewName("Action"));
  action->Add("S", FStructure.NewName("GoTo"));
  action->Add("D", destination);
  TPDFDictionary* catalog = GetRootDict();
  catalog->DeleteEntryByKeyName("OpenAction");
  catalog->Add("OpenAction", action);
  return 1;
}

bool TPDFDocument::SetPageActionMenu(std::string_view MenuItem) {
  TPDFDictionary* page = SelectedPage();
  if (page == nullptr) return false;
  TPDFDictionary* action = FStructure.NewDictionary();
  action->Add("S", FStructure.NewName("Named"));
  action->Add("N", FStructure.NewName(std::string(MenuItem)));
  TPDFDictionary* actions = FStructure.NewDictionary();
  actions->Add("O", action);
  // Any existing /AA is replaced as a whole. The named menu action becomes the page's only
  // additional action, under /O.
  page->DeleteEntryByKeyName("AA");
  page->Add("AA", actions);
  return true;
}

bool TPDFDocument::RotatePage(int PageRotation) {
  // Any multiple of 90 is accepted, negative ones included. The result is true even when no page
  // is selected and nothing is written.
  if (PageRotation % 90 != 0) return false;
  if (TPDFDictionary* page = SelectedPage()) page->Add("Rotate", FStructure.NewNumeric(PageRotation));
  return true;
}

void TPDFDocument::CompressPage(int PageNumber) {
  TPDFPageTree& tree = PageTree();
  if (PageNumber < 1 || PageNumber > tree.PageCount()) return;
  tree.SetPage(PageNumber);
  tree.Compress();
}

bool TPDFDocument::Compress() {
  const int count = PageTree().PageCount();
  for (int page = 1; page <= count; ++page) {
    CompressPage(page);
    // The loop does not run for a document with no pages, so count is never 0 in the division.
    // With 4 pages, progress reports 25, 50, 75 and 100.
    if (OnProgress) OnProgress(page * 100 / count);
  }
  return true;
}

bool TPDFDocument::HasFontResources() {
  TPDFPageTree& tree = PageTree();
  for (int page = 1; page <= tree.PageCount(); ++page)
    if (FontsOf(tree.InheritedValue(page, "Resources")) != nullptr) return true;
  return false;
}

void TPDFDocument::ReplaceFonts() {
  TPDFPageTree& tree = PageTree();
  for (int page = 1; page <= tree.PageCount(); ++page)
    ReplaceTrueTypeFonts(FontsOf(tree.InheritedValue(page, "Resources")));
  // The form's default resources get the same conversion as the page fonts.
  if (HasFormData()) ReplaceTrueTypeFonts(FontsOf(FAcroForm->DRDict()));
}

}  // namespace zenta
