// The plain copy of a protected file: read object by object, each decrypted by the reader, and
// written under its own number into a file with a classic table and no /Encrypt.
#include <memory>
#include <vector>

#include "engine/api/EngineFailureCode.h"
#include "engine/api/InputFile.h"
#include "engine/api/ProtectedInput.h"
#include "engine/api/TZentaPDF.h"
#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/io/OutputPathChecks.h"
#include "engine/io/TZentaPDFStagedOutput.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "engine/security/StreamCryptFilter.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFReferenceMove.h"
#include "engine/syntax/TPDFScratchArena.h"

namespace zenta {
namespace {

constexpr const char* kOutputVersion = "1.4";

}  // namespace

int32_t TZentaPDF::DecryptFile(const WideString& InputFileName, const WideString& OutputFileName,
                               const WideString& Password) {
  int32_t result = 0;
  FLastErrorCode = zecNone;
  const std::unique_ptr<TZentaPDFWideFileStream> input = OpenInput(InputFileName);
  if (input == nullptr) return result;
  if (!OutputMayBeWritten(OutputFileName, {InputFileName})) {
    FLastErrorCode = zecOutputNotReplaceable;
    return result;
  }
  try {
    // Written aside and put in place only when complete.
    TZentaPDFStagedOutput output(OutputFileName, TSyncWhenReplacing{});
    result = DecryptStreams(*input, output.Stream(), Password);
    if (result == 1 && FLastErrorCode == zecNone) output.Commit();
  } catch (...) {
    FLastErrorCode.SetFromCurrentFailure(zecOutputNotWritten);
  }
  return result;
}

int32_t TZentaPDF::DecryptStreams(TStream& InputStream, TStream& OutputStream, const WideString& Password) {
  int32_t result = 0;
  FLastErrorCode = zecNone;
  TDizazPDFReader reader(InputStream);
  if (reader.ErrorCode() != TDizazPDFErrorCode::ecNone) {
    FLastErrorCode = zecInputDamaged;
    return result;
  }
  TDizazPDFInfo info(reader, "", false);
  if (info.Encrypted() != TDizazPDFEncrypted::spEncrypted) {
    FLastErrorCode = zecNotEncrypted;
    return result;
  }
  if (const TZentaPDFErrorCode refused = OpenProtectedInput(info, Password); refused != zecNone) {
    FLastErrorCode = refused;
    return result;
  }
  result = 1;
  const int32_t encryptNum = info.Crypt().Handler().Encryption().DictionaryObjNum;
  reader.FixTrailer();
  TPDFDictionary* trailer = reader.TrailerDict();
  trailer->DeleteEntryByKeyName("Encrypt");

  TDizazPDFWriter writer(OutputStream);
  writer.New(kOutputVersion);
  ResetProgress();
  TPDFScratchArena scratch;
  // The encryption dictionary goes with the protection; the other objects are written and
  // numbered 1..N in the order of their numbers.
  std::vector<int32_t> numbers = reader.UsedObjectNumbers();
  std::erase(numbers, encryptNum);
  writer.Plan(numbers);
  const auto count = static_cast<int64_t>(numbers.size());
  for (int64_t i = 0; i < count; ++i) {
    ReportProgress(static_cast<int32_t>((i + 1) * 100 / count));
    const int32_t number = numbers[static_cast<size_t>(i)];
    const int32_t generation = reader.GetGenNum(number);
    TPDFObject* object = reader.GetObject(number, &scratch.Next());
    // Object and cross-reference streams mean nothing in a file with a classic table; a
    // reference to a number the file does not hold names nothing and is written as null.
    if (object == nullptr || IsObjectOrXRefStream(object)) {
      writer.AddObject(number, generation, "null");
      continue;
    }
    // Data a stream's own crypt filter protected is plain now.
    if (auto* stream = PDFCast<TPDFStream>(object)) DropOwnCryptFilter(*stream);
    object = MoveReferences(object, 0, reader.ObjectCount(), nullptr);
    writer.AddObject(number, generation, object->Output());
    scratch.LetGoAfter(object);
  }
  ReportProgressDone();
  MoveReferences(trailer, 0, reader.ObjectCount(), nullptr);
  writer.AddTrailer(trailer, 0);
  return result;
}

}  // namespace zenta
