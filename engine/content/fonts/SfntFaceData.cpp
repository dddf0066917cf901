#include "engine/content/fonts/SfntFaceData.h"

#include <vector>

#include "engine/content/fonts/TPDFTrueTypeParser.h"

namespace zenta {

namespace {

constexpr uint32_t kTrueTypeVersion = 0x00010000;

void PutU16(std::string& Out, uint32_t Value) {
  Out += static_cast<char>((Value >> 8) & 0xFF);
  Out += static_cast<char>(Value & 0xFF);
}

void PutU32(std::string& Out, uint32_t Value) {
  PutU16(Out, Value >> 16);
  PutU16(Out, Value & 0xFFFF);
}

}  // namespace

std::optional<std::string> StandaloneTrueTypeFace(std::string_view FileData, uint32_t FaceIndex) {
  TPDFTrueTypeParser Reader;
  Reader.OnlyTables = true;
  if (!Reader.LoadFace(FileData, FaceIndex)) return std::nullopt;
  if (Reader.FindTable("glyf") == nullptr || Reader.FindTable("CFF ") != nullptr ||
      Reader.FindTable("CFF2") != nullptr) {
    return std::nullopt;
  }
  if (!FileData.starts_with("ttcf")) return std::string(FileData);
  // The tables that lie inside the data, each once.
  std::vector<const TPDFTTDirectoryEntry*> Tables;
  for (const TPDFTTDirectoryEntry& Entry : Reader.TableDirectory()) {
    const TPDFTTDirectoryEntry* Found = Reader.FindTable(Entry.tagName);
    if (Found == &Entry) Tables.push_back(Found);
  }
  const auto Count = static_cast<uint32_t>(Tables.size());
  uint32_t Power = 1;
  uint32_t Selector = 0;
  while (Power * 2 <= Count) {
    Power *= 2;
    ++Selector;
  }
  std::string Out;
  PutU32(Out, kTrueTypeVersion);
  PutU16(Out, Count);
  PutU16(Out, Power * 16);
  PutU16(Out, Selector);
  PutU16(Out, Count * 16 - Power * 16);
  size_t Offset = 12 + size_t{16} * Count;
  for (const TPDFTTDirectoryEntry* Entry : Tables) {
    PutU32(Out, Entry->tag);
    PutU32(Out, Entry->checkSum);
    PutU32(Out, static_cast<uint32_t>(Offset));
    PutU32(Out, Entry->length);
    Offset += (size_t{Entry->length} + 3) & ~size_t{3};
  }
  for (const TPDFTTDirectoryEntry* Entry : Tables) {
    Out.append(FileData.substr(Entry->offset, Entry->length));
    Out.append((4 - Entry->length % 4) % 4, '\0');
  }
  return Out;
}

}  // namespace zenta
