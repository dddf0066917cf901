// Saving a document: the whole file written anew with one classic cross-reference table.
#include <optional>
#include <unordered_set>

#include "engine/base/EngineExceptions.h"
#include "engine/base/IntegerText.h"
#include "engine/document/HeaderVersion.h"
#include "engine/document/PDFXRefTableWriter.h"
#include "engine/document/TOrlithPDFLibraryXMP.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/io/TPDFBufferedOutput.h"
#include "engine/io/TStream.h"
#include "engine/io/TZentaPDFStagedOutput.h"
#include "engine/io/WideFileRoutines.h"
#include "engine/syntax/PDFIndirectObjectText.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/xref/TPDFFileIndex.h"
#include "engine/xref/TPDFIndexedFile.h"

namespace zenta {
namespace {

bool IsCrossReferenceStream(const TPDFObject* Obj) {
  const auto* stream = PDFCast<TPDFStream>(Obj);
  return stream != nullptr && stream->Dictionary() != nullptr && stream->Dictionary()->DictType() == "XRef";
}

}  // namespace

bool TPDFDocument::SaveToStream(TStream& Stream) {
  bool saved = true;
  try {
    WriteDocument(Stream);
  } catch (const std::exception&) {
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
    TZentaPDFStagedOutput output(FileName, WideFileExists(OutputTargetName(FileName)));
    if (!SaveToStream(output.Stream())) return false;  // the file aside goes with output
    output.Commit();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool TPDFDocument::WriteStoredStream(TPDFIndObj& IndObj, TPDFBufferedOutput& Out) {
  if (IndObj.FCompact || IndObj.FDecoded || FIndexedSource == nullptr) return false;
  // Only the object the source's table names under this number is the one read by it.
  const TXRefEntry* entry = FIndex->Entry(IndObj.FObjNum);
  if (entry == nullptr || entry->T != 'n' || entry->N != IndObj.FPosition) return false;
  TPDFStructure arena;
  arena.OnIndObjLookup = FStructure.OnIndObjLookup;
  std::optional<TPDFStoredRange> data;
  TPDFObject* head = FIndexedSource->ParseObjectHead(IndObj.FObjNum, arena, data);
  auto* stream = PDFCast<TPDFStream>(head);
  if (!data || stream == nullptr || IsCrossReferenceStream(stream)) return false;
  Out.Append(TPDFIndObj::ObjectHeader(IndObj.FObjNum, IndObj.FGenNum));
  Out.Append(stream->OutputHead());
  Out.AppendFrom(FSource.Stream(), data->Position, data->Length);
  Out.Append(TPDFStream::kDataTail);
  Out.Append("\nendobj\n");
  return true;
}

void TPDFDocument::WriteDocument(TStream& Stream) {
  if (FAcroForm) FAcroForm->UpdateXFA();
  if (FXMP) {
    std::string packet = FXMP->SaveToString();
    if (!packet.empty()) SetMetadata(std::move(packet));
  }
  TPDFBufferedOutput out(Stream);
  out.Append("%PDF-");
  out.Append(HeaderVersionOrDefault(FVersion));
  out.Append("\n%\xE2\xE3\xCF\xD3\n");

  // Object streams are not written: their objects are written on their own.
  std::unordered_set<int32_t> objectStreams;
  for (const auto& indirect : FIndObjList)
    if (indirect->FCompact && indirect->FObjStrNum > 0) objectStreams.insert(indirect->FObjStrNum);
  const bool encrypting = CanDecrypt() && OnEncryptObject != nullptr;
  const auto* encryptRef = PDFCast<TPDFIndRef>(FTrailer->FindValueByKeyName("Encrypt", false));
  const int32_t encryptNum = encryptRef != nullptr ? encryptRef->ObjNum : 0;

  std::vector<TPDFWrittenObject> written;
  written.reserve(FIndObjList.size());
  std::string text;
  for (const auto& holder : FIndObjList) {
    TPDFIndObj& indirect = *holder;
    if (objectStreams.contains(indirect.FObjNum)) continue;
    const bool encrypt = encrypting && indirect.FObjNum != encryptNum;
    if (indirect.FDecoded) {
      if (IsCrossReferenceStream(indirect.FObj)) continue;
      if (encrypt)
        OutputEncryptedObject(indirect, text);
      else
        indirect.Output(text);
    } else if (const int64_t at = out.Position();
               !encrypt && !CanDecrypt() && WriteStoredStream(indirect, out)) {
      // Stored bytes go out as they are only when no key could change them.
      written.push_back({indirect.FObjNum, std::max(indirect.FGenNum, 0), at});
      continue;
    } else {
      // Parsed into an arena of its own and dropped once written: a save of a file nothing has
      // read holds one such object at a time, not a second copy of the file's pictures.
      TPDFStructure arena;
      arena.OnIndObjLookup = FStructure.OnIndObjLookup;
      // An object of an object stream was decrypted with its stream, a re-serialised one before.
      // Asked before the parse: a /Length it resolves may decrypt the document's own copy.
      const bool plainText = indirect.FCompact || indirect.FDecrypted;
      std::string storage;
      TPDFObject* object =
          ParseIndirectObjectText(indirect.SourceView(storage), indirect.FObjNum, indirect.FGenNum, arena);
      if (IsCrossReferenceStream(object)) continue;
      if (encrypt) {
        if (!plainText && OnDecryptObject) OnDecryptObject(*object, indirect.FObjNum, indirect.FGenNum);
        OnEncryptObject(*object, indirect.FObjNum, indirect.FGenNum);
      }
      TPDFIndObj::OutputObject(indirect.FObjNum, indirect.FGenNum, object, text);
    }
    written.push_back({indirect.FObjNum, std::max(indirect.FGenNum, 0), out.Position()});
    out.Append(text);
  }

  const int64_t xrefAt = out.Position();
  const int64_t size = WriteXRefTable(out, std::move(written));
  // Keys of the cross-reference streams left out.
  FTrailer->DeleteEntryByKeyName("XRefStm");
  FTrailer->DeleteEntryByKeyName("DecodeParms");
  if (auto* number = PDFCast<TPDFNumeric>(FTrailer->FindValueByKeyName("Size", false)))
    number->SetTo(static_cast<double>(size));
  else
    FTrailer->Add("Size", FStructure.NewNumeric(static_cast<double>(size)));
  std::string trailer = "trailer\n";
  FTrailer->OutputTo(trailer);
  if (trailer.back() != '\n') trailer += '\n';
  out.Append(trailer);
  out.Append("startxref\n");
  out.Append(IntToStrA(xrefAt));
  out.Append("\n%%EOF\n");
  out.Flush();
}

}  // namespace zenta
