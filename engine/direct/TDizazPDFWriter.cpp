#include "engine/direct/TDizazPDFWriter.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "engine/base/EngineExceptions.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFSyntaxTools.h"
#include "engine/syntax/TPDFDictionary.h"
#include "engine/syntax/TPDFNumeric.h"
#include "engine/syntax/TPDFStream.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {

namespace {

constexpr int64_t kMaxTableOffset = 9999999999;  // ten digits
constexpr int32_t kMaxGeneration = 65535;

void AppendDecimal(TPDFBufferedOutput& Out, int64_t Value) {
  std::array<char, 24> digits{};
  auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), Value);
  Out.Append(std::string_view(digits.data(), static_cast<size_t>(end - digits.data())));
}

// Writes Value right-aligned into Field, zero-padded (Value must fit).
void PutPadded(char* Field, int Width, int64_t Value) {
  for (int i = Width - 1; i >= 0; --i) {
    Field[i] = static_cast<char>('0' + Value % 10);
    Value /= 10;
  }
}

void WriteLittleEndian(TStream& Stream, uint64_t Value, int Bytes) {
  std::array<uint8_t, 8> raw{};
  for (int i = 0; i < Bytes; ++i) raw[static_cast<size_t>(i)] = static_cast<uint8_t>(Value >> (8 * i));
  Stream.WriteBuffer(raw.data(), Bytes);
}

uint64_t ReadLittleEndian(TStream& Stream, int Bytes) {
  std::array<uint8_t, 8> raw{};
  Stream.ReadBuffer(raw.data(), Bytes);
  uint64_t value = 0;
  for (int i = Bytes - 1; i >= 0; --i) value = (value << 8) | raw[static_cast<size_t>(i)];
  return value;
}

}  // namespace

bool IsObjectOrXRefStream(const TPDFObject* Object) {
  const auto* stream = PDFCast<TPDFStream>(Object);
  if (stream == nullptr || stream->Dictionary() == nullptr) return false;
  const std::string type = stream->Dictionary()->DictType();
  return type == "ObjStm" || type == "XRef";
}

TDizazPDFWriter::TDizazPDFWriter(TStream& OutputStream) : FOut(OutputStream) {}

void TDizazPDFWriter::New(std::string_view Version) {
  FOut.Append("%PDF-");
  FOut.Append(Version);
  FOut.Append("\n%\xE2\xE3\xCF\xD3\n");
}

void TDizazPDFWriter::BeginObject(int32_t ObjNum, int32_t GenNum) {
  if (ObjNum < 0) throw EListError("Object number out of range");
  const int32_t generation = std::clamp(GenNum, 0, kMaxGeneration);
  FWritten.push_back({FOut.Position(), 0, ObjNum, generation});
  FFirstWriteIndex.try_emplace(ObjNum, FWritten.size() - 1);
  AppendDecimal(FOut, ObjNum);
  FOut.Append(' ');
  AppendDecimal(FOut, generation);
  FOut.Append(" obj\n");
}

void TDizazPDFWriter::EndObject() {
  FOut.Append("endobj\n");
  FWritten.back().Length = FOut.Position() - FWritten.back().Position;
}

void TDizazPDFWriter::AppendCompact(std::string_view Text) {
  FCompact.clear();
  const size_t rest = AppendCompactObjectText(Text, FCompact);
  FOut.Append(FCompact);
  FOut.Append(Text.substr(rest));
  const char last = rest < Text.size() ? Text.back() : FCompact.empty() ? '\0' : FCompact.back();
  if (last != '\n') FOut.Append('\n');
}

void TDizazPDFWriter::AddObject(int32_t ObjNum, int32_t GenNum, std::string_view ObjectData) {
  BeginObject(ObjNum, GenNum);
  AppendCompact(ObjectData);
  EndObject();
}

void TDizazPDFWriter::AddStoredStream(int32_t ObjNum, int32_t GenNum, const TPDFStream& Stream,
                                      TStream& Source, const TPDFStoredRange& Data) {
  BeginObject(ObjNum, GenNum);
  AppendCompact(Stream.OutputHead());
  FOut.AppendFrom(Source, Data.Position, Data.Length);
  FOut.Append(TPDFStream::kDataTail);
  FOut.Append('\n');
  EndObject();
}

void TDizazPDFWriter::AppendEntry(int64_t First, int32_t Second, char Kind) {
  std::array<char, 20> entry{};
  PutPadded(entry.data(), 10, First);
  entry[10] = ' ';
  PutPadded(entry.data() + 11, 5, Second);
  entry[16] = ' ';
  entry[17] = Kind;
  entry[18] = ' ';
  entry[19] = '\n';
  FOut.Append(std::string_view(entry.data(), entry.size()));
}

void TDizazPDFWriter::AppendInUseEntry(const TWrittenObject& Object, int64_t Offset) {
  const int64_t position = Object.Position + Offset;
  if (position < 0 || position > kMaxTableOffset)
    throw EWriteError("Object position does not fit a cross-reference table");
  AppendEntry(position, Object.Generation, 'n');
}

void TDizazPDFWriter::AddTrailer(TPDFDictionary* TrailerDict, int64_t Offset, bool AddFree) {
  const int64_t startXRef = FOut.Position() + Offset;
  if (startXRef < 0) throw EWriteError("Cross-reference position out of range");
  FOut.Append("xref\n");

  int32_t largest = 0;
  for (const auto& [number, index] : FFirstWriteIndex) largest = std::max(largest, number);

  std::vector<int32_t> numbers;
  numbers.reserve(FFirstWriteIndex.size() + 1);
  numbers.push_back(0);
  for (const auto& [number, index] : FFirstWriteIndex)
    if (number != 0) numbers.push_back(number);
  std::sort(numbers.begin(), numbers.end());
  int64_t runs = 0;
  for (size_t i = 0; i < numbers.size(); ++i)
    if (i == 0 || numbers[i] != numbers[i - 1] + 1) ++runs;
  const int64_t fullTable = (int64_t{largest} + 1) * kEntryBytes;
  const int64_t runTables =
      static_cast<int64_t>(numbers.size()) * kEntryBytes + runs * kSubsectionHeaderBytes;
  if (AddFree && fullTable <= runTables) {
    // One subsection; every gap is a free entry pointing at the next gap, the last back to 0.
    std::vector<bool> written(static_cast<size_t>(largest) + 1, false);
    for (const auto& [number, index] : FFirstWriteIndex) written[static_cast<size_t>(number)] = true;
    FOut.Append("0 ");
    AppendDecimal(FOut, int64_t{largest} + 1);
    FOut.Append('\n');
    int32_t nextGap = 1;
    for (int32_t v = 0; v <= largest; ++v) {
      if (written[static_cast<size_t>(v)]) {
        AppendInUseEntry(FWritten[FFirstWriteIndex.at(v)], Offset);
        continue;
      }
      nextGap = std::max(nextGap, v + 1);
      while (nextGap < largest && written[static_cast<size_t>(nextGap)]) ++nextGap;
      AppendEntry(nextGap < largest ? nextGap : 0, v == 0 ? 65535 : 1, 'f');
    }
  } else {
    // One subsection per run of written numbers; the first always starts with the free head.
    size_t runStart = 0;
    while (runStart < numbers.size()) {
      size_t runEnd = runStart + 1;
      while (runEnd < numbers.size() && numbers[runEnd] == numbers[runEnd - 1] + 1) ++runEnd;
      AppendDecimal(FOut, numbers[runStart]);
      FOut.Append(' ');
      AppendDecimal(FOut, static_cast<int64_t>(runEnd - runStart));
      FOut.Append('\n');
      for (size_t i = runStart; i < runEnd; ++i) {
        if (numbers[i] == 0)
          AppendEntry(0, 65535, 'f');
        else
          AppendInUseEntry(FWritten[FFirstWriteIndex.at(numbers[i])], Offset);
      }
      runStart = runEnd;
    }
  }

  FOut.Append("trailer\n");
  std::string trailer = "<< >>\n";
  if (TrailerDict != nullptr) {
    if (AddFree) {
      const double size = static_cast<double>(largest) + 1;
      if (auto* number = PDFCast<TPDFNumeric>(TrailerDict->FindValueByKeyName("Size", false)))
        number->SetTo(size);
      else
        TrailerDict->Add("Size", TrailerDict->Owner()->NewNumeric(size));
    }
    TrailerDict->Output(trailer);
  }
  AppendCompact(trailer);
  FOut.Append("startxref\n");
  AppendDecimal(FOut, startXRef);
  FOut.Append("\n%%EOF\n");
  FOut.Flush();
}

const TDizazPDFWriter::TWrittenObject* TDizazPDFWriter::FirstWrite(int32_t ObjectNumber) const {
  auto found = FFirstWriteIndex.find(ObjectNumber);
  return found == FFirstWriteIndex.end() ? nullptr : &FWritten[found->second];
}

int64_t TDizazPDFWriter::GetObjectPosition(int32_t ObjectNumber) const {
  const TWrittenObject* object = FirstWrite(ObjectNumber);
  return object == nullptr ? 0 : object->Position;
}

int64_t TDizazPDFWriter::GetObjectLength(int32_t ObjectNumber) const {
  const TWrittenObject* object = FirstWrite(ObjectNumber);
  return object == nullptr ? 0 : object->Length;
}

void TDizazPDFWriter::RebuildIndex() {
  FFirstWriteIndex.clear();
  FFirstWriteIndex.reserve(FWritten.size());
  for (size_t i = 0; i < FWritten.size(); ++i) FFirstWriteIndex.try_emplace(FWritten[i].Number, i);
}

void TDizazPDFWriter::Serialize(TStream& StoreStream) {
  FOut.Flush();
  for (const TWrittenObject& object : FWritten)
    if (object.Position > INT32_MAX) throw EWriteError("Object position does not fit the stored table");
  WriteLittleEndian(StoreStream, static_cast<uint64_t>(FOut.Position()), 8);
  WriteLittleEndian(StoreStream, static_cast<uint32_t>(FWritten.size()), 4);
  for (const TWrittenObject& object : FWritten) {
    WriteLittleEndian(StoreStream, static_cast<uint32_t>(object.Position), 4);
    WriteLittleEndian(StoreStream, static_cast<uint32_t>(object.Number), 4);
    WriteLittleEndian(StoreStream, static_cast<uint32_t>(object.Generation), 4);
  }
}

void TDizazPDFWriter::Unserialize(TStream& StoreStream) {
  const auto position = static_cast<int64_t>(ReadLittleEndian(StoreStream, 8));
  const auto count = static_cast<int32_t>(ReadLittleEndian(StoreStream, 4));
  // Every record takes 12 bytes of the store: a count the store cannot hold is damage.
  const int64_t available = StoreStream.GetSize() - StoreStream.GetPosition();
  if (count < 0 || int64_t{count} * 12 > available) throw EReadError("Stored writer table is damaged");
  std::vector<TWrittenObject> records(static_cast<size_t>(count));
  for (size_t i = 0; i < records.size(); ++i) {
    records[i].Position = static_cast<int32_t>(ReadLittleEndian(StoreStream, 4));
    records[i].Number = static_cast<int32_t>(ReadLittleEndian(StoreStream, 4));
    records[i].Generation =
        std::clamp(static_cast<int32_t>(ReadLittleEndian(StoreStream, 4)), 0, kMaxGeneration);
    if (records[i].Number < 0) throw EReadError("Stored writer table is damaged");
    records[i].Length = i < FWritten.size() ? FWritten[i].Length : 0;
  }
  FOut.Reposition(position);
  FWritten = std::move(records);
  RebuildIndex();
}

}  // namespace zenta
