// The spool file of re-serialised objects: records of object number (4 bytes), text length
// (4 bytes), both little-endian, and the text, appended one after another. An index in memory
// points at each number's latest record.
#include "engine/base/EngineExceptions.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"

namespace zenta {
namespace {

constexpr uint16_t kOpenForUpdate = 0x02;  // read and write access, not shared

void PutLittleEndian(char* Out, uint32_t Value) {
  for (int i = 0; i < 4; ++i) Out[i] = static_cast<char>((Value >> (8 * i)) & 0xFF);
}

}  // namespace

bool TPDFDocument::SetTempFileName(const WideString& FN) {
  // Texts spooled so far come back into memory: the old file goes.
  UnspoolAll();
  CloseSpool();
  if (!FTempFileName.empty() && FTempFileName != FN && WideFileExists(FTempFileName))
    DeleteWideFile(FTempFileName);
  FTempFileName.clear();
  FSpoolIndex.clear();
  FLastDataPos = 0;
  if (WideFileExists(FN) && !DeleteWideFile(FN)) return false;
  if (WideFileExists(FN)) return false;
  const int handle = FileCreateW(FN);
  if (handle < 0) return false;
  FileCloseW(handle);
  FTempFileName = FN;
  return true;
}

bool TPDFDocument::StoreData(int32_t ObjNum, std::string_view Data) {
  if (FTempFileName.empty() || Data.empty() || Data.size() > UINT32_MAX) return false;
  try {
    if (!FMainFS) FMainFS = OpenWideFileStream(FTempFileName, kOpenForUpdate);
    const int64_t at = FMainFS->Seek(0, TSeekOrigin::soEnd);
    if (at < 0) return false;
    char header[8];
    PutLittleEndian(header, static_cast<uint32_t>(ObjNum));
    PutLittleEndian(header + 4, static_cast<uint32_t>(Data.size()));
    FMainFS->WriteBuffer(header, sizeof header);
    FMainFS->WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
    FSpoolIndex[ObjNum] = {at + static_cast<int64_t>(sizeof header), static_cast<uint32_t>(Data.size())};
    return true;
  } catch (const Exception&) {
    return false;
  }
}

std::string TPDFDocument::GetData(int32_t ObjNum) {
  if (FTempFileName.empty() || !FMainFS) return {};
  const auto it = FSpoolIndex.find(ObjNum);
  if (it == FSpoolIndex.end()) return {};
  std::string text(it->second.Length, '\0');
  try {
    if (FMainFS->Seek(it->second.Offset, TSeekOrigin::soBeginning) != it->second.Offset) return {};
    FMainFS->ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
  } catch (const Exception&) {
    return {};
  }
  FLastDataPos = it->second.Offset + it->second.Length;
  return text;
}

void TPDFDocument::UnspoolAll() {
  for (const auto& indirect : FIndObjList) {
    if (!indirect->FSpooled) continue;
    indirect->FNewSource = GetData(indirect->FObjNum);
    indirect->FSpooled = false;
  }
}

void TPDFDocument::CloseSpool() { FMainFS.reset(); }

}  // namespace zenta
