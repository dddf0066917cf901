/*
 * Forwards each writing call to the one TPDFOutputWriter and adds a binary store of what was
 * written. Serialize flushes first, so the recorded position matches the stream. It then dumps the
 * output position, each written record and the numbers given a file number but never written.
 * Unserialize reads that layout back, checks each count against the bytes left in the store, and
 * hands the result to the output writer in one Resume call.
 */
#include "engine/direct/TDizazPDFWriter.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "engine/base/EngineExceptions.h"
#include "engine/io/TStream.h"

namespace zenta {

namespace {

// Writes the low Bytes bytes of Value, least significant first, and Bytes may not exceed 8:
// 0x01020304 with 4 bytes writes 04 03 02 01.
void WriteLittleEndian(TStream& Stream, uint64_t Value, int Bytes) {
  std::array<uint8_t, 8> raw{};
  for (int i = 0; i < Bytes; ++i) raw[static_cast<size_t>(i)] = static_cast<uint8_t>(Value >> (8 * i));
  Stream.WriteBuffer(raw.data(), Bytes);
}

uint64_t ReadLittleEndian(TStream& Stream, int Bytes) {
  std::array<uint8_t, 8> raw{};
  Stream.ReadBuffer(raw.data(), Bytes);
  uint64_t value = 0;
  // Rebuilds from the last byte down, undoing WriteLittleEndian: bytes 04 03 02 01 give
  // 0x01020304.
  for (int i = Bytes - 1; i >= 0; --i) value = (value << 8) | raw[static_cast<size_t>(i)];
  return value;
}

}  // namespace

TDizazPDFWriter::TDizazPDFWriter(TStream& OutputStream) : FOut(OutputStream) {}

void TDizazPDFWriter::New(std::string_view Version) { FOut.WriteHeader(Version); }

void TDizazPDFWriter::AddObject(int32_t ObjNum, int32_t GenNum, std::string_view ObjectData) {
  FOut.AddObjectText(ObjNum, GenNum, ObjectData);
}

void TDizazPDFWriter::AddObject(int32_t ObjNum, int32_t GenNum, TPDFObject& Object) {
  FOut.AddObject(ObjNum, GenNum, Object);
}

void TDizazPDFWriter::AddStoredStream(int32_t ObjNum, int32_t GenNum, const TPDFStream& Stream,
                                      TStream& Source, const TPDFStoredRange& Data) {
  FOut.AddStoredStream(ObjNum, GenNum, Stream, Source, Data);
}

void TDizazPDFWriter::AddTrailer(TPDFDictionary* TrailerDict, int64_t Offset) {
  FOut.WriteTrailer(TrailerDict, Offset);
}

int64_t TDizazPDFWriter::GetObjectPosition(int32_t ObjectNumber) const {
  const TPDFOutputWriter::TWrittenObject* object = FOut.FirstWrite(ObjectNumber);
  // 0 both for a number never written and for one written at position 0.
  return object == nullptr ? 0 : object->Position;
}

int64_t TDizazPDFWriter::GetObjectLength(int32_t ObjectNumber) const {
  const TPDFOutputWriter::TWrittenObject* object = FOut.FirstWrite(ObjectNumber);
  return object == nullptr ? 0 : object->Length;
}

void TDizazPDFWriter::Serialize(TStream& StoreStream) {
  FOut.Flush();
  const std::vector<TPDFOutputWriter::TWrittenObject>& written = FOut.Written();
  // Every position is checked before anything is written, so an oversized one leaves StoreStream
  // untouched.
  for (const auto& object : written)
    if (object.Position > INT32_MAX) throw EWriteError("Object position does not fit the stored table");
  std::vector<std::pair<int64_t, int32_t>> unwritten;
  // Numbers that have a file number but no write are kept, so Unserialize can rebuild the whole
  // numbering.
  for (const auto& [number, fileNumber] : FOut.Numbering().Entries())
    if (FOut.FirstWrite(static_cast<int32_t>(number)) == nullptr) unwritten.emplace_back(number, fileNumber);
  WriteLittleEndian(StoreStream, static_cast<uint64_t>(FOut.Position()), 8);
  WriteLittleEndian(StoreStream, static_cast<uint32_t>(written.size()), 4);
  for (const auto& object : written) {
    WriteLittleEndian(StoreStream, static_cast<uint32_t>(object.Position), 4);
    WriteLittleEndian(StoreStream, static_cast<uint32_t>(object.Number), 4);
    WriteLittleEndian(StoreStream, static_cast<uint32_t>(object.FileNumber), 4);
    WriteLittleEndian(StoreStream, static_cast<uint32_t>(object.Generation), 4);
  }
  WriteLittleEndian(StoreStream, static_cast<uint32_t>(unwritten.size()), 4);
  for (const auto& [number, fileNumber] : unwritten) {
    WriteLittleEndian(StoreStream, static_cast<uint32_t>(number), 4);
    WriteLittleEndian(StoreStream, static_cast<uint32_t>(fileNumber), 4);
  }
}

void TDizazPDFWriter::Unserialize(TStream& StoreStream) {
  // Every count is checked against the bytes the store still holds before anything is made.
  const auto readCount = [&StoreStream](int64_t RecordBytes) {
    // The 32 bits are read as signed, so a stored count of 2^31 or more turns negative and is
    // rejected.
    const auto count = static_cast<int32_t>(ReadLittleEndian(StoreStream, 4));
    const int64_t available = StoreStream.GetSize() - StoreStream.GetPosition();
    // Example: 3 records of 16 bytes need 48 bytes left; with only 40 left it throws before any
    // vector is sized.
    if (count < 0 || int64_t{count} * RecordBytes > available)
      throw EReadError("Stored writer table is damaged");
    return count;
  };
  const auto position = static_cast<int64_t>(ReadLittleEndian(StoreStream, 8));
  const int32_t count = readCount(16);
  // The current record supplies the lengths, which the store does not hold.
  const std::vector<TPDFOutputWriter::TWrittenObject>& old = FOut.Written();
  std::vector<TPDFOutputWriter::TWrittenObject> records(static_cast<size_t>(count));
  TPDFOutputNumbering numbering;
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].Position = static_cast<int32_t>(ReadLittleEndian(StoreStream, 4));
    records[i].Number = static_cast<int32_t>(ReadLittleEndian(StoreStream, 4));
    records[i].FileNumber = static_cast<int32_t>(ReadLittleEndian(StoreStream, 4));
    records[i].Generation = std::clamp(static_cast<int32_t>(ReadLittleEndian(StoreStream, 4)), 0,
                                       TPDFOutputWriter::kMaxGeneration);
    if (records[i].Number < 1) throw EReadError("Stored writer table is damaged");
    // Lengths are matched by index, not by object number.
    records[i].Length = i < old.size() ? old[i].Length : 0;
    numbering.Restore(records[i].Number, records[i].FileNumber);
  }
  const int32_t unwritten = readCount(8);
  for (int32_t i = 0; i < unwritten; ++i) {
    const auto number = static_cast<int32_t>(ReadLittleEndian(StoreStream, 4));
    const auto fileNumber = static_cast<int32_t>(ReadLittleEndian(StoreStream, 4));
    // A number already restored, from a written record or from an earlier entry here, is taken as
    // damage.
    if (number < 1 || numbering.Find(number) != 0) throw EReadError("Stored writer table is damaged");
    numbering.Restore(number, fileNumber);
  }
  // Every check above runs before this call, so a damaged store leaves the writer's record
  // unchanged.
  FOut.Resume(position, std::move(records), std::move(numbering));
}

}  // namespace zenta
