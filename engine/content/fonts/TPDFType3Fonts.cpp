// Type 3 fonts drawn from the TrueType outlines of an installed face: one glyph procedure per
// character, filled paths in 1/1000 em, the characters on free one-byte codes.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/base/AnsiCodePage.h"
#include "engine/content/fonts/EngineFontName.h"
#include "engine/content/fonts/TFontServices.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/fonts/TPDFTrueTypeParser.h"
#include "engine/syntax/PDFNumberText.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

// Decimal places of every coordinate written in a glyph path.
constexpr int kDecimals = 2;
// Deepest nesting of composite components that is followed.
constexpr int kMaxComponentDepth = 8;
// Cap on the points taken for one character, shared across all its components.
constexpr size_t kMaxGlyphPoints = 1u << 16;
constexpr size_t kMaxGlyphVisits = 1024;  // glyphs read for one character, its components included
// Composite flag bit for arguments that are an x,y offset; without it they are point numbers, and
// the component is placed with no offset.
constexpr int32_t kArgsAreXYValues = 0x0002;
// Bit 0 of a point's flags: the point lies on the curve.
constexpr uint8_t kOnCurve = 0x01;

struct TPoint {
  double X = 0;
  double Y = 0;
};

// One contour as TrueType stores it: points on and off the curve.
struct TContour {
  // OnCurve runs parallel to Points.
  std::vector<TPoint> Points;
  std::vector<bool> OnCurve;
};

// The contours of a glyph, its components' contours moved into place; bounded in depth, in
// glyphs read (components may name each other many times over) and in points.
void CollectContours(const TPDFTrueTypeParser& Reader, int Glyph, const std::array<double, 6>& Transform,
                     int Depth, std::vector<TContour>& Contours, size_t& Points, size_t& Visits) {
  // Visits is counted before reading, so components that refer back to their own glyph stop after
  // at most 1024 reads, even within the depth limit.
  if (Depth > kMaxComponentDepth || Glyph < 0 || Glyph >= Reader.GlyphCount() || ++Visits > kMaxGlyphVisits)
    return;
  const TPDFTTglyfTable Data = Reader.GetGlyphData(Glyph);
  auto Place = [&Transform](double X, double Y) {
    return TPoint{Transform[0] * X + Transform[2] * Y + Transform[4],
                  Transform[1] * X + Transform[3] * Y + Transform[5]};
  };
  // A positive contour count marks a simple glyph; otherwise its components are followed, and a
  // glyph with neither yields nothing.
  if (Data.numberOfContours > 0) {
    size_t First = 0;
    for (uint16_t End : Data.endPtsOfContours) {
      // Stops at the first end index that goes backwards or past the points or flags; contours
      // before it are kept.
      if (End < First || End >= Data.Points.size() || End >= Data.Flags.size()) break;
      TContour Contour;
      // The point cap can end a contour partway; the points collected so far are still kept.
      for (size_t i = First; i <= End && Points < kMaxGlyphPoints; ++i, ++Points) {
        Contour.Points.push_back(Place(Data.Points[i].X, Data.Points[i].Y));
        Contour.OnCurve.push_back((Data.Flags[i] & kOnCurve) != 0);
      }
      if (!Contour.Points.empty()) Contours.push_back(std::move(Contour));
      // The next contour starts after this end index.
      First = size_t{End} + 1;
    }
    return;
  }
  for (const TPDFTTComposite& Component : Data.Composites) {
    const double Dx = (Component.flags & kArgsAreXYValues) ? Component.argument1 : 0;
    const double Dy = (Component.flags & kArgsAreXYValues) ? Component.argument2 : 0;
    // The component's matrix, then the placement of the glyph it is part of.
    const double A = Component.xscale, B = Component.scale01, C = Component.scale10, D = Component.yscale;
    // Applies the component's matrix first and the parent transform after: at scale 0.5
    // (unitsPerEm 2000), a component offset of (100, 0) places it 50 units to the right.
    const std::array<double, 6> Combined = {Transform[0] * A + Transform[2] * B,
                                            Transform[1] * A + Transform[3] * B,
                                            Transform[0] * C + Transform[2] * D,
                                            Transform[1] * C + Transform[3] * D,
                                            Place(Dx, Dy).X,
                                            Place(Dx, Dy).Y};
    CollectContours(Reader, Component.glyphIndex, Combined, Depth + 1, Contours, Points, Visits);
  }
}

struct TGlyphBox {
  // MinX and MinY never exceed 1000, and MaxX and MaxY never fall below 0: points only at x 1200
  // and 1300 give 1000 to 1300. Coordinates are rounded before comparing.
  double MinX = 1000, MinY = 1000, MaxX = 0, MaxY = 0;
  void Add(const TPoint& P) {
    MinX = std::min(MinX, std::round(P.X));
    MinY = std::min(MinY, std::round(P.Y));
    MaxX = std::max(MaxX, std::round(P.X));
    MaxY = std::max(MaxY, std::round(P.Y));
  }
};

// Each number is followed by a space, so operands concatenate directly.
std::string Num(double Value) { return FormatPDFNumber(Value, kDecimals) + " "; }

// The filled path of the contours: quadratic pieces as cubic curves. Box takes the start points
// and the ends of the pieces.
std::string GlyphPath(const std::vector<TContour>& Contours, TGlyphBox& Box) {
  std::string Path;
  for (const TContour& Contour : Contours) {
    const size_t Count = Contour.Points.size();
    auto Mid = [](const TPoint& A, const TPoint& B) { return TPoint{(A.X + B.X) / 2, (A.Y + B.Y) / 2}; };
    // Start on the curve: the first point on it, else between the first two off it.
    size_t StartIndex = 0;
    while (StartIndex < Count && !Contour.OnCurve[StartIndex]) ++StartIndex;
    // With no on-curve point, the implied point between the first two off-curve ones starts the
    // path; a lone point starts at itself.
    const TPoint Start = StartIndex < Count ? Contour.Points[StartIndex]
                                            : Mid(Contour.Points[0], Contour.Points[Count > 1 ? 1 : 0]);
    const size_t From = StartIndex < Count ? StartIndex : 0;
    Path += Num(Start.X) + Num(Start.Y) + "m\n";
    Box.Add(Start);
    TPoint Current = Start;
    bool HaveControl = false;
    TPoint Control;
    auto Quad = [&](const TPoint& Q, const TPoint& End) {
      // Quadratic to cubic: each control lies two thirds of the way from an end towards Q. From
      // (0,0) with Q (30,60) to (60,0), this gives (20,40) and (40,40).
      const TPoint C1{Current.X + 2.0 / 3 * (Q.X - Current.X), Current.Y + 2.0 / 3 * (Q.Y - Current.Y)};
      const TPoint C2{End.X + 2.0 / 3 * (Q.X - End.X), End.Y + 2.0 / 3 * (Q.Y - End.Y)};
      Path += Num(C1.X) + Num(C1.Y) + Num(C2.X) + Num(C2.Y) + Num(End.X) + Num(End.Y) + "c\n";
      Box.Add(End);
      Current = End;
    };
    // Walks once around the contour from the point after the start; the final step returns to
    // Start when the start is a real point.
    for (size_t Step = 1; Step <= Count; ++Step) {
      const size_t i = (From + Step) % Count;
      const TPoint& P = Step == Count && StartIndex < Count ? Start : Contour.Points[i];
      const bool On = Step == Count && StartIndex < Count ? true : Contour.OnCurve[i];
      if (On) {
        if (HaveControl) {
          Quad(Control, P);
        } else if (Step < Count) {
          Path += Num(P.X) + Num(P.Y) + "l\n";
          Box.Add(P);
          Current = P;
        }
        HaveControl = false;
      } else {
        // Two off-curve points in a row imply an on-curve point at their midpoint.
        if (HaveControl) Quad(Control, Mid(Control, P));
        Control = P;
        HaveControl = true;
      }
    }
    // Closes a trailing curve back to the start.
    if (HaveControl) Quad(Control, Start);
    Path += "h\n";
  }
  // One fill with the nonzero winding rule covers all contours.
  return Path + "f\n";
}

std::string Hex(uint32_t Value, int Digits) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string Text(static_cast<size_t>(Digits), '0');
  for (int i = Digits - 1; i >= 0; --i, Value >>= 4) Text[static_cast<size_t>(i)] = kDigits[Value & 15];
  return Text;
}

// Whole-number text through FormatPDFNumber with no decimals.
std::string Integer(int64_t Value) { return FormatPDFNumber(static_cast<double>(Value), 0); }

}  // namespace

// The name carries the character as four hex digits after an 8-character prefix: 0x41 gives
// ZentaPDF0041. The ToUnicode map recovers the character by stripping that prefix.
std::string Type3GlyphName(char16_t Character) { return "ZentaPDF" + Hex(Character, 4); }

bool TPDFFont::NewSubsettedFont(const std::string& FontName, int /*CharSet*/, std::u16string_view SubsetChars,
                                bool Scaled) {
  // The code set argument is ignored; faces come from the shared font services.
  return NewSubsettedFont(FontName, SubsetChars, Scaled, TFontServices::Instance());
}

bool TPDFFont::NewSubsettedFont(const std::string& FontName, std::u16string_view SubsetChars, bool Scaled,
                                IFontServices& Services) {
  FFontName = FontName;
  // The code page part is removed before the face, bold and italic are parsed out of the name.
  const TEngineFontName Name = ParseEngineFontName(WithoutCodePagePart(FontName));
  const std::shared_ptr<const TFontFace> Face = Services.Realize({Name.Face, Name.Bold, Name.Italic});
  if (Face == nullptr || !Face->HasTrueTypeOutlines()) return false;
  std::ifstream File(Face->FilePath(), std::ios::binary);
  std::string FileBytes((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  TPDFTrueTypeParser Outlines;
  // Fails for a face that cannot be loaded or whose unitsPerEm would not divide, before any PDF
  // object is created.
  if (!Outlines.LoadFace(std::move(FileBytes), Face->FaceIndex()) || !Outlines.UnitsPerEmUsable())
    return false;
  // Converts font units to 1/1000 em: unitsPerEm 2048 gives 0.48828125.
  const double Scale = 1000.0 / Outlines.GetHeadTable().unitsPerEm;

  std::array<std::string, 256> SlotNames;
  std::array<int, 256> SlotWidths{};
  TPDFDictionary* CharProcs = FStructure.NewDictionary();
  FEncodingCMap = std::make_unique<TOrlithPDFLibraryCMap>();
  FEncodingCMap->AddCodespaceRange(0, 255, 1);
  TGlyphBox FontBox;
  for (char16_t Character : SubsetChars) {
    const std::string GlyphName = Type3GlyphName(Character);
    // A character already placed is skipped, since names match characters one to one.
    if (std::find(SlotNames.begin(), SlotNames.end(), GlyphName) != SlotNames.end()) continue;
    // Its own code when the code page has one, else the highest free slot; none free: dropped.
    int Slot = 255;
    // A character up to 255 takes its byte from AnsiFromWide as the preferred slot; higher
    // characters try 255.
    if (Character <= 255) Slot = static_cast<uint8_t>(AnsiFromWide(std::u16string(1, Character))[0]);
    if (!SlotNames[static_cast<size_t>(Slot)].empty()) {
      // A taken slot falls back to the highest free one; with all 256 slots taken, the character
      // is dropped.
      Slot = 255;
      while (Slot >= 0 && !SlotNames[static_cast<size_t>(Slot)].empty()) --Slot;
      if (Slot < 0) continue;
    }
    std::vector<TContour> Contours;
    size_t Points = 0, Visits = 0;
    // The glyph index comes from the face, not the parser; the transform only scales, keeping the
    // y axis pointing up as in glyph space.
    CollectContours(Outlines, Face->GlyphOfCharacter(Character), {Scale, 0, 0, Scale, 0, 0}, 0, Contours,
                    Points, Visits);
    TGlyphBox Box;
    const std::string Path = Contours.empty() ? std::string() : GlyphPath(Contours, Box);
    // A glyph without contours, such as a space, gets a zero box.
    if (Contours.empty()) Box = {0, 0, 0, 0};
    const int Advance = Face->CharWidth(Character);
    // The font box grows by each glyph's corners, zero boxes included.
    FontBox.Add({Box.MinX, Box.MinY});
    FontBox.Add({Box.MaxX, Box.MaxY});
    // d1 gives the advance and the glyph box, so the procedure draws the shape only, without
    // setting colour.
    TPDFStream* Procedure = FStructure.NewStream(
        Integer(Advance) + " 0 " + Integer(std::lround(Box.MinX)) + " " + Integer(std::lround(Box.MinY)) +
            " " + Integer(std::lround(Box.MaxX)) + " " + Integer(std::lround(Box.MaxY)) + " d1\n" + Path,
        true);
    CharProcs->Add(GlyphName, RegisterObject(Procedure));
    SlotNames[static_cast<size_t>(Slot)] = GlyphName;
    SlotWidths[static_cast<size_t>(Slot)] = Advance;
    FEncodingCMap->AddMapping(2, Character, {static_cast<uint8_t>(Slot)});
  }

  // Lowest and highest used slots; with none used, both become 255 and Widths holds a single zero.
  int First = 0;
  while (First < 256 && SlotNames[static_cast<size_t>(First)].empty()) ++First;
  int Last = 255;
  while (Last > First && SlotNames[static_cast<size_t>(Last)].empty()) --Last;
  FirstChar = std::min(First, 255);
  LastChar = std::max(Last, FirstChar);
  Widths.assign(SlotWidths.begin() + FirstChar, SlotWidths.begin() + LastChar + 1);

  std::string Entries;
  int EntryCount = 0;
  std::string Blocks;
  auto FlushBlock = [&] {
    if (EntryCount == 0) return;
    Blocks += Integer(EntryCount) + " beginbfchar\n" + Entries + "endbfchar\n";
    Entries.clear();
    EntryCount = 0;
  };
  TPDFArray* Differences = FStructure.NewArray();
  for (int Slot = FirstChar; Slot <= LastChar; ++Slot) {
    const std::string& GlyphName = SlotNames[static_cast<size_t>(Slot)];
    if (GlyphName.empty()) continue;
    // A new run in Differences starts with its code wherever the slot before is empty: used slots
    // 65, 66 and 70 give 65, two names, then 70 and one name.
    if (Slot == FirstChar || SlotNames[static_cast<size_t>(Slot - 1)].empty())
      Differences->Add(FStructure.NewNumeric(Slot));
    Differences->Add(FStructure.NewName(GlyphName));
    // Stripping the 8-character prefix leaves the character's four hex digits as the target.
    Entries += "<" + Hex(static_cast<uint32_t>(Slot), 2) + "> <" + GlyphName.substr(8) + ">\n";
    // Blocks here hold at most 50 entries.
    if (++EntryCount == 50) FlushBlock();
  }
  FlushBlock();
  std::string ToUnicodeText = "%!PS-Adobe-3.0 Resource-CMap\r";
  for (std::string_view Line :
       {"/CIDInit /ProcSet findresource begin", "12 dict begin", "", "begincmap",
        "/CIDSystemInfo 3 dict dup begin", "/Registry (Adobe) def", "/Ordering () def", "/Supplement 0 def",
        "end def", "", "/CMapName /Adobe--000 def", "/CMapType 2 def", "", "WMode 0 def", "",
        "1 begincodespacerange", "<00> <FF>", "endcodespacerange"}) {
    ToUnicodeText.append(Line).append("\n");
  }
  ToUnicodeText += Blocks + "\nendcmap\nCMapName currentdict /CMap\ndefineresource pop\nend\nend";

  const TPDFTTFontMetrics& Metrics = Face->Metrics();
  FAscent = Metrics.Ascent;
  // PDF descents are negative; a positive face descent of 200 becomes -200.
  FDescent = Metrics.Descent > 0 ? -Metrics.Descent : Metrics.Descent;
  // FBound is left, top, right, bottom; FontBBox below reorders it.
  FBound = {static_cast<int>(FontBox.MinX), static_cast<int>(FontBox.MaxY), static_cast<int>(FontBox.MaxX),
            static_cast<int>(FontBox.MinY)};
  FFontType = TPDFFontType::ftSubset;

  TPDFDictionary* Encoding = FStructure.NewDictionary();
  Encoding->Add("Type", FStructure.NewName("Encoding"));
  Encoding->Add("Differences", Differences);
  FFontDict = FStructure.NewDictionary();
  FFontDict->Add("Type", FStructure.NewName("Font"));
  FFontDict->Add("Subtype", FStructure.NewName("Type3"));
  FFontDict->Add("FontBBox", FStructure.NewIntArray({FBound.Left, FBound.Bottom, FBound.Right, FBound.Top}));
  // Scaled fonts map the 1/1000-em glyph space to text space with 0.001; other fonts use the
  // identity matrix.
  FFontDict->Add("FontMatrix", Scaled ? FStructure.NewDoubleArray({0.001, 0, 0, 0.001, 0, 0})
                                      : FStructure.NewIntArray({1, 0, 0, 1, 0, 0}));
  FFontDict->Add("Encoding", Encoding);
  FFontDict->Add("CharProcs", CharProcs);
  FFontDict->Add("FirstChar", FStructure.NewNumeric(FirstChar));
  FFontDict->Add("LastChar", FStructure.NewNumeric(LastChar));
  FFontDict->Add("Widths", FStructure.NewIntArray(std::vector<int32_t>(Widths.begin(), Widths.end())));
  TPDFStream* ToUnicode = FStructure.NewStream(std::move(ToUnicodeText), true);
  ToUnicode->Dictionary()->Add("Type", FStructure.NewName("CMap"));
  ToUnicode->Dictionary()->Add("CMapName", FStructure.NewName("Adobe--000"));
  ToUnicode->Dictionary()->Add("CIDSystemInfo",
                               FStructure.Decode("<< /Registry (Adobe) /Ordering () /Supplement 0 >>"));
  ToUnicode->Dictionary()->Add("WMode", FStructure.NewNumeric(0));
  FFontDict->Add("ToUnicode", RegisterObject(ToUnicode));
  FIndRef = RegisterObject(FFontDict);
  return true;
}

}  // namespace zenta
