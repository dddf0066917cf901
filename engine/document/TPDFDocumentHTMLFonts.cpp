// The fonts and tag equivalents of HTML text, handed to the selected page's painter.
#include "engine/base/AnsiStringRoutines.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"

namespace zenta {
namespace {

// Slot order is normal, bold, italic, bold italic; SetHTMLFonts hands the slots to the painter in
// the same order.
constexpr TPDFStdFont kDefaultHTMLFonts[4] = {TPDFStdFont::sfHelvetica, TPDFStdFont::sfHelveticaBold,
                                              TPDFStdFont::sfHelveticaOblique,
                                              TPDFStdFont::sfHelveticaBoldOblique};

}  // namespace

// Runs once per document until ClearRegistries. It overwrites any slots already set by SetHTMLFont
// with four new Helvetica fonts, and marks each font used on the selected page, if there is one.
void TPDFDocument::AddDefaultHTMLFonts() {
  if (FHasDefaultHTMLFonts) return;
  for (int slot = 0; slot < 4; ++slot) {
    FHTMLFont[slot] = NewStdFont(kDefaultHTMLFonts[slot]);
    if (SelectedPage() != nullptr) FPageTree->UseFont(*FHTMLFont[slot]);
  }
  FHasDefaultHTMLFonts = true;
  FHTMLSlotsSet = true;
}

// Index is 1-based. The first accepted call fills all four slots with AFont, so unset styles fall
// back to it: SetHTMLFont(1, F) then SetHTMLFont(2, B) leaves F, B, F, F.
void TPDFDocument::SetHTMLFont(int Index, TPDFFont* AFont) {
  if (Index < 1 || Index > 4 || AFont == nullptr) return;
  if (!FHTMLSlotsSet) {
    for (TPDFFont*& slot : FHTMLFont) slot = AFont;
    FHTMLSlotsSet = true;
  }
  FHTMLFont[Index - 1] = AFont;
}

// Null slots get the default Helvetica of their style. Without a selected page only the slots are
// filled. Each equivalent pair is split at its first '=' and both sides trimmed.
void TPDFDocument::SetHTMLFonts() {
  for (int slot = 0; slot < 4; ++slot)
    if (FHTMLFont[slot] == nullptr) FHTMLFont[slot] = NewStdFont(kDefaultHTMLFonts[slot]);
  FHTMLSlotsSet = true;
  if (SelectedPage() == nullptr) return;
  TPDFPainter& painter = FPageTree->Painter();
  painter.SetHTMLNormalFont(FHTMLFont[0]);
  painter.SetHTMLBoldFont(FHTMLFont[1]);
  painter.SetHTMLItalicFont(FHTMLFont[2]);
  painter.SetHTMLBoldItalicFont(FHTMLFont[3]);
  for (const TPDFFont* font : FHTMLFont) FPageTree->UseFont(*font);
  for (const std::string& pair : FHTMLEquivalentTags) {
    const size_t equals = pair.find('=');
    painter.SetHTMLTagEquivalent(TrimA(std::string_view(pair).substr(0, equals)),
                                 TrimA(std::string_view(pair).substr(equals + 1)));
  }
}

// Only EquivalentTag values containing '=' are kept, lowercased. The result is false in every
// case, even when the pair is stored.
bool TPDFDocument::SetHTMLOption(std::string_view OptionName, std::string_view OptionValue) {
  if (OptionName == "EquivalentTag" && OptionValue.find('=') != std::string_view::npos)
    FHTMLEquivalentTags.push_back(LowerCaseA(OptionValue));
  return false;
}

TPDFFont* TPDFDocument::GetHTMLFont(int Index) const {
  return Index >= 1 && Index <= 4 ? FHTMLFont[Index - 1] : nullptr;
}

}  // namespace zenta
