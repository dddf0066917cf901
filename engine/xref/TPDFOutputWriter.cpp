#include "engine/xref/TPDFOutputWriter.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "engine/base/EngineExceptions.h"
#include "engine/syntax/PDFSyntaxTools.h"
#include "engine/syntax/TPDFDictionary.h"
#include "engine/syntax/TPDFNumeric.h"
#include "engine/syntax/TPDFStream.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {

namespace {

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

}  // namespace

bool IsObjectOrXRefStream(const TPDFObject* Object) {
  const auto* stream = PDFCast<TPDFStream>(Object);
  if (stream == nullptr || stream->Dictionary() == nullptr) return false;
  const std::string type = stream->Dictionary()->DictType();
  return type == "ObjStm" || type == "XRef";
}

TPDFOutputWriter::TPDFOutputWriter(TStream& Output) : FOut(Output) {}

void TPDFOutputWriter::WriteHeader(std::string_view Version) {
  FOut.Append("%PDF-");
  FOut.Append(Version);
  FOut.Append("\n%\xE2\xE3\xCF\xD3\n");
}

void TPDFOutputWriter::BeginObject(int32_t ObjNum, int32_t GenNum) {
  if (ObjNum < 0) throw EListError("Object number out of range");
  if (FWritten.size() >= UINT32_MAX) throw EWriteError("Too many objects for one file");
  const int32_t generation = std::clamp(GenNum, 0, kMaxGeneration);
  FWritten.push_back({FOut.Position(), 0, ObjNum, generation});
  AppendDecimal(FOut, ObjNum);
  FOut.Append(' ');
  AppendDecimal(FOut, generation);
  FOut.Append(" obj\n");
}

void TPDFOutputWriter::EndObject() {
  FOut.Append("endobj\n");
  FWritten.back().Length = FOut.Position() - FWritten.back().Position;
}

void TPDFOutputWriter::AppendCompact(std::string_view Text) {
  FCompact.clear();
  const size_t rest = AppendCompactObjectText(Text, FCompact);
  FOut.Append(FCompact);
  FOut.Append(Text.substr(rest));
  const char last = rest < Text.size() ? Text.back() : FCompact.empty() ? '\0' : FCompact.back();
  if (last != '\n') FOut.Append('\n');
}

void TPDFOutputWriter::AddObjectText(int32_t ObjNum, int32_t GenNum, std::string_view Text) {
  BeginObject(ObjNum, GenNum);
  AppendCompact(Text);
  EndObject();
}

void TPDFOutputWriter::AddObject(int32_t ObjNum, int32_t GenNum, TPDFObject& Obj) {
  if (ObjNum < 0) throw EListError("Object number out of range");
  // Encrypted for the generation the file will name.
  if (FEncryption) FEncryption(Obj, ObjNum, std::clamp(GenNum, 0, kMaxGeneration));
  FScratch.clear();
  Obj.OutputTo(FScratch);
  AddObjectText(ObjNum, GenNum, FScratch);
  if (FScratch.capacity() > (size_t{1} << 20)) std::string().swap(FScratch);  // a picture's text is not kept
}

void TPDFOutputWriter::AddStoredStream(int32_t ObjNum, int32_t GenNum, const TPDFStream& Stream,
                                       TStream& Source, const TPDFStoredRange& Data) {
  BeginObject(ObjNum, GenNum);
  AppendCompact(Stream.OutputHead());
  FOut.AppendFrom(Source, Data.Position, Data.Length);
  FOut.Append(TPDFStream::kDataTail);
  FOut.Append('\n');
  EndObject();
}

void TPDFOutputWriter::AppendEntry(int64_t First, int32_t Second, char Kind) {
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

const std::vector<uint32_t>& TPDFOutputWriter::FirstWrites() const {
  if (FIndexedCount == FWritten.size()) return FByNumber;
  FByNumber.resize(FWritten.size());
  for (size_t i = 0; i < FWritten.size(); ++i) FByNumber[i] = static_cast<uint32_t>(i);
  // Stable: of equal numbers the first write comes first and is the one kept.
  std::stable_sort(FByNumber.begin(), FByNumber.end(),
                   [this](uint32_t A, uint32_t B) { return FWritten[A].Number < FWritten[B].Number; });
  FByNumber.erase(
      std::unique(FByNumber.begin(), FByNumber.end(),
                  [this](uint32_t A, uint32_t B) { return FWritten[A].Number == FWritten[B].Number; }),
      FByNumber.end());
  FIndexedCount = FWritten.size();
  return FByNumber;
}

const TPDFOutputWriter::TWrittenObject* TPDFOutputWriter::FirstWrite(int32_t Number) const {
  const std::vector<uint32_t>& index = FirstWrites();
  const auto found = std::lower_bound(index.begin(), index.end(), Number,
                                      [this](uint32_t I, int32_t N) { return FWritten[I].Number < N; });
  return found == index.end() || FWritten[*found].Number != Number ? nullptr : &FWritten[*found];
}

int64_t TPDFOutputWriter::WriteTrailer(TPDFDictionary* Trailer, int64_t Offset, bool SetSize) {
  const int64_t startXRef = FOut.Position() + Offset;
  if (startXRef < 0) throw EWriteError("Cross-reference position out of range");
  std::vector<const TWrittenObject*> objects;
  objects.reserve(FirstWrites().size());
  for (uint32_t i : FirstWrites())
    if (FWritten[i].Number > 0) objects.push_back(&FWritten[i]);  // 0 is the free list's head
  for (const TWrittenObject* object : objects)
    if (object->Position + Offset < 0 || object->Position + Offset > kMaxTableOffset)
      throw EWriteError("Object position does not fit a cross-reference table");

  FOut.Append("xref\n");
  size_t runStart = 0;
  bool head = true;
  while (head || runStart < objects.size()) {
    // The first subsection starts at 0: with the head alone when number 1 was not written.
    const int64_t first = head ? 0 : objects[runStart]->Number;
    int64_t next = head ? 1 : first;
    size_t runEnd = runStart;
    while (runEnd < objects.size() && objects[runEnd]->Number == next) {
      ++runEnd;
      ++next;
    }
    AppendDecimal(FOut, first);
    FOut.Append(' ');
    AppendDecimal(FOut, next - first);
    FOut.Append('\n');
    if (head) AppendEntry(0, kMaxGeneration, 'f');
    for (size_t i = runStart; i < runEnd; ++i)
      AppendEntry(objects[i]->Position + Offset, objects[i]->Generation, 'n');
    head = false;
    runStart = runEnd;
  }

  const int64_t size = (objects.empty() ? 0 : int64_t{objects.back()->Number}) + 1;
  FOut.Append("trailer\n");
  std::string trailer = "<< >>\n";
  if (Trailer != nullptr) {
    if (SetSize) {
      if (auto* number = PDFCast<TPDFNumeric>(Trailer->FindValueByKeyName("Size", false)))
        number->SetTo(static_cast<double>(size));
      else
        Trailer->Add("Size", Trailer->Owner()->NewNumeric(static_cast<double>(size)));
    }
    Trailer->Output(trailer);
  }
  AppendCompact(trailer);
  FOut.Append("startxref\n");
  AppendDecimal(FOut, startXRef);
  FOut.Append("\n%%EOF\n");
  FOut.Flush();
  return size;
}

void TPDFOutputWriter::Resume(int64_t Position, std::vector<TWrittenObject> Written) {
  FOut.Reposition(Position);
  FWritten = std::move(Written);
  FIndexedCount = SIZE_MAX;  // the index is made again on the next look-up
}

}  // namespace zenta
