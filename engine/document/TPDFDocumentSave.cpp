// Saving a document: the whole file written anew through the engine's output writer, with one
// classic cross-reference table.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/EngineExceptions.h"
#include "engine/document/HeaderVersion.h"
#include "engine/document/TOrlithPDFLibraryXMP.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/filters/FlateCodec.h"
#include "engine/io/TStream.h"
#include "engine/io/TZentaPDFStagedOutput.h"
#include "engine/io/WideFileRoutines.h"
#include "engine/syntax/PDFIndirectObjectText.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFReferenceWalk.h"
#include "engine/xref/TPDFFileIndex.h"
#include "engine/xref/TPDFIndexedFile.h"
#include "engine/xref/TPDFOutputWriter.h"

namespace zenta {
namespace {

// What "/Filter/FlateDecode" adds to a stream's dictionary.
constexpr size_t kFilterEntryBytes = 20;

// A stream the engine made itself (nothing read it from a file) is written compressed unless it
// has a filter already or compressing does not make it smaller (a page layer's "q"); the metadata
// packet stays plain text, as readers of it expect.
void CompressOwnStream(TPDFObject* Object) {
  auto* stream = PDFCast<TPDFStream>(Object);
  if (stream == nullptr || stream->Dictionary() == nullptr || stream->Stream().empty()) return;
  TPDFDictionary& dict = *stream->Dictionary();
  if (dict.FindIndexByKeyName("Filter") >= 0 || dict.DictType() == "Metadata") return;
  std::string packed = DeflateString(stream->Stream());
  if (packed.size() + kFilterEntryBytes >= stream->Stream().size()) return;
  stream->SetStream(std::move(packed));
  dict.Add("Filter", stream->Owner()->NewCommonName("FlateDecode"));
}

// The text the save writes for objects the reach walk parsed aside, by their place in the object
// list, so that none is parsed twice. Only values without stream data are kept (a stream's data is
// read when it is written), and only up to a budget: past it an object is parsed again when
// written.
class TTextParsedAhead {
 public:
  static constexpr size_t kBudget = size_t{16} << 20;

  // Room for about what a source of SourceSize bytes gives (its object streams inflated a few
  // times over) is asked for at once, so that the text is rarely copied while it grows; the
  // system gives pages only as they are written.
  TTextParsedAhead(size_t ObjectCount, int64_t SourceSize) : FSpans(ObjectCount) {
    constexpr int64_t kInflation = 4;
    constexpr int64_t kLeast = int64_t{64} << 10;
    FText.reserve(static_cast<size_t>(std::clamp(kInflation * SourceSize, kLeast, int64_t{kBudget})));
  }

  void Keep(size_t ListIndex, const TPDFObject& Value) {
    if (FText.size() >= kBudget || Value.SpyType() == 'S' || ListIndex >= FSpans.size()) return;
    const size_t start = FText.size();
    Value.OutputTo(FText);
    FSpans[ListIndex] = {start, FText.size() - start};
  }
  // The text kept for the object at ListIndex; nullopt when none is.
  std::optional<std::string_view> Find(size_t ListIndex) const {
    if (ListIndex >= FSpans.size() || FSpans[ListIndex].Length == 0) return std::nullopt;
    return std::string_view(FText).substr(FSpans[ListIndex].Start, FSpans[ListIndex].Length);
  }

 private:
  struct TSpan {
    size_t Start = 0;
    size_t Length = 0;  // 0: none kept (an object's text is never empty)
  };
  std::string FText;
  std::vector<TSpan> FSpans;
};

}  // namespace

void TPDFDocument::NoteSaveFailure() noexcept {
  try {
    throw;
  } catch (const Exception& error) {
    FSaveSystemError = error.SystemError();
  } catch (...) {
    FSaveSystemError = 0;
  }
}

bool TPDFDocument::SaveToStream(TStream& Stream) {
  bool saved = true;
  FSaveSystemError = 0;
  try {
    WriteDocument(Stream);
  } catch (const std::exception&) {
    NoteSaveFailure();
    saved = false;
  }
  try {
    SourceFileSize = Stream.GetSize();
  } catch (const std::exception&) {
  }
  return saved;
}

std::string TPDFDocument::SaveToString() {
  TMemoryStream stream;
  if (!SaveToStream(stream)) return {};
  return std::move(stream.Data());
}

bool TPDFDocument::SaveToFile(const WideString& FileName) {
  try {
    // A file that is replaced is made durable before it takes the old one's place.
    FSaveSystemError = 0;
    TZentaPDFStagedOutput output(FileName, TSyncWhenReplacing{});
    if (!SaveToStream(output.Stream())) return false;  // the file aside goes with output
    output.Commit();
    return true;
  } catch (const Exception&) {
    NoteSaveFailure();
    return false;
  }
}

bool TPDFDocument::WriteStoredStream(TPDFIndObj& IndObj, TPDFOutputWriter& Writer) {
  if (IndObj.FCompact || IndObj.FDecoded || FIndexedSource == nullptr) return false;
  // Only the object the source's table names under this number is the one read by it.
  const TXRefEntry* entry = FIndex->Entry(IndObj.FObjNum);
  if (entry == nullptr || entry->T != 'n' || entry->N != IndObj.FPosition) return false;
  TPDFStructure arena;
  arena.OnIndObjLookup = FStructure.OnIndObjLookup;
  std::optional<TPDFStoredRange> data;
  TPDFObject* head = FIndexedSource->ParseObjectHead(IndObj.FObjNum, arena, data);
  auto* stream = PDFCast<TPDFStream>(head);
  if (!data || stream == nullptr) return false;
  if (IsObjectOrXRefStream(stream)) return true;  // dropped
  Writer.AddStoredStream(IndObj.FObjNum, IndObj.FGenNum, *stream, FSource.Stream(), *data);
  return true;
}

void TPDFDocument::WriteDocument(TStream& Stream) {
  if (FAcroForm) FAcroForm->UpdateXFA();
  if (FXMP) {
    std::string packet = FXMP->SaveToString();
    if (!packet.empty()) SetMetadata(std::move(packet));
  }
  // Its objects' keys are made from the numbers the file gives them, and those are new: objects
  // that cannot be decrypted cannot be written.
  if (IsEncrypted() && !CanDecrypt()) throw EWriteError("A protected document is saved only once it is open");
  TPDFOutputWriter writer(Stream);
  writer.WriteHeader(HeaderVersionOrDefault(FVersion));

  const bool encrypting = CanDecrypt() && OnEncryptObject != nullptr;
  const auto* encryptRef = PDFCast<TPDFIndRef>(FTrailer->FindValueByKeyName("Encrypt", false));
  const int32_t encryptNum = encryptRef != nullptr ? encryptRef->ObjNum : 0;
  // Objects parsed aside for the save go through the encryption step and are dropped after.
  if (encrypting) writer.SetObjectEncryption(OnEncryptObject);

  // Keys of the cross-reference streams left out, and a size that is no number (the writer states
  // the size anew): none of them names an object to write.
  for (const char* key : {"XRefStm", "DecodeParms"}) FTrailer->DeleteEntryByKeyName(key);
  if (PDFCast<TPDFNumeric>(FTrailer->FindValueByKeyName("Size", false)) == nullptr)
    FTrailer->DeleteEntryByKeyName("Size");

  // Only what the trailer reaches is written: an object nothing names (a length now written in
  // place, what removed pages left, what the source held unreached) costs bytes and says nothing.
  std::vector<int32_t> roots;
  CollectReferenceNumbers(FTrailer, roots);
  // What the walk parses of an object written as text is that object's text: kept for the write.
  TTextParsedAhead ahead(FIndObjList.size(), FSource.Size());
  const std::vector<int32_t> written =
      ReachableObjects(std::move(roots), {}, nullptr, [&](size_t ListIndex, const TPDFObject& Value) {
        if (!encrypting || FIndObjList[ListIndex]->FObjNum == encryptNum) ahead.Keep(ListIndex, Value);
      });
  // The file numbers them 1..N in the order of their numbers.
  writer.Plan(written);

  std::string text;
  for (size_t listIndex = 0; listIndex < FIndObjList.size(); ++listIndex) {
    TPDFIndObj& indirect = *FIndObjList[listIndex];
    const int32_t number = indirect.FObjNum;
    if (number < 1 || !std::binary_search(written.begin(), written.end(), number)) continue;
    const bool encrypt = encrypting && number != encryptNum;
    if (indirect.FDecoded) {
      if (IsObjectOrXRefStream(indirect.FObj)) continue;
      if (indirect.FPosition == 0 && !indirect.FCompact) CompressOwnStream(indirect.FObj);
      // The document keeps these: their encrypted text is made with the object brought back.
      if (encrypt)
        OutputEncryptedObject(indirect, writer.FileNumber(number), text);
      else if (indirect.FObj != nullptr)
        indirect.FObj->Output(text);
      else
        text = "null";
      writer.AddObjectText(number, indirect.FGenNum, text);
      continue;
    }
    if (const std::optional<std::string_view> parsedText = ahead.Find(listIndex)) {
      writer.AddObjectText(number, indirect.FGenNum, *parsedText);
      continue;
    }
    // Stored bytes go out as they are only when no key could change them.
    if (!CanDecrypt() && WriteStoredStream(indirect, writer)) continue;
    // Parsed into an arena of its own and dropped once written: a save of a file nothing has
    // read holds one such object at a time, not a second copy of the file's pictures.
    TPDFStructure arena;
    arena.OnIndObjLookup = FStructure.OnIndObjLookup;
    // An object of an object stream was decrypted with its stream, a re-serialised one before.
    // Asked before the parse: a /Length it resolves may decrypt the document's own copy.
    const bool plainText = indirect.FCompact || indirect.FDecrypted;
    std::string storage;
    TPDFObject* object = ParseIndirectObjectText(indirect.SourceView(storage), number, indirect.FGenNum,
                                                 arena, LargestNumberOf(indirect));
    if (IsObjectOrXRefStream(object)) continue;
    if (object == nullptr) {
      writer.AddObjectText(number, indirect.FGenNum, "null");
    } else if (encrypt) {
      if (!plainText && OnDecryptObject) OnDecryptObject(*object, number, indirect.FGenNum);
      writer.AddObject(number, indirect.FGenNum, *object);
    } else {
      object->Output(text);
      writer.AddObjectText(number, indirect.FGenNum, text);
    }
  }

  writer.WriteTrailer(FTrailer, 0);
}

}  // namespace zenta
