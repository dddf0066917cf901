// The document list, the selection and loading.
#include <algorithm>

#include "engine/api/EngineFailureCode.h"
#include "engine/api/TZentaPDF.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/io/WideFileRoutines.h"
#include "engine/syntax/PDFDateText.h"

namespace zenta {

// Turns a handle into its list entry. The handle must resolve to a TPDFDocument that an entry in
// FDocs still owns; otherwise the result is null, so a stale handle or one naming another kind of
// object is refused by every caller.
TZentaPDF::TDocumentEntry* TZentaPDF::EntryOfHandle(int32_t DocumentID) const {
  const TPDFDocument* document = FIntCasts.Resolve<TPDFDocument>(DocumentID);
  if (document == nullptr) return nullptr;
  const auto found = std::find_if(FDocs.begin(), FDocs.end(),
                                  [&](const auto& entry) { return entry->Document.get() == document; });
  return found != FDocs.end() ? found->get() : nullptr;
}

// Builds a one-page blank document, stamps producer, creator and both dates, appends it to FDocs
// and gives it a handle. It does not select it; the caller does.
TZentaPDF::TDocumentEntry& TZentaPDF::AppendBlankDocument() {
  auto document = std::make_unique<TPDFDocument>();
  document->CreateBlank();
  document->PageTree().SetPage(1);
  document->SetInfo("Producer", kZentaPDFBanner);
  document->SetInfo("Creator", kZentaPDFBanner);
  // Each date reads the clock itself.
  document->SetInfo("CreationDate", WideFromUtf8(NowAsPDFDate()));
  document->SetInfo("ModDate", WideFromUtf8(NowAsPDFDate()));
  auto entry = std::make_unique<TDocumentEntry>();
  entry->Document = std::move(document);
  FDocs.push_back(std::move(entry));
  MakeHandle(FDocs.back()->Document.get());
  return *FDocs.back();
}

// Takes ownership of the document, registers a handle for it and selects it, so later calls act on
// the adopted document.
TZentaPDF::TDocumentEntry& TZentaPDF::AdoptDocument(std::unique_ptr<TPDFDocument> Document) {
  auto entry = std::make_unique<TDocumentEntry>();
  entry->Document = std::move(Document);
  FDocs.push_back(std::move(entry));
  TDocumentEntry& added = *FDocs.back();
  MakeHandle(added.Document.get());
  Select(added);
  return added;
}

// Selecting a document also resets the selected font and image to its first ones, or to null when
// it has none.
void TZentaPDF::Select(TDocumentEntry& Entry) {
  FSelDoc = &Entry;
  const TPDFDocument& document = *Entry.Document;
  FSelFont = document.GetFontCount() > 0 ? document.GetFont(0) : nullptr;
  FSelImage = document.ImageCount() > 0 ? document.Image(0) : nullptr;
}

// Returns the new document's handle. On any exception, an entry this call appended is dropped and
// its handle forgotten, leaving the list as it was, and 0 is returned.
int32_t TZentaPDF::NewDocument() {
  FLastErrorCode = zecNone;
  const size_t before = FDocs.size();
  try {
    TDocumentEntry& entry = AppendBlankDocument();
    Select(entry);
    return SelectedDocument();
  } catch (...) {
    if (FDocs.size() > before) {
      ForgetHandleObject(FDocs.back()->Document.get());
      FDocs.pop_back();
    }
    return 0;
  }
}

int32_t TZentaPDF::SelectDocument(int32_t DocumentID) {
  TDocumentEntry* entry = EntryOfHandle(DocumentID);
  if (entry == nullptr) return 0;
  Select(*entry);
  return 1;
}

int32_t TZentaPDF::RemoveDocument(int32_t DocumentID) {
  TDocumentEntry* entry = EntryOfHandle(DocumentID);
  if (entry == nullptr) return 0;
  // The list never goes empty. Removing the only document first appends a blank one, which
  // NewDocument also selects; if that fails, nothing is removed.
  if (FDocs.size() == 1 && NewDocument() == 0) return 0;
  const auto position =
      std::find_if(FDocs.begin(), FDocs.end(), [&](const auto& e) { return e.get() == entry; });
  if (FSelDoc == entry) {
    const auto index = static_cast<size_t>(position - FDocs.begin());
    // The removed entry's left neighbour takes the selection, or the entry after it when it is
    // first. The guard above leaves at least two entries, so index 1 exists. With A, B, C:
    // removing selected B selects A, and removing selected A selects B.
    Select(*FDocs[index > 0 ? index - 1 : 1]);
  }
  // Its fonts and pictures go with it: their handles too name nothing from now on.
  const TPDFDocument& document = *entry->Document;
  for (int i = 0; i < document.GetFontCount(); ++i) ForgetHandleObject(document.GetFont(i));
  for (int i = 0; i < document.ImageCount(); ++i) ForgetHandleObject(document.Image(i));
  ForgetHandleObject(entry->Document.get());
  FDocs.erase(position);
  return 1;
}

// A missing file gives zecInputNotLoaded. An exception gives its own failure code, falling back to
// zecInputNotLoaded.
int32_t TZentaPDF::LoadFromFile(const WideString& FileName, const WideString& Password) {
  FLastErrorCode = zecNone;
  try {
    if (!WideFileExists(FileName)) {
      FLastErrorCode = zecInputNotLoaded;
      return 0;
    }
    // Read on demand: the document keeps the file open and reads objects by positions, so its
    // memory does not grow with the file, and a save copies unchanged stream data by ranges.
    auto document = std::make_unique<TPDFDocument>();
    const TVRXLoadResult result = document->LoadFromFile(FileName, Password);
    if (AdoptLoaded(std::move(document), result) != 1) return 0;
    // SelDoc is the adopted document here, because AdoptDocument selected it.
    SelDoc().SourceFileName = FileName;
    return 1;
  } catch (...) {
    FLastErrorCode.SetFromCurrentFailure(zecInputNotLoaded);
    return 0;
  }
}

// Follows the same adoption path as LoadFromFile, but records no source file name.
int32_t TZentaPDF::LoadFromStream(TStream& InStream, const WideString& Password) {
  FLastErrorCode = zecNone;
  auto document = std::make_unique<TPDFDocument>();
  const TVRXLoadResult result = document->LoadFromStream(InStream, Password);
  return AdoptLoaded(std::move(document), result);
}

// Only lrOkay adopts the document. A wrong password sets zecWrongPassword, and lrError or any
// other value falls through to zecInputNotLoaded; a document that is not adopted is destroyed with
// its unique_ptr.
int32_t TZentaPDF::AdoptLoaded(std::unique_ptr<TPDFDocument> Document, TVRXLoadResult Result) {
  switch (Result) {
    case TVRXLoadResult::lrOkay:
      AdoptDocument(std::move(Document));
      return 1;
    case TVRXLoadResult::lrWrongPassword:
      FLastErrorCode = zecWrongPassword;
      return 0;
    case TVRXLoadResult::lrError:
      break;
  }
  FLastErrorCode = zecInputNotLoaded;
  return 0;
}

}  // namespace zenta
