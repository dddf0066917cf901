#include "engine/syntax/ContentPaintedNames.h"

#include "engine/filters/FlateCodec.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFSyntaxTools.h"

namespace zenta {
namespace {

// The size of the pieces compressed content is inflated in.
constexpr std::size_t kContentPiece = std::size_t{1} << 16;
// Longer names or words are cut here; only "Do", "ID" and names of XObjects matter.
constexpr std::size_t kMaxToken = 1024;

bool IsRegular(char C) { return !IsPDFWhiteSpace(C) && !IsPDFDelimiter(C); }

int HexValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// A name as the parser reads it: "#" and two hexadecimal digits stand for one byte.
std::string DecodedName(std::string_view Raw) {
  std::string name;
  for (size_t i = 0; i < Raw.size(); ++i) {
    if (Raw[i] == '#' && i + 2 < Raw.size() && HexValue(Raw[i + 1]) >= 0 && HexValue(Raw[i + 2]) >= 0) {
      name += static_cast<char>(HexValue(Raw[i + 1]) * 16 + HexValue(Raw[i + 2]));
      i += 2;
    } else {
      name += Raw[i];
    }
  }
  return name;
}

// The one filter whose data is read in pieces and whose damage is seen: Flate without a predictor.
enum class TContentFilter { None, PlainFlate, Other };

TContentFilter FilterOf(const TPDFStream& Stream) {
  const TPDFDictionary* dict = Stream.Dictionary();
  if (dict == nullptr) return TContentFilter::None;
  TPDFObject* filter = dict->FindValueByKeyName("Filter", true);
  if (filter == nullptr) return TContentFilter::None;
  if (auto* list = PDFCast<TPDFArray>(filter)) {
    if (list->Count() == 0) return TContentFilter::None;
    if (list->Count() > 1) return TContentFilter::Other;
    filter = list->GetItem(0);
  }
  const auto* name = PDFCast<TPDFName>(filter);
  if (name == nullptr || (name->Name() != "FlateDecode" && name->Name() != "Fl"))
    return TContentFilter::Other;
  TPDFObject* parms = dict->FindValueByKeyName("DecodeParms", true);
  if (parms == nullptr) parms = dict->FindValueByKeyName("DP", true);
  if (auto* list = PDFCast<TPDFArray>(parms); list != nullptr && list->Count() > 0) parms = list->GetItem(0);
  const auto* parmsDict = PDFCast<TPDFDictionary>(parms);
  return parmsDict == nullptr || parmsDict->IntValue("Predictor", 1) < 2 ? TContentFilter::PlainFlate
                                                                         : TContentFilter::Other;
}

}  // namespace

void TContentPaintedNames::Feed(std::string_view Piece) {
  for (const char c : Piece) {
    switch (FState) {
      case TState::Between:
        Between(c);
        break;
      case TState::Comment:
        if (c == '\n' || c == '\r') FState = TState::Between;
        break;
      case TState::Literal:
        if (FEscape) {
          FEscape = false;
        } else if (c == '\\') {
          FEscape = true;
        } else if (c == '(') {
          ++FDepth;
        } else if (c == ')' && --FDepth == 0) {
          FState = TState::Between;
        }
        break;
      case TState::AngleOpen:
        // "<<" opens a dictionary, "<>" is an empty string; else the first byte of a hex string.
        FState = c == '<' || c == '>' ? TState::Between : TState::Hex;
        break;
      case TState::Hex:
        if (c == '>') FState = TState::Between;
        break;
      case TState::Name:
      case TState::Word:
        if (IsRegular(c)) {
          if (FToken.size() < kMaxToken) FToken += c;
        } else {
          EndToken();
          if (FState == TState::InlineImage)
            FImageMatch = IsPDFWhiteSpace(c) ? 1 : 0;  // the byte after "ID" may precede "EI"
          else
            Between(c);
        }
        break;
      case TState::InlineImage:
        // The data ends at "EI" with white space on both sides.
        if (FImageMatch == 3 && IsPDFWhiteSpace(c)) {
          FState = TState::Between;
        } else if (FImageMatch == 1 && c == 'E') {
          FImageMatch = 2;
        } else if (FImageMatch == 2 && c == 'I') {
          FImageMatch = 3;
        } else {
          FImageMatch = IsPDFWhiteSpace(c) ? 1 : 0;
        }
        break;
    }
  }
}

void TContentPaintedNames::Between(char C) {
  FState = TState::Between;
  if (IsPDFWhiteSpace(C)) return;
  // A delimiter starts a token that is not the operator a name was waiting for.
  if (C != '%' && !IsRegular(C)) FHasLastName = false;
  if (C == '%') {
    FState = TState::Comment;
  } else if (C == '(') {
    FState = TState::Literal;
    FDepth = 1;
    FEscape = false;
  } else if (C == '<') {
    FState = TState::AngleOpen;
  } else if (C == '/') {
    FState = TState::Name;
    FToken.clear();
  } else if (IsRegular(C)) {
    FState = TState::Word;
    FToken.assign(1, C);
  }
}

void TContentPaintedNames::EndToken() {
  const bool name = FState == TState::Name;
  FState = TState::Between;
  if (name) {
    FLastName = DecodedName(FToken);
    FHasLastName = true;
    return;
  }
  if (FToken == "Do" && FHasLastName) FNames.insert(FLastName);
  FHasLastName = false;
  if (FToken == "ID") FState = TState::InlineImage;
}

bool TContentPaintedNames::Complete() const { return FState == TState::Between || FState == TState::Comment; }

bool CollectPaintedNames(const TPDFStream& Content, std::unordered_set<std::string>& Names) {
  TContentPaintedNames scan;
  bool whole = true;
  switch (FilterOf(Content)) {
    case TContentFilter::None:
      scan.Feed(Content.Stream());
      break;
    case TContentFilter::PlainFlate:
      whole =
          InflateInChunks(Content.Stream(), kContentPiece, [&](std::string_view Piece) { scan.Feed(Piece); });
      break;
    case TContentFilter::Other:
      return false;
  }
  scan.Feed("\n");  // ends a token at the very end of the text
  Names.insert(scan.Names().begin(), scan.Names().end());
  return whole && scan.Complete();
}

std::optional<std::unordered_set<std::string>> PaintedXObjects(
    std::vector<int32_t> Contents, const TPDFDictionary& XObjects, int32_t ResourcesNumber,
    int32_t XObjectsNumber, const std::function<const TPDFStream*(int32_t Number, bool Data)>& Stream) {
  const auto numberOf = [](const TPDFObject* Value) {
    const auto* reference = PDFCast<TPDFIndRef>(Value);
    return reference != nullptr ? reference->ObjNum : 0;
  };
  std::unordered_set<int32_t> read;
  std::unordered_set<std::string> painted;
  while (!Contents.empty()) {
    const int32_t number = Contents.back();
    Contents.pop_back();
    if (!read.insert(number).second) continue;
    const TPDFStream* content = Stream(number, true);
    if (content == nullptr) continue;  // no content: nothing painted
    std::unordered_set<std::string> names;
    if (!CollectPaintedNames(*content, names)) return std::nullopt;
    for (const std::string& name : names) {
      if (!painted.insert(name).second) continue;
      const int32_t form = numberOf(XObjects.FindValueByKeyName(name, false));
      if (form <= 0 || read.contains(form)) continue;
      const TPDFStream* head = Stream(form, false);
      const TPDFDictionary* formDict = head != nullptr ? head->Dictionary() : nullptr;
      if (formDict == nullptr || formDict->StringValue("Subtype") != "Form") continue;
      TPDFObject* own = formDict->FindValueByKeyName("Resources", false);
      const auto* ownDict = PDFCast<TPDFDictionary>(own);
      const bool sameResources = own == nullptr ||
                                 (ResourcesNumber > 0 && numberOf(own) == ResourcesNumber) ||
                                 (ownDict != nullptr && XObjectsNumber > 0 &&
                                  numberOf(ownDict->FindValueByKeyName("XObject", false)) == XObjectsNumber);
      if (sameResources) Contents.push_back(form);
    }
  }
  return painted;
}

bool FontsMayPaintWith(const TPDFDictionary& Resources,
                       const std::function<TPDFObject*(TPDFObject*)>& Resolve) {
  TPDFObject* fontsValue = Resources.FindValueByKeyName("Font", false);
  if (fontsValue == nullptr) return false;
  const auto* fonts = PDFCast<TPDFDictionary>(Resolve(fontsValue));
  if (fonts == nullptr) return true;
  for (const TPDFEntry& entry : fonts->Entries()) {
    const auto* font = PDFCast<TPDFDictionary>(Resolve(entry.Value));
    if (font == nullptr) return true;
    const auto* subtype = PDFCast<TPDFName>(Resolve(font->FindValueByKeyName("Subtype", false)));
    if (subtype != nullptr && subtype->Name() == "Type3" && font->FindIndexByKeyName("Resources") < 0)
      return true;
  }
  return false;
}

}  // namespace zenta
