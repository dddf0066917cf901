/*
 * Writes a PDF file in one pass. Each object call opens with BeginObject, which gives the caller's
 * number its file number and records where the object starts, then writes compacted text through
 * AppendCompact, and closes with EndObject, which records the object's length. References inside
 * objects go through FMeet, so a number that is referenced before it is written, or never written,
 * still gets a file number. FFirstWriteOf maps each file number to its first write in FWritten,
 * and WriteTrailer walks it from 1 to Count() to build the table. Resume rebuilds the same state
 * from a saved record.
 */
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

// The 24-byte buffer holds any int64_t in decimal, which takes at most 20 characters including a
// minus sign.
void AppendDecimal(TPDFBufferedOutput& Out, int64_t Value) {
  std::array<char, 24> digits{};
  auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), Value);
  Out.Append(std::string_view(digits.data(), static_cast<size_t>(end - digits.data())));
}

// Writes Value right-aligned into Field, zero-padded (Value must fit).
void PutPadded(char* Field, int Width, int64_t Value) {
  // Fills from the right and keeps only the low Width digits, so 42 in a field of width 5 becomes
  // "00042".
  for (int i = Width - 1; i >= 0; --i) {
    Field[i] = static_cast<char>('0' + Value % 10);
    Value /= 10;
  }
}

}  // namespace

// Returns false for anything that is not a stream or has no dictionary, so a null Object is simply
// not one.
bool IsObjectOrXRefStream(const TPDFObject* Object) {
  const auto* stream = PDFCast<TPDFStream>(Object);
  if (stream == nullptr || stream->Dictionary() == nullptr) return false;
  const std::string type = stream->Dictionary()->DictType();
  return type == "ObjStm" || type == "XRef";
}

// FMeet forwards to FNumbering.Meet, so a reference meets its number and fixes its file number
// before the referenced object is written.
TPDFOutputWriter::TPDFOutputWriter(TStream& Output)
    : FOut(Output), FMeet([this](int64_t Number) { return FNumbering.Meet(Number); }) {}

// Sorting makes Meet hand out file numbers in ascending order of the caller's numbers. For
// example, a plan {9, 4, 7} on a fresh numbering gives 4→1, 7→2, 9→3.
void TPDFOutputWriter::Plan(std::vector<int32_t> Numbers) {
  if (!std::is_sorted(Numbers.begin(), Numbers.end())) std::sort(Numbers.begin(), Numbers.end());
  for (int32_t number : Numbers) FNumbering.Meet(number);
}

void TPDFOutputWriter::WriteHeader(std::string_view Version) {
  FOut.Append("%PDF-");
  FOut.Append(Version);
  FOut.Append("\n%\xE2\xE3\xCF\xD3\n");
}

// The ObjNum check comes before any state changes, so a rejected object leaves no trace in the
// record or in the output.
void TPDFOutputWriter::BeginObject(int32_t ObjNum, int32_t GenNum) {
  if (ObjNum < 1) throw EListError("Object number out of range");
  // FFirstWriteOf stores an index into FWritten plus one as uint32_t, so the count of writes plus
  // one must stay within 32 bits.
  if (FWritten.size() >= UINT32_MAX - 1) throw EWriteError("Too many objects for one file");
  const int32_t fileNumber = FNumbering.Meet(ObjNum);
  // The clamp turns 70000 into 65535 and -3 into 0. The table reads Generation from the record, so
  // the object line and its table entry agree.
  const int32_t generation = std::clamp(GenNum, 0, kMaxGeneration);
  // The vector grows on demand. Index 0 is never used, because file numbers start at 1.
  if (static_cast<size_t>(fileNumber) >= FFirstWriteOf.size())
    FFirstWriteOf.resize(static_cast<size_t>(fileNumber) + 1, 0);
  // Only the first write of a file number is recorded. A later write with the same number is
  // appended to FWritten but is not what the table points to.
  if (FFirstWriteOf[static_cast<size_t>(fileNumber)] == 0)
    FFirstWriteOf[static_cast<size_t>(fileNumber)] = static_cast<uint32_t>(FWritten.size() + 1);
  FWritten.push_back({FOut.Position(), 0, ObjNum, fileNumber, generation});
  AppendDecimal(FOut, fileNumber);
  FOut.Append(' ');
  AppendDecimal(FOut, generation);
  FOut.Append(" obj\n");
}

void TPDFOutputWriter::EndObject() {
  FOut.Append("endobj\n");
  // Measured from the position recorded in BeginObject to just after "endobj\n", so the header
  // line is included in the length.
  FWritten.back().Length = FOut.Position() - FWritten.back().Position;
}

void TPDFOutputWriter::AppendCompact(std::string_view Text, const TReferenceRenumbering& Renumber) {
  FCompact.clear();
  const size_t rest = AppendCompactObjectText(Text, FCompact, &Renumber);
  FOut.Append(FCompact);
  FOut.Append(Text.substr(rest));
  // When AppendCompactObjectText stopped early, the untouched tail of Text (stream data) was
  // written last, so its last byte decides whether a line feed is needed. Otherwise the last byte
  // of the compact text decides, and '\0' on empty input forces the line feed.
  const char last = rest < Text.size() ? Text.back() : FCompact.empty() ? '\0' : FCompact.back();
  if (last != '\n') FOut.Append('\n');
}

void TPDFOutputWriter::AddObjectText(int32_t ObjNum, int32_t GenNum, std::string_view Text) {
  BeginObject(ObjNum, GenNum);
  AppendCompact(Text, FMeet);
  EndObject();
}

void TPDFOutputWriter::AddObject(int32_t ObjNum, int32_t GenNum, TPDFObject& Obj) {
  if (ObjNum < 1) throw EListError("Object number out of range");
  // Encrypted for the number and generation the file will name.
  if (FEncryption) FEncryption(Obj, FNumbering.Meet(ObjNum), std::clamp(GenNum, 0, kMaxGeneration));
  FScratch.clear();
  Obj.OutputTo(FScratch);
  AddObjectText(ObjNum, GenNum, FScratch);
  // A buffer that grew beyond 1 MiB is released rather than cleared, so one large object does not
  // hold memory for the rest of the file.
  if (FScratch.capacity() > (size_t{1} << 20)) std::string().swap(FScratch);  // a picture's text is not kept
}

void TPDFOutputWriter::AddStoredStream(int32_t ObjNum, int32_t GenNum, const TPDFStream& Stream,
                                       TStream& Source, const TPDFStoredRange& Data) {
  BeginObject(ObjNum, GenNum);
  AppendCompact(Stream.OutputHead(), FMeet);
  FOut.AppendFrom(Source, Data.Position, Data.Length);
  FOut.Append(TPDFStream::kDataTail);
  FOut.Append('\n');
  EndObject();
}

// Builds one 20-byte table entry. For example, First 17, Second 0 and 'n' give "0000000017 00000 n
// " followed by a line feed.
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

const TPDFOutputWriter::TWrittenObject* TPDFOutputWriter::FirstWrite(int32_t Number) const {
  const auto fileNumber = static_cast<size_t>(FNumbering.Find(Number));
  // File number 0 means the number was never met. A slot beyond the vector, or a zero slot, means
  // it was met (by a reference) but never written.
  if (fileNumber == 0 || fileNumber >= FFirstWriteOf.size() || FFirstWriteOf[fileNumber] == 0) return nullptr;
  return &FWritten[FFirstWriteOf[fileNumber] - 1];
}

int64_t TPDFOutputWriter::WriteTrailer(TPDFDictionary* Trailer, int64_t Offset) {
  const int64_t startXRef = FOut.Position() + Offset;
  if (startXRef < 0) throw EWriteError("Cross-reference position out of range");
  // Every number the file gave lies within the table: one written, or one met (a reference to an
  // object the caller never wrote) and then free.
  const auto largest = static_cast<size_t>(FNumbering.Count());
  // Numbers met only through references after the last write have no slot yet; the resize gives
  // them zero slots, which makes them free entries.
  if (FFirstWriteOf.size() < largest + 1) FFirstWriteOf.resize(largest + 1, 0);
  // All positions are checked before the first table byte is appended, so an offset that does not
  // fit throws before any part of the table is written.
  for (size_t n = 1; n <= largest; ++n) {
    if (FFirstWriteOf[n] == 0) continue;
    const int64_t at = FWritten[FFirstWriteOf[n] - 1].Position + Offset;
    if (at < 0 || at > kMaxTableOffset)
      throw EWriteError("Object position does not fit a cross-reference table");
  }

  // One subsection; the free entries (numbers met, never written) chained from entry 0.
  FOut.Append("xref\n0 ");
  AppendDecimal(FOut, static_cast<int64_t>(largest) + 1);
  FOut.Append('\n');
  auto nextFree = [&](size_t From) {
    for (size_t n = From; n <= largest; ++n)
      if (FFirstWriteOf[n] == 0) return static_cast<int64_t>(n);
    return int64_t{0};
  };
  // Each free entry holds the next free number, and the last one holds 0. For example, with
  // largest 4 and only 1 and 3 written, entry 0 points to 2, entry 2 points to 4, and entry 4
  // points to 0.
  int64_t free = nextFree(1);
  AppendEntry(free, kMaxGeneration, 'f');
  for (size_t n = 1; n <= largest; ++n) {
    if (FFirstWriteOf[n] != 0) {
      const TWrittenObject& object = FWritten[FFirstWriteOf[n] - 1];
      AppendEntry(object.Position + Offset, object.Generation, 'n');
    } else {
      free = nextFree(n + 1);
      AppendEntry(free, 1, 'f');
    }
  }

  const auto size = static_cast<int64_t>(largest) + 1;
  FOut.Append("trailer\n");
  std::string trailer = "<< >>\n";
  if (Trailer != nullptr) {
    // An existing numeric /Size is overwritten in place; otherwise one is added, so the trailer
    // always carries the table's size.
    if (auto* number = PDFCast<TPDFNumeric>(Trailer->FindValueByKeyName("Size", false)))
      number->SetTo(static_cast<double>(size));
    else
      Trailer->Add("Size", Trailer->Owner()->NewNumeric(static_cast<double>(size)));
    Trailer->Output(trailer);
  }
  // Nothing is written after the trailer: a reference to an object not written names nothing.
  const TReferenceRenumbering written = [this, largest](int64_t Number) -> int32_t {
    // Returns the file number only when that number has a first write within the table; otherwise
    // it returns 0.
    const auto fileNumber = static_cast<size_t>(FNumbering.Find(Number));
    return fileNumber > 0 && fileNumber <= largest && FFirstWriteOf[fileNumber] != 0
               ? static_cast<int32_t>(fileNumber)
               : 0;
  };
  AppendCompact(trailer, written);
  FOut.Append("startxref\n");
  // startxref includes Offset, like the table entries, so both positions are counted from the same
  // origin.
  AppendDecimal(FOut, startXRef);
  FOut.Append("\n%%EOF\n");
  FOut.Flush();
  return size;
}

void TPDFOutputWriter::Resume(int64_t Position, std::vector<TWrittenObject> Written,
                              TPDFOutputNumbering Numbering) {
  // Density guarantees that file numbers run 1..Count(), so firstWriteOf, sized Count()+1, has a
  // slot for every valid record.
  if (!Numbering.Dense()) throw EReadError("Written objects' record is damaged");
  std::vector<uint32_t> firstWriteOf(static_cast<size_t>(Numbering.Count()) + 1, 0);
  for (size_t i = 0; i < Written.size(); ++i) {
    const TWrittenObject& object = Written[i];
    // Requiring Find to match also bounds FileNumber by Count(), so the index below cannot
    // overrun.
    if (object.FileNumber < 1 || Numbering.Find(object.Number) != object.FileNumber)
      throw EReadError("Written objects' record is damaged");
    auto& first = firstWriteOf[static_cast<size_t>(object.FileNumber)];
    if (first == 0) first = static_cast<uint32_t>(i + 1);
  }
  // Every check has passed before this line, so a damaged record throws and leaves the writer's
  // output position and record unchanged.
  FOut.Reposition(Position);
  FWritten = std::move(Written);
  FFirstWriteOf = std::move(firstWriteOf);
  FNumbering = std::move(Numbering);
}

}  // namespace zenta
