// Operations of the page-level view outside the split and the join: page sizes, information,
// hiding and adding pages, and streams whose data lies in files.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/TPDFScratchArena.h"
#include "engine/xref/PageTreeWalk.h"

namespace zenta {
namespace {

// Size given to every page that NewPages makes, in default user-space units.
constexpr double kNewPageWidth = 612;
constexpr double kNewPageHeight = 792;
// An external file larger than this is not taken into the file.
constexpr int64_t kMaxEmbeddedFileSize = int64_t{1} << 30;
// /Parent chains end after this many nodes, and at a node met again.
constexpr int kMaxParentChain = 1024;

// A null or non-numeric value counts as 0, so a box with one bad corner still gives a size.
double NumberOf(TPDFObject* Value) {
  const auto* number = PDFCast<TPDFNumeric>(Value);
  return number != nullptr ? number->AsDouble() : 0;
}

// Path lies inside Root (both made absolute, links followed as far as they exist).
bool InsideFolder(const std::filesystem::path& Path, const std::filesystem::path& Root) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::weakly_canonical(Path, error);
  if (error) return false;
  const std::filesystem::path root = std::filesystem::weakly_canonical(Root, error);
  if (error) return false;
  const auto relative = path.lexically_relative(root);
  // Root /a with file /a/b/c gives b/c, which is inside. /a/../x gives ../x and /a itself gives
  // ".", both outside. An empty result, as for paths on different roots, also counts as outside.
  return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

}  // namespace

std::vector<TDizazPDFDocument::TPDFPageInfo> TDizazPDFDocument::GetPageInfo() {
  // One entry per counted page, sized from PageCount with a negative count taken as 0. Pages the
  // walk finds beyond that are dropped, and entries it never reaches keep their defaults.
  std::vector<TPDFPageInfo> list(static_cast<size_t>(std::max(PageCount(), 0)));
  size_t index = 0;
  int32_t pages = 0;
  WalkPages(
      false,
      [&](TPDFDictionary& Page, const std::vector<TPDFDictionary*>& Ancestors) {
        if (index >= list.size()) return;
        const auto inherited = [&](std::string_view Key) -> TPDFObject* {
          return ResolveTreeValue(FindInherited(Page, Ancestors, Key, [this](TPDFObject* Value) {
                                    return ResolveTreeValue(Value);
                                  }).Value);
        };
        TPDFPageInfo& info = list[index++];
        // Width and height are set only from a four-entry box; otherwise they keep TPDFPageInfo's
        // defaults. Each corner is resolved, and a non-number counts as 0.
        if (auto* box = PDFCast<TPDFArray>(inherited("MediaBox")); box != nullptr && box->Count() == 4) {
          double corners[4];
          for (int i = 0; i < 4; ++i) corners[i] = NumberOf(ResolveTreeValue(box->GetItem(i)));
          info.Width = std::fabs(corners[2] - corners[0]);
          info.Height = std::fabs(corners[3] - corners[1]);
        }
        // /Rotate is inherited like the box and is taken only when it resolves to a number.
        if (auto* rotate = PDFCast<TPDFNumeric>(inherited("Rotate"))) info.Rotate = rotate->AsDouble();
      },
      pages);
  return list;
}

WideString TDizazPDFDocument::GetInformation(std::string_view Key) {
  if (FInfoDict == nullptr) return {};
  // A reference is followed to its value. A string is read as text, a stream by its decoded data,
  // and anything else gives an empty string.
  TPDFObject* value = Resolve(FInfoDict->FindValueByKeyName(Key, false));
  if (const auto* text = PDFCast<TPDFString>(value)) return text->AsTextString();
  if (const auto* stream = PDFCast<TPDFStream>(value)) return stream->GetDecodedTextStream();
  return {};
}

bool TDizazPDFDocument::SetInformation(std::string_view Key, const WideString& NewValue) {
  if (FInfoDict == nullptr) return false;
  // A protected file's writer encrypts every string for the number it writes it under.
  FInfoDict->Add(Key, ReaderStructure().NewTextString(NewValue));
  // The info dictionary is marked changed so that the new entry is written out.
  MarkChanged(FInfoDict);
  return true;
}

bool TDizazPDFDocument::HidePage(const TPDFIndRef& PageRef) {
  // The page is only unlisted from its direct parent's /Kids. The page object itself is left as it
  // is.
  auto* page = PDFCast<TPDFDictionary>(GetObject(PageRef.ObjNum, nullptr));
  if (page == nullptr) return false;
  auto* parentRef = PDFCast<TPDFIndRef>(page->FindValueByKeyName("Parent", false));
  auto* parent = parentRef != nullptr ? PDFCast<TPDFDictionary>(FindObject(parentRef)) : nullptr;
  if (parent == nullptr) return false;
  TPDFObject* kidsValue = parent->FindValueByKeyName("Kids", false);
  auto* kids = PDFCast<TPDFArray>(Resolve(kidsValue));
  if (kids == nullptr) return false;
  // The loop stops at the first kid that refers to the page's object number.
  int listed = -1;
  for (int i = 0; i < kids->Count() && listed < 0; ++i) {
    const auto* kid = PDFCast<TPDFIndRef>(kids->GetItem(i));
    if (kid != nullptr && kid->ObjNum == PageRef.ObjNum) listed = i;
  }
  if (listed < 0) return false;
  kids->Delete(listed);
  // When /Kids is an indirect reference, the array is its own object and is marked changed.
  // Otherwise the edit lives inside the parent dictionary, which is marked instead.
  MarkChanged(PDFCast<TPDFIndRef>(kidsValue) != nullptr ? static_cast<TPDFObject*>(kids) : parent);
  std::unordered_set<const TPDFDictionary*> seen;
  TPDFDictionary* node = parent;
  // Each node from the parent upward loses one from its /Count. The walk stops at a missing
  // parent, after kMaxParentChain nodes, or when seen.insert meets a node already visited, so a
  // /Parent loop ends.
  for (int depth = 0; node != nullptr && depth < kMaxParentChain && seen.insert(node).second; ++depth) {
    if (auto* count = PDFCast<TPDFNumeric>(node->FindValueByKeyName("Count", false))) {
      count->SetTo(count->AsDouble() - 1);
      MarkChanged(node);
    }
    auto* up = PDFCast<TPDFIndRef>(node->FindValueByKeyName("Parent", false));
    node = up != nullptr ? PDFCast<TPDFDictionary>(FindObject(up)) : nullptr;
  }
  TreeChanged();
  return true;
}

bool TDizazPDFDocument::NewPages(int32_t Count) {
  // Every new page gets /Type Page, a /Parent pointing at the root pages node, a fixed MediaBox
  // and empty /Resources. Each is appended to PageKids as a local object.
  if (Count < 1 || FPagesDict == nullptr || FPagesRef == nullptr) return false;
  const int32_t before = PageCount();
  TPDFArray* kids = PageKids();
  if (kids == nullptr) return false;
  TPDFStructure& structure = ReaderStructure();
  for (int32_t i = 0; i < Count; ++i) {
    TPDFDictionary* page = structure.NewDictionary();
    page->Add("Type", structure.NewName("Page"));
    page->Add("Parent", structure.NewIndirectRef(FPagesRef->ObjNum, FPagesRef->GenNum));
    page->Add("MediaBox", structure.NewArray({structure.NewNumeric(0), structure.NewNumeric(0),
                                              structure.NewNumeric(kNewPageWidth),
                                              structure.NewNumeric(kNewPageHeight)}));
    page->Add("Resources", structure.NewDictionary());
    kids->Add(AddLocalObject(page));
  }
  // The count is built from the value read before the loop. A root counting 3 pages with Count 2
  // ends at 5.
  FPagesDict->Add("Count", structure.NewNumeric(before + Count));
  MarkChanged(FPagesDict);
  TreeChanged();
  return true;
}

bool TDizazPDFDocument::SearchForFilter(std::string_view FilterName, bool StopOnFirst) {
  // Each object is read into the next slot of a scratch arena that is local to this call.
  TPDFScratchArena scratch;
  bool found = false;
  for (int32_t number = 1; number <= ObjectCount(); ++number) {
    const auto* stream = PDFCast<TPDFStream>(GetObject(number, &scratch.Next()));
    if (stream == nullptr || stream->Dictionary() == nullptr) continue;
    TPDFObject* filter = Resolve(stream->Dictionary()->FindValueByKeyName("Filter", false));
    bool matched = false;
    // /Filter may be a single name or an array of names. The array's items are resolved before
    // they are compared.
    if (const auto* name = PDFCast<TPDFName>(filter)) matched = name->Name() == FilterName;
    if (const auto* list = PDFCast<TPDFArray>(filter)) {
      for (int i = 0; i < list->Count() && !matched; ++i) {
        const auto* item = PDFCast<TPDFName>(Resolve(list->GetItem(i)));
        matched = item != nullptr && item->Name() == FilterName;
      }
    }
    // Without StopOnFirst every object is still read, but the result is the same once a match was
    // seen.
    found = found || matched;
    if (matched && StopOnFirst) break;
  }
  return found;
}

// The result tells whether any stream names an external file, not whether any was embedded.
bool TDizazPDFDocument::EmbedFileStreams(const WideString& RootPath) {
  TPDFScratchArena scratch;
  TPDFStructure& structure = ReaderStructure();
  const std::filesystem::path root = PathFromWide(RootPath);
  bool external = false;
  for (int32_t number = 1; number <= ObjectCount(); ++number) {
    const auto* stream = PDFCast<TPDFStream>(GetObject(number, &scratch.Next()));
    if (stream == nullptr || stream->Dictionary() == nullptr) continue;
    const TPDFDictionary& dict = *stream->Dictionary();
    TPDFObject* fileValue = dict.FindValueByKeyName("F", false);
    if (fileValue == nullptr) continue;
    // This is set as soon as /F is present, even when the file is skipped later.
    external = true;
    const auto* fileName = PDFCast<TPDFString>(Resolve(fileValue));
    if (fileName == nullptr) continue;
    const std::filesystem::path file = root / PathFromWide(fileName->AsTextString());
    // Names that lead outside RootPath, such as ../x or the root itself, are skipped.
    if (!InsideFolder(file, root)) continue;
    std::string data;
    try {
      const auto input = OpenWideFileStream(WideFromPath(file), 0x20);
      const int64_t size = input->GetSize();
      // Negative sizes and files over kMaxEmbeddedFileSize are skipped. Their streams keep the
      // external reference.
      if (size < 0 || size > kMaxEmbeddedFileSize) continue;
      data.resize(static_cast<size_t>(size));
      if (size > 0) input->ReadBuffer(data.data(), size);
    } catch (const std::exception&) {
      continue;  // a file that cannot be read leaves its stream as it is
    }
    TPDFDictionary* copy = structure.NewDictionary();
    // The copy lives in the reader structure, so it outlasts the scratch arena that holds the
    // original.
    copy->Assign(&dict);
    copy->DeleteEntryByKeyName("F");
    // The copy's own values: the scratch arena's objects go with it.
    if (TPDFObject* fileFilter = copy->FindValueByKeyName("FFilter", false)) {
      // /FFilter describes the external data, so on the embedded data it becomes /Filter,
      // replacing any old one.
      copy->Add("Filter", Resolve(fileFilter));
      copy->DeleteEntryByKeyName("FFilter");
    }
    // /Length is rewritten only when the original had a numeric one; a 1000-byte file gives
    // /Length 1000.
    if (PDFCast<TPDFNumeric>(Resolve(dict.FindValueByKeyName("Length", false))) != nullptr)
      copy->Add("Length", structure.NewNumeric(static_cast<double>(data.size())));
    TPDFStream* embedded = structure.NewStreamWithDict(std::move(data), copy);
    // The new stream takes the original object's number and generation, so it stands for that
    // object when the change is written.
    embedded->Own(number, GetGenNum(number));
    MarkChanged(embedded);
  }
  return external;
}

}  // namespace zenta
