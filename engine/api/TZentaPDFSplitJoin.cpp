// The file-to-file jobs of the split and the join. Inputs are opened first (401), then the output
// is checked (402: it never replaces an input) and written aside (403), and it takes the target's
// place only when complete.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "engine/api/EngineFailureCode.h"
#include "engine/api/InputFile.h"
#include "engine/api/OutputSaveStamp.h"
#include "engine/api/ProtectedInput.h"
#include "engine/api/TZentaPDF.h"
#include "engine/base/AnsiCodePage.h"
#include "engine/base/PageRangeList.h"
#include "engine/direct/TDizazPDFDestinationIndex.h"
#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFJoin.h"
#include "engine/direct/TDizazPDFPageIndex.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/io/OutputPathChecks.h"
#include "engine/io/TFileIdentity.h"
#include "engine/io/TZentaPDFStagedOutput.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "engine/security/TPlainAgain.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFReferenceMove.h"
#include "engine/syntax/TPDFScratchArena.h"
#include "engine/xref/TDizazPDFReaderState.h"
#include "engine/xref/TPDFObjectStreamCache.h"

namespace zenta {
namespace {

constexpr const char* kOutputVersion = "1.4";
// The decoded object streams a split keeps between its calls (a call itself may hold more, up to
// the reader's own budget).
constexpr size_t kKeptObjectStreamBytes = size_t{64} << 20;

// Trims the object streams kept for the next call to their budget however the call ends.
struct TKeptObjectStreamsTrim {
  std::shared_ptr<TPDFObjectStreamCache>& Kept;
  ~TKeptObjectStreamsTrim() {
    if (Kept != nullptr) Kept->TrimTo(kKeptObjectStreamBytes);
  }
};

// Writes Object through the writer's encryption step. An object the view keeps (Kept names the
// handler that encrypted it) is brought back to plain afterwards, also when writing fails.
void WriteEncrypted(TDizazPDFWriter& Writer, int32_t ObjNum, int32_t GenNum, TPDFObject& Object,
                    const TPDFSecurityHandler* Kept) {
  std::optional<TPlainAgain> plainAgain;
  if (Kept != nullptr)
    plainAgain.emplace(*Kept, Object, Writer.FileNumber(ObjNum), std::clamp(GenNum, 0, 65535));
  Writer.AddObject(ObjNum, GenNum, Object);
}

}  // namespace

std::unique_ptr<TZentaPDFWideFileStream> TZentaPDF::OpenInput(const WideString& InputFileName) {
  try {
    return OpenInputFile(InputFileName);
  } catch (...) {
    FLastErrorCode.SetFromCurrentFailure(zecInputNotLoaded);
    return nullptr;
  }
}

TZentaPDF::TKnownSplitInput TZentaPDF::OpenSplitInput(TZentaPDFWideFileStream& Input,
                                                      std::optional<TDizazPDFReader>& Reader) {
  // What an earlier call learnt of the input, while it is the same file unchanged.
  TKnownSplitInput known;
  TFileIdentity identity;
  known.Identified = FileIdentityOf(Input, identity);
  std::shared_ptr<const TDizazPDFReaderState> state;
  std::shared_ptr<TBlockReadCache> blocks;
  std::shared_ptr<TPDFObjectStreamCache> objectStreams;
  if (known.Identified && FSplitInputState != nullptr && identity == FSplitInputIdentity) {
    state = std::move(FSplitInputState);
    known.Pages = std::move(FSplitInputPages);
    blocks = std::move(FSplitInputBlocks);
    objectStreams = std::move(FSplitInputObjectStreams);
    known.Destinations = std::move(FSplitInputDestinations);
  }
  FSplitInputState.reset();
  FSplitInputPages.reset();
  FSplitInputBlocks.reset();
  FSplitInputObjectStreams.reset();
  FSplitInputDestinations.reset();
  if (state != nullptr)
    Reader.emplace(Input, std::move(state), std::move(blocks), std::move(objectStreams));
  else
    Reader.emplace(Input);
  if (Reader->ErrorCode() != TDizazPDFErrorCode::ecNone) return known;
  if (known.Identified) {
    FSplitInputState = Reader->State();
    FSplitInputBlocks = Reader->Blocks();
    // A protected file's object streams are decoded from decrypted data once a password opens
    // it (into a cache of the reader's own): none is kept.
    if (!Reader->IsEncrypted()) FSplitInputObjectStreams = Reader->ObjectStreams();
    FSplitInputIdentity = identity;
  }
  // The page index of an earlier call holds the root node's kids: its other entries stand in
  // for the node, which is then not parsed again (a protected file's is, to be decrypted).
  if (known.Pages != nullptr && !known.Pages->RootText.empty() && !Reader->IsEncrypted())
    Reader->UseStandIn(known.Pages->RootNum, known.Pages->RootText);
  return known;
}

int32_t TZentaPDF::FilePageCount(const WideString& InputFileName, const WideString& Password) {
  FLastErrorCode = zecNone;
  const std::unique_ptr<TZentaPDFWideFileStream> input = OpenInput(InputFileName);
  if (input == nullptr) return 0;
  const TKeptObjectStreamsTrim trimKept{FSplitInputObjectStreams};
  try {
    std::optional<TDizazPDFReader> opened;
    TKnownSplitInput known = OpenSplitInput(*input, opened);
    TDizazPDFReader& reader = *opened;
    if (reader.ErrorCode() != TDizazPDFErrorCode::ecNone) {
      FLastErrorCode = zecInputDamaged;
      return 0;
    }
    TDizazPDFInfo info(reader, "", false);
    if (const TZentaPDFErrorCode refused = OpenProtectedInput(info, Password); refused != zecNone) {
      FLastErrorCode = refused;
      return 0;
    }
    info.GetBasic();
    TDizazPDFDocument view(reader);
    view.DizazInfo = &info;
    view.UsePageIndex(std::move(known.Pages));
    if (known.Identified) {
      FSplitInputPages = view.PageIndex();
      FSplitInputDestinations = std::move(known.Destinations);
    }
    const int32_t pages = view.PageCount();
    if (pages < 1) FLastErrorCode = zecNoPagesListed;
    return std::max(pages, 0);
  } catch (...) {
    FLastErrorCode.SetFromCurrentFailure(zecInputDamaged);
    return 0;
  }
}

int32_t TZentaPDF::ExtractFilePages(const WideString& InputFileName, const WideString& Password,
                                    const WideString& OutputFileName, const WideString& RangeList) {
  return ExtractPages(InputFileName, Password, OutputFileName, RangeList, false);
}

int32_t TZentaPDF::ExtractFilePagesAsSaved(const WideString& InputFileName, const WideString& Password,
                                           const WideString& OutputFileName, const WideString& RangeList) {
  return ExtractPages(InputFileName, Password, OutputFileName, RangeList, true);
}

int32_t TZentaPDF::ExtractPages(const WideString& InputFileName, const WideString& Password,
                                const WideString& OutputFileName, const WideString& RangeList, bool AsSaved) {
  int32_t result = 0;
  FLastErrorCode = zecNone;
  const std::unique_ptr<TZentaPDFWideFileStream> input = OpenInput(InputFileName);
  if (input == nullptr) return result;
  if (!OutputMayBeWritten(OutputFileName, {InputFileName})) {
    FLastErrorCode = zecOutputNotReplaceable;
    return result;
  }
  const TKeptObjectStreamsTrim trimKept{FSplitInputObjectStreams};
  std::unique_ptr<TZentaPDFStagedOutput> output;
  try {
    output = std::make_unique<TZentaPDFStagedOutput>(OutputFileName, TSyncWhenReplacing{});
  } catch (...) {
    FLastErrorCode.SetFromCurrentFailure(zecOutputNotWritten);
    return result;
  }
  // From here on the staged output is discarded unless committed.
  try {
    std::optional<TDizazPDFReader> opened;
    TKnownSplitInput known = OpenSplitInput(*input, opened);
    TDizazPDFReader& reader = *opened;
    if (reader.ErrorCode() != TDizazPDFErrorCode::ecNone) {
      FLastErrorCode = zecInputDamaged;
      return result;
    }
    // A protected input is read decrypted and written encrypted again, each object for the number
    // it is written under, with the input's /Encrypt dictionary and first /ID string.
    TDizazPDFInfo info(reader, "", false);
    if (const TZentaPDFErrorCode refused = OpenProtectedInput(info, Password); refused != zecNone) {
      FLastErrorCode = refused;
      return result;
    }
    const bool protectedInput = info.Encrypted() == TDizazPDFEncrypted::spEncrypted;
    info.GetBasic();
    result = 1;
    const bool hadID = reader.TrailerDict() != nullptr && reader.TrailerDict()->FindIndexByKeyName("ID") >= 0;
    reader.FixTrailer();
    // The keys of a protected input without /ID were made with an empty one: a new /ID would
    // change them for every reader of the output.
    if (protectedInput && !hadID) reader.TrailerDict()->DeleteEntryByKeyName("ID");

    TDizazPDFWriter writer(output->Stream());
    writer.New(kOutputVersion);
    TDizazPDFDocument view(reader);
    view.DizazInfo = &info;
    view.UsePageIndex(std::move(known.Pages));
    if (known.Identified) FSplitInputPages = view.PageIndex();
    TZentaPDFPageList pages;
    ParsePageRangeList(AnsiFromWide(RangeList), 1, view.PageCount(), false, false, false, true, false, pages);
    if (pages.empty()) {
      FLastErrorCode = zecNoPagesListed;
    } else {
      SetSubProgress(0.5, 0);
      view.OnProgress = [this](int32_t Step) { ReportProgress(Step); };
      view.UseDestinationIndex(std::move(known.Destinations));
      // Before the collection, which then carries the stamped catalog and information.
      const int32_t newInfo = AsSaved ? StampAsSaved(view, info.GetMetadata(), FStampedPacket) : 0;
      if (!view.ExtractObjects(pages, true)) {
        FLastErrorCode = zecInputDamaged;
        return result;
      }
      if (known.Identified) FSplitInputDestinations = view.DestinationIndex();
      SetSubProgress(0.5, 50);
      TPDFScratchArena scratch;
      const int count = view.ExtractObjectCount();
      // An unchanged stream of a file that is not protected comes without its data, which goes
      // from the input to the output by ranges. (A protected file's objects are read whole, to be
      // decrypted and encrypted again.)
      const bool byRanges = !reader.IsEncrypted();
      // Each object is encrypted for the number the file gives it (so the encryption dictionary,
      // which stays plain, is written as text).
      const int32_t encryptNum = protectedInput ? info.Crypt().Handler().Encryption().DictionaryObjNum : 0;
      if (protectedInput)
        writer.SetObjectEncryption([&info](TPDFObject& Object, int32_t ObjNum, int32_t GenNum) {
          info.Crypt().EncryptObject(Object, ObjNum, GenNum);
        });
      // Written in the order of their numbers, which the file numbers 1..N.
      std::vector<int32_t> numbers;
      numbers.reserve(static_cast<size_t>(count) + 1);
      for (int i = 1; i <= count; ++i) numbers.push_back(view.GetExtractObjectNumber(i));
      std::sort(numbers.begin(), numbers.end());
      writer.Plan(numbers);
      if (newInfo > 0) writer.Plan({newInfo});
      for (int i = 1; i <= count; ++i) {
        ReportProgress(static_cast<int32_t>(int64_t{i} * 100 / count));
        const int32_t number = numbers[static_cast<size_t>(i - 1)];
        std::optional<TPDFStoredRange> data;
        TPDFStructure& arena = scratch.Next();
        TPDFObject* object = byRanges && view.ChangedObject(number) == nullptr
                                 ? reader.GetObjectHead(number, arena, data)
                                 : view.GetObject(number, &arena);
        // Object and cross-reference streams mean nothing in a file with a classic table; a
        // reference to a number the file does not hold names nothing and is written as null.
        if (object == nullptr || IsObjectOrXRefStream(object)) {
          writer.AddObject(number, view.GetGenNum(number), "null");
          continue;
        }
        object = MoveReferences(object, 0, view.ObjectCount(), nullptr);
        if (auto* stored = data ? PDFCast<TPDFStream>(object) : nullptr)
          writer.AddStoredStream(number, view.GetGenNum(number), *stored, reader.InputStream(), *data);
        else if (protectedInput && number != encryptNum)
          WriteEncrypted(writer, number, view.GetGenNum(number), *object,
                         object == view.ChangedObject(number) ? &info.Crypt().OutputHandler() : nullptr);
        else
          writer.AddObject(number, view.GetGenNum(number), object->Output());
        scratch.LetGoAfter(object);
      }
      // An information dictionary made for the stamp is reached from the trailer alone.
      if (newInfo > 0) {
        TPDFObject& made = *view.ChangedObject(newInfo);
        if (protectedInput)
          WriteEncrypted(writer, newInfo, 0, made, &info.Crypt().OutputHandler());
        else
          writer.AddObject(newInfo, 0, made.Output());
      }
      ReportProgressDone();
    }
    if (TPDFDictionary* trailer = reader.TrailerDict())
      MoveReferences(trailer, 0, view.ObjectCount(), nullptr);
    writer.AddTrailer(reader.TrailerDict(), 0);
    // A file without pages is no output: it would replace the file there, or stand in for one.
    if (FLastErrorCode == zecNone) output->Commit();
  } catch (...) {
    FLastErrorCode.SetFromCurrentFailure(zecOutputNotWritten);
  }
  return result;
}

int32_t TZentaPDF::MergeFiles(const WideString& FirstFileName, const WideString& SecondFileName,
                              const WideString& OutputFileName) {
  FLastErrorCode = zecNone;
  const std::unique_ptr<TZentaPDFWideFileStream> first = OpenInput(FirstFileName);
  const std::unique_ptr<TZentaPDFWideFileStream> second =
      first != nullptr ? OpenInput(SecondFileName) : nullptr;
  if (second == nullptr) return 0;
  if (!OutputMayBeWritten(OutputFileName, {FirstFileName, SecondFileName})) {
    FLastErrorCode = zecOutputNotReplaceable;
    return 0;
  }
  try {
    TZentaPDFStagedOutput output(OutputFileName, TSyncWhenReplacing{});
    const int32_t result = MergeStreams(*first, *second, output.Stream());
    if (result == 1) output.Commit();
    return result;
  } catch (...) {
    FLastErrorCode.SetFromCurrentFailure(zecOutputNotWritten);
    return 0;
  }
}

int32_t TZentaPDF::MergeStreams(TStream& FirstStream, TStream& SecondStream, TStream& OutputStream) {
  TDizazPDFReader firstReader(FirstStream);
  TDizazPDFDocument firstView(firstReader);
  TDizazPDFInfo firstInfo(firstReader, "", false);
  TDizazPDFReader secondReader(SecondStream);
  TDizazPDFDocument secondView(secondReader);
  TDizazPDFInfo secondInfo(secondReader, "", false);
  if (firstInfo.SecurityInfo(0) != "0" || secondInfo.SecurityInfo(0) != "0") {
    FLastErrorCode = zecInputEncrypted;
    return 0;
  }
  if (firstReader.ErrorCode() != TDizazPDFErrorCode::ecNone ||
      secondReader.ErrorCode() != TDizazPDFErrorCode::ecNone) {
    FLastErrorCode = zecInputDamaged;
    return 0;
  }
  firstReader.FixTrailer();
  secondReader.FixTrailer();

  // Everything is linked before the first byte is written: a join that cannot be made writes
  // nothing.
  TDizazPDFJoin join(firstView);
  if (!join.Start() || !join.Append(secondView)) {
    FLastErrorCode = zecInputDamaged;
    return 0;
  }
  TDizazPDFWriter writer(OutputStream);
  writer.New(kOutputVersion);
  auto progress = [this](int32_t Step) { ReportProgress(Step); };
  SetSubProgress(0.75, 0);
  join.WriteFirst(writer, progress);
  SetSubProgress(0.25, 75);
  join.WriteAppended(writer, secondView, progress);
  join.Finish(writer, firstReader.TrailerDict());
  return 1;
}

}  // namespace zenta
