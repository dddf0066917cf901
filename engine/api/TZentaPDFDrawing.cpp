// Pages, fonts, text and pictures of the selected document.
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/api/TZentaPDF.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/images/TPDFImage.h"
#include "engine/content/painter/TPDFPainter.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"

namespace zenta {
namespace {

// Standard font number added when text needs a font and none is selected.
constexpr int32_t kHelvetica = 4;
// Every font selection sets this size; SelectPage then puts back the size that was in use before.
constexpr double kSelectedFontSize = 12;
constexpr int32_t kCompressImages = 1;

// Distinct characters in the order they first appear; a pair of surrogates is one character.
std::u16string DistinctCharacters(std::u16string_view Text) {
  std::u16string result;
  std::unordered_set<char32_t> seen;
  for (size_t i = 0; i < Text.size();) {
    const bool pair = i + 1 < Text.size() && Text[i] >= 0xD800 && Text[i] <= 0xDBFF &&
                      Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF;
    const size_t length = pair ? 2 : 1;
    // A surrogate pair is keyed by both units packed into one 32-bit value, above any single unit,
    // so it collides with nothing else. A lone surrogate counts as one character. Example: "abab"
    // gives "ab".
    const char32_t key = pair ? (static_cast<char32_t>(Text[i]) << 16 | Text[i + 1]) : Text[i];
    if (seen.insert(key).second) result.append(Text.substr(i, length));
    i += length;
  }
  return result;
}

}  // namespace

TPDFPageTree& TZentaPDF::Tree() const { return SelDoc().PageTree(); }

// Fills Box with left, bottom, right, top. It starts from 0, 0, page width, page height, which
// PageBox may replace with the page's media box. Edges are put in order, then narrowed to the crop
// box's overlap with the media box when the page has a crop box and the overlap is not empty.
void TZentaPDF::VisibleBox(double Box[4]) const {
  TPDFPageTree& tree = Tree();
  const auto normalized = [](double Edges[4]) {
    const double left = std::min(Edges[0], Edges[2]), right = std::max(Edges[0], Edges[2]);
    const double bottom = std::min(Edges[1], Edges[3]), top = std::max(Edges[1], Edges[3]);
    Edges[0] = left;
    Edges[1] = bottom;
    Edges[2] = right;
    Edges[3] = top;
  };
  double media[4] = {0, 0, tree.PageWidth(), tree.PageHeight()};
  tree.PageBox(tree.Page(), "MediaBox", media);
  normalized(media);
  std::copy(media, media + 4, Box);
  // Readers show the crop box clipped to the media box; an inherited one may be larger.
  double crop[4];
  if (!tree.PageBox(tree.Page(), "CropBox", crop)) return;
  normalized(crop);
  const double clipped[4] = {std::max(crop[0], media[0]), std::max(crop[1], media[1]),
                             std::min(crop[2], media[2]), std::min(crop[3], media[3])};
  // Example: media 0 0 612 792 with crop -10 100 700 500 gives 0 100 612 500. A crop box wholly
  // outside the media box leaves the media box.
  if (clipped[0] < clipped[2] && clipped[1] < clipped[3]) std::copy(clipped, clipped + 4, Box);
}

// Measures X in points from the visible box's left edge, or back from its right edge for Origin 2
// or 3. Example: box 0..612, X of 72 points, Origin 2 gives 540.
double TZentaPDF::ToPageX(double X) const {
  double box[4];
  VisibleBox(box);
  const bool fromRight = FSelDoc->Origin == 2 || FSelDoc->Origin == 3;
  return fromRight ? box[2] - ToPoints(X) : box[0] + ToPoints(X);
}

// Origin 1 and 2 measure Y down from the top edge; any other value measures up from the bottom.
double TZentaPDF::ToPageY(double Y) const {
  double box[4];
  VisibleBox(box);
  const bool fromTop = FSelDoc->Origin == 1 || FSelDoc->Origin == 2;
  return fromTop ? box[3] - ToPoints(Y) : box[1] + ToPoints(Y);
}

int32_t TZentaPDF::PageCount() { return Tree().PageCount(); }

int32_t TZentaPDF::SelectPage(int32_t PageNumber) {
  TPDFPageTree& tree = Tree();
  // The size is read before the page changes: the painter starts each page afresh.
  const double size = GetTextSize();
  tree.SetPage(PageNumber);
  if (FSelFont != nullptr) {
    SelectFont(SelectedFont());
    if (size > 0) SetTextSize(size);
  }
  // Returns 1 only when the tree really moved to the requested page.
  return tree.Page() == PageNumber ? 1 : 0;
}

int32_t TZentaPDF::FirstListedPage(int32_t PageNumber) { return Tree().FirstListing(PageNumber); }

// Deletes up to PageCount pages from StartPage, clamped to the end. Example: with 10 pages, start
// 8 and count 5 delete 3, and start 1 with count 10 deletes 9. Returns the new page count, or 0 on
// bad input or an unexpected result.
int32_t TZentaPDF::DeletePages(int32_t StartPage, int32_t PageCount) {
  const int32_t before = Tree().PageCount();
  if (PageCount <= 0 || StartPage < 1 || StartPage > before) return 0;
  int32_t count = std::min(PageCount, before - StartPage + 1);
  // The document keeps its last page.
  if (StartPage == 1 && count == before) --count;
  if (count == 0) return 0;
  SelDoc().DeletePages(StartPage, count);
  const int32_t after = Tree().PageCount();
  SelectPage(1);
  // A deletion that left the catalog short of the pages kept would save a file without them.
  if (!SelDoc().CatalogReachesPages()) {
    FLastErrorCode = zecInternalError;
    return 0;
  }
  return after == before - count ? after : 0;
}

// Each new font gets a handle and becomes the selected one. A null font from the document gives 0.
int32_t TZentaPDF::AdoptFont(TPDFFont* Font) {
  if (Font == nullptr) return 0;
  const int32_t handle = MakeHandle(Font);
  SelectFont(handle);
  return handle;
}

int32_t TZentaPDF::AddStandardFont(int32_t StandardFontID) {
  if (StandardFontID < 0 || StandardFontID > 13) return 0;
  return AdoptFont(SelDoc().NewStdFont(static_cast<TPDFStdFont>(StandardFontID)));
}

int32_t TZentaPDF::AddTrueTypeFont(const WideString& FontName, int32_t Embed) {
  // Embed 1 and 2 both set the first flag, only 2 sets the second, and other values set neither.
  // Kerning data is asked for unless FKernSupport is ksNoLoad.
  return AdoptFont(SelDoc().NewTrueTypeFont(Utf8FromWide(FontName), Embed == 1 || Embed == 2, Embed == 2,
                                            FKernSupport != ksNoLoad));
}

int32_t TZentaPDF::AddTrueTypeSubsettedFont(const WideString& FontName, const WideString& SubsetChars,
                                            int32_t Options) {
  return AdoptFont(
      SelDoc().NewSubsettedTrueTypeFont(Utf8FromWide(FontName), DistinctCharacters(SubsetChars), Options));
}

int32_t TZentaPDF::AddType1Font(const WideString& FileName) {
  return AdoptFont(SelDoc().NewType1Font(FileName));
}

int32_t TZentaPDF::SelectFont(int32_t FontID) {
  TPDFFont* font = FIntCasts.Resolve<TPDFFont>(FontID);
  // The handle must name a font of the selected document; a font of another document is refused.
  if (font == nullptr || !SelDoc().IsFont(font)) return 0;
  FSelFont = font;
  Tree().UseFont(*font);
  Tree().Painter().SelectFont(font, kSelectedFontSize);
  return 1;
}

void TZentaPDF::EnsureFont() {
  // AddStandardFont can still fail, so callers test FSelFont again afterwards.
  if (FSelFont == nullptr || SelDoc().GetFontCount() == 0) AddStandardFont(kHelvetica);
}

int32_t TZentaPDF::SetTextSize(double TextSize) {
  EnsureFont();
  if (FSelFont == nullptr) return 0;
  Tree().Painter().SelectFont(FSelFont, TextSize);
  return 1;
}

double TZentaPDF::GetTextSize() { return Tree().Painter().TextSize(); }

int32_t TZentaPDF::SetTextColor(double Red, double Green, double Blue) {
  Tree().Painter().SetTextColor(Red, Green, Blue);
  return 1;
}

int32_t TZentaPDF::SetTextUnderline(int32_t Underline) {
  // Values 1 to 4 map straight to styles; any other turns underline off.
  Tree().Painter().TextUnderline = Underline >= 1 && Underline <= 4
                                       ? static_cast<TPDFUnderlineStyle>(Underline)
                                       : TPDFUnderlineStyle::usNone;
  return 1;
}

int32_t TZentaPDF::SetTransparency(int32_t Transparency) {
  if (Transparency < 0 || Transparency > 100) return 0;
  // The document names the state on the selected page and selects it there.
  SelDoc().AddTransparency(100 - Transparency);
  return 1;
}

int32_t TZentaPDF::DrawRotatedText(double XPos, double YPos, double Angle, const WideString& Text) {
  // The negated range test also rejects a NaN angle.
  if (Text.empty() || !(Angle >= 0 && Angle <= 360)) return 0;
  EnsureFont();
  if (FSelFont == nullptr) return 0;
  // A character the font cannot draw would be lost from the page: nothing is drawn instead.
  if (FSelFont->FixWideText(Text) != Text) return 0;
  const double x = ToPageX(XPos);
  const double y = ToPageY(YPos);
  // Coordinates that come out non-finite, from the input or the box, draw nothing.
  if (!std::isfinite(x) || !std::isfinite(y)) return 0;
  Tree().Painter().DrawRotatedWideText(x, y, Angle, Text);
  return 1;
}

int32_t TZentaPDF::AddImageFromStream(TStream& InStream, int32_t Options) {
  // Pixel data the engine writes itself (BMP, PNG without its own deflate) is Flate-compressed.
  std::string refusal;
  TPDFImage* image = SelDoc().NewImageFromStream(InStream, Options, kCompressImages, &refusal);
  if (image == nullptr) {
    // The code is cleared and only the document's reason text is kept.
    FLastErrorCode = zecNone;
    FLastErrorCode.SetReason(std::move(refusal));
    return 0;
  }
  // A 16-bit image raises the file's minimum version to 1.5.
  if (image->FContains16Bit) SelDoc().SetMinimumVersion("1.5");
  FSelImage = image;
  return MakeHandle(image);
}

int32_t TZentaPDF::SelectImage(int32_t ImageID) {
  TPDFImage* image = FIntCasts.Resolve<TPDFImage>(ImageID);
  if (image == nullptr || !SelDoc().IsImage(image)) return 0;
  FSelImage = image;
  return 1;
}

// Like ImageHeight, it clears the last error and gives 0 when no image is selected.
int32_t TZentaPDF::ImageWidth() {
  FLastErrorCode = zecNone;
  return FSelImage != nullptr ? FSelImage->FWidth : 0;
}

int32_t TZentaPDF::ImageHeight() {
  FLastErrorCode = zecNone;
  return FSelImage != nullptr ? FSelImage->FHeight : 0;
}

int32_t TZentaPDF::DrawImage(double Left, double Top, double Width, double Height) {
  if (FSelImage == nullptr) return 0;
  // The image is registered with the current page before the painter draws it.
  Tree().UseImage(*FSelImage);
  Tree().Painter().DrawImage(*FSelImage, ToPageX(Left), ToPageY(Top), ToPoints(Width), ToPoints(Height));
  return 1;
}

}  // namespace zenta
