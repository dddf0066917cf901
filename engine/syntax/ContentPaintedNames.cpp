/*
 * Finds the XObjects that content streams paint, reading each stream in pieces.
 * TContentPaintedNames keeps the name of each "/name Do" pair. PaintedXObjects runs it over a
 * page's streams and, through a stack, over the forms they paint that share the page's resources.
 * ResourcesKeepingPainted copies the resources without the other names, and FontsMayPaintWith
 * tells when fonts could paint from those resources as well.
 */
#include "engine/syntax/ContentPaintedNames.h"

#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {
namespace {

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
    // A "#" becomes a byte only when two hexadecimal digits follow it; otherwise it is kept, so
    // "A#20B" gives "A B" while "A#2" stays as written.
    if (Raw[i] == '#' && i + 2 < Raw.size() && HexValue(Raw[i + 1]) >= 0 && HexValue(Raw[i + 2]) >= 0) {
      name += static_cast<char>(HexValue(Raw[i + 1]) * 16 + HexValue(Raw[i + 2]));
      i += 2;
    } else {
      name += Raw[i];
    }
  }
  return name;
}

}  // namespace

void TContentPaintedNames::Feed(std::string_view Piece) {
  std::size_t at = 0;
  while (const auto token = FTokens.Next(Piece, at)) {
    switch (token->Kind) {
      case TContentTokenizer::TKind::Name:
        // The name is copied, since the token's text is only valid until the next call.
        FLastName = DecodedName(token->Text);
        FHasLastName = true;
        break;
      // Only a name directly before "Do" counts: in "/Im1 5 Do" the number clears the waiting name
      // first.
      case TContentTokenizer::TKind::Word:
        if (token->Text == "Do" && FHasLastName) FNames.insert(FLastName);
        FHasLastName = false;
        break;
      case TContentTokenizer::TKind::Other:
        // A string, array or dictionary is not the operator a name was waiting for.
        FHasLastName = false;
        break;
    }
  }
}

bool CollectPaintedNames(const TPDFStream& Content, std::unordered_set<std::string>& Names) {
  TContentPaintedNames scan;
  const bool whole = Content.DecodeInPieces(kContentPiece, [&](std::string_view Piece) { scan.Feed(Piece); });
  scan.Feed("\n");  // ends a token at the very end of the text
  Names.insert(scan.Names().begin(), scan.Names().end());
  return whole && scan.Complete();
}

int32_t ReferenceNumber(const TPDFObject* Value) {
  const auto* reference = PDFCast<TPDFIndRef>(Value);
  return reference != nullptr ? reference->ObjNum : 0;
}

void AddContentNumbers(const TPDFObject* Contents, std::vector<int32_t>& Numbers) {
  if (const int32_t number = ReferenceNumber(Contents); number > 0) Numbers.push_back(number);
  if (const auto* list = PDFCast<TPDFArray>(Contents))
    for (TPDFObject* item : list->Items())
      if (const int32_t number = ReferenceNumber(item); number > 0) Numbers.push_back(number);
}

std::optional<std::unordered_set<std::string>> PaintedXObjects(
    std::vector<int32_t> Contents, const TPDFDictionary& XObjects, int32_t ResourcesNumber,
    int32_t XObjectsNumber, const std::function<const TPDFStream*(int32_t Number, bool Data)>& Stream) {
  // read keeps every stream already decoded, so a stream listed twice or a form that paints itself
  // is read only once; painted keeps every name already handled, so each name is looked up only
  // once.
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
      const int32_t form = ReferenceNumber(XObjects.FindValueByKeyName(name, false));
      // A name that is not a reference, or that names a stream already read, is not followed.
      if (form <= 0 || read.contains(form)) continue;
      const TPDFStream* head = Stream(form, false);
      const TPDFDictionary* formDict = head != nullptr ? head->Dictionary() : nullptr;
      // Only the dictionary is fetched here, so an image's data is never decoded.
      if (formDict == nullptr || formDict->StringValue("Subtype") != "Form") continue;
      TPDFObject* own = formDict->FindValueByKeyName("Resources", false);
      const auto* ownDict = PDFCast<TPDFDictionary>(own);
      // Say /Resources is object 12 and its /XObject is object 15. A form with no /Resources, with
      // /Resources 12 0 R, or with direct resources whose /XObject is 15 0 R is pushed. A form
      // with its own XObject dictionary paints names from elsewhere and is not.
      const bool sameResources =
          own == nullptr || (ResourcesNumber > 0 && ReferenceNumber(own) == ResourcesNumber) ||
          (ownDict != nullptr && XObjectsNumber > 0 &&
           ReferenceNumber(ownDict->FindValueByKeyName("XObject", false)) == XObjectsNumber);
      if (sameResources) Contents.push_back(form);
    }
  }
  return painted;
}

TPDFDictionary* ResourcesKeepingPainted(const TPDFDictionary& Resources, const TPDFDictionary& XObjects,
                                        const std::unordered_set<std::string>& Painted,
                                        TPDFStructure& Arena) {
  std::vector<std::string> unused;
  for (const TPDFEntry& entry : XObjects.Entries())
    if (entry.Key != nullptr && !Painted.contains(entry.Key->Name())) unused.push_back(entry.Key->Name());
  // When every key is painted, nil is returned and the caller keeps the resources unchanged.
  if (unused.empty()) return nullptr;
  // Both dictionaries are made anew in Arena from their Output() text, so the deletions below
  // leave the originals as they were.
  auto* copy = PDFCast<TPDFDictionary>(Arena.Decode(Resources.Output()));
  auto* kept = PDFCast<TPDFDictionary>(Arena.Decode(XObjects.Output()));
  if (copy == nullptr || kept == nullptr) return nullptr;
  for (const std::string& name : unused) kept->DeleteEntryByKeyName(name);
  copy->Add("XObject", kept);
  return copy;
}

bool FontsMayPaintWith(const TPDFDictionary& Resources,
                       const std::function<TPDFObject*(TPDFObject*)>& Resolve) {
  TPDFObject* fontsValue = Resources.FindValueByKeyName("Font", false);
  if (fontsValue == nullptr) return false;
  const auto* fonts = PDFCast<TPDFDictionary>(Resolve(fontsValue));
  // A value that does not resolve to a dictionary cannot be checked, so it counts as one that may
  // paint.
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
