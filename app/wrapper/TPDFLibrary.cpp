/*
 * Wraps one engine object for the windows. The constructor creates it with a document whose ID is
 * kept as the default. Most methods pass their arguments on, turning enumerations, colours and
 * font records into the engine's integers and names. ForgetFiles replaces the engine object
 * outright and hands freed heap back to the system. The static inspection methods use no engine
 * object: they build readers of the file on the stack and return only plain values. The default
 * font is looked up lazily, on first use.
 */
#include "app/wrapper/TPDFLibrary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/wrapper/FreedMemory.h"
#include "app/wrapper/WrapperColors.h"
#include "app/wrapper/WrapperFontNames.h"
#include "engine/api/EngineFailureCode.h"
#include "engine/api/InputFile.h"
#include "engine/api/ProtectedInput.h"
#include "engine/api/TZentaPDF.h"
#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"

namespace folivane {
namespace {

// The entry numbers GetInformation and SetInformation take; each getter and setter passes one.
enum TInformationKey : int32_t {
  kAuthor = 1,
  kTitle = 2,
  kSubject = 3,
  kKeywords = 4,
  kCreator = 5,
  kProducer = 6
};

// The engine's unit codes; every unit but inches is sent as kEngineMillimetres.
constexpr int32_t kEngineMillimetres = 1;
constexpr int32_t kEngineInches = 2;

}  // namespace

TPDFLibrary::TPDFLibrary() : FPDFLib(std::make_unique<zenta::TZentaPDF>()) {
  // Kept so DefaultDocumentID can name this document later.
  FDefaultDocumentID = FPDFLib->NewDocument();
}

void TPDFLibrary::ChooseDefaultFontOnce() const {
  // The flag is set first, so the installed families are listed at most once per object whatever
  // the result; the members it fills are mutable for the const callers.
  if (FDefaultFontChosen) return;
  FDefaultFontChosen = true;
  FDefaultFontName = ChooseDefaultFont(InstalledFontFamilies());
  // An empty name from ChooseDefaultFont marks the default font invalid.
  FDefaultFontValid = !FDefaultFontName.empty();
  FDefaultFont.Name = FDefaultFontName;
}

TPDFLibrary::~TPDFLibrary() = default;

void TPDFLibrary::ForgetFiles() {
  // The old engine is destroyed before the new one is built, so both never hold their documents at
  // once. ReturnFreedMemory then runs after the old blocks are freed.
  FPDFLib.reset();
  FPDFLib = std::make_unique<zenta::TZentaPDF>();
  // A new ID replaces the stored one; document IDs from before belong to the dropped engine.
  FDefaultDocumentID = FPDFLib->NewDocument();
  ReturnFreedMemory();
}

int32_t TPDFLibrary::LoadDocumentFile(const WideString& Path, const WideString& Password) {
  // Any result but 1 is replaced by LastErrorCode, so the caller gets the reason instead of the
  // failure flag.
  return FPDFLib->LoadFromFile(Path, Password) == 1 ? 1 : FPDFLib->LastErrorCode();
}

int32_t TPDFLibrary::LoadDocumentStream(zenta::TStream& Stream, const WideString& Password) {
  return FPDFLib->LoadFromStream(Stream, Password) == 1 ? 1 : FPDFLib->LastErrorCode();
}

int32_t TPDFLibrary::NewDocument() { return FPDFLib->NewDocument(); }
int32_t TPDFLibrary::SelectDocument(int32_t DocumentID) { return FPDFLib->SelectDocument(DocumentID); }
int32_t TPDFLibrary::RemoveDocument(int32_t DocumentID) { return FPDFLib->RemoveDocument(DocumentID); }
int32_t TPDFLibrary::SelectedDocument() { return FPDFLib->SelectedDocument(); }
int32_t TPDFLibrary::SaveToFile(const WideString& FileName) { return FPDFLib->SaveToFile(FileName); }
int32_t TPDFLibrary::DocumentCount() const { return FPDFLib->DocumentCount(); }
int32_t TPDFLibrary::LastErrorCode() const { return FPDFLib->LastErrorCode(); }
std::string TPDFLibrary::LastErrorReason() const { return FPDFLib->LastErrorReason(); }

void TPDFLibrary::SetPageMeasurementUnits(TPDFMeasurementUnits Units) {
  FPageMeasurementUnits = Units;
  // FPageMeasurementUnits keeps the distinction the engine does not get: centimetres are sent as
  // millimetres but still reported as centimetres by PageMeasurementUnits.
  FPDFLib->SetMeasurementUnits(Units == TPDFMeasurementUnits::pmuInchs ? kEngineInches : kEngineMillimetres);
}

int32_t TPDFLibrary::SetOrigin(TPDFOriginCoord Coord) {
  // The enumeration's value is passed on unchanged as the engine's integer.
  return FPDFLib->SetOrigin(static_cast<int32_t>(Coord));
}

WideString TPDFLibrary::Author() { return FPDFLib->GetInformation(kAuthor); }
WideString TPDFLibrary::Title() { return FPDFLib->GetInformation(kTitle); }
WideString TPDFLibrary::Subject() { return FPDFLib->GetInformation(kSubject); }
WideString TPDFLibrary::Keywords() { return FPDFLib->GetInformation(kKeywords); }
WideString TPDFLibrary::Creator() { return FPDFLib->GetInformation(kCreator); }
WideString TPDFLibrary::Producer() { return FPDFLib->GetInformation(kProducer); }
void TPDFLibrary::SetAuthor(const WideString& Value) { FPDFLib->SetInformation(kAuthor, Value); }
void TPDFLibrary::SetTitle(const WideString& Value) { FPDFLib->SetInformation(kTitle, Value); }
void TPDFLibrary::SetSubject(const WideString& Value) { FPDFLib->SetInformation(kSubject, Value); }
void TPDFLibrary::SetKeywords(const WideString& Value) { FPDFLib->SetInformation(kKeywords, Value); }
void TPDFLibrary::SetCreator(const WideString& Value) { FPDFLib->SetInformation(kCreator, Value); }
void TPDFLibrary::SetProducer(const WideString& Value) { FPDFLib->SetInformation(kProducer, Value); }

int32_t TPDFLibrary::PageCount() { return FPDFLib->PageCount(); }
int32_t TPDFLibrary::SelectPage(int32_t PageId) { return FPDFLib->SelectPage(PageId); }
int32_t TPDFLibrary::FirstListedPage(int32_t PageId) { return FPDFLib->FirstListedPage(PageId); }
int32_t TPDFLibrary::DeletePages(int32_t StartPage, int32_t PageCount) {
  return FPDFLib->DeletePages(StartPage, PageCount);
}
bool TPDFLibrary::DeletePages2(int32_t StartPage, int32_t PageCount) {
  return FPDFLib->DeletePages(StartPage, PageCount) != 0;
}
int32_t TPDFLibrary::AddStandardFont(int32_t StandardFontID) {
  return FPDFLib->AddStandardFont(StandardFontID);
}

int32_t TPDFLibrary::AddTrueTypeFont(const TFontRecord& Font, int32_t Embed) {
  // EngineFontName builds the engine's name for the record; the subsetted overload below uses
  // SubsettedFontName instead.
  return FPDFLib->AddTrueTypeFont(EngineFontName(Font), Embed);
}

int32_t TPDFLibrary::AddTrueTypeSubsettedFont(const TFontRecord& Font, const WideString& SubsetChars) {
  return FPDFLib->AddTrueTypeSubsettedFont(SubsettedFontName(Font), SubsetChars, 0);
}

int32_t TPDFLibrary::AddTrueTypeSubsettedFont(const WideString& FontName, const WideString& SubsetChars) {
  return FPDFLib->AddTrueTypeSubsettedFont(FontName, SubsetChars, 0);
}

int32_t TPDFLibrary::AddType1Font(const WideString& FileName) { return FPDFLib->AddType1Font(FileName); }

int32_t TPDFLibrary::SelectFont(int32_t FontId) { return FPDFLib->SelectFont(FontId); }
int32_t TPDFLibrary::SetTextSize(double TextSize) { return FPDFLib->SetTextSize(TextSize); }

int32_t TPDFLibrary::SetTextColor(TColorValue TextColor) {
  // The components are taken as red, green, blue in index order.
  const auto rgb = ColorComponents(TextColor);
  return FPDFLib->SetTextColor(rgb[0], rgb[1], rgb[2]);
}

int32_t TPDFLibrary::SetTextUnderline(TPDFTextUnderline Underline) {
  return FPDFLib->SetTextUnderline(static_cast<int32_t>(Underline));
}

int32_t TPDFLibrary::SetTransparency(int32_t Trans) { return FPDFLib->SetTransparency(Trans); }

int32_t TPDFLibrary::DrawRotatedText(double XPos, double YPos, double Angle, const WideString& Text) {
  return FPDFLib->DrawRotatedText(XPos, YPos, Angle, Text);
}

int32_t TPDFLibrary::AddImageFromStream(zenta::TStream& Stream) {
  return FPDFLib->AddImageFromStream(Stream, 0);
}
int32_t TPDFLibrary::SelectImage(int32_t ImageId) { return FPDFLib->SelectImage(ImageId); }
int32_t TPDFLibrary::ImageWidth() { return FPDFLib->ImageWidth(); }
int32_t TPDFLibrary::ImageHeight() { return FPDFLib->ImageHeight(); }

int32_t TPDFLibrary::DrawImage(double Left, double Top, double Width, double Height) {
  return FPDFLib->DrawImage(Left, Top, Width, Height);
}

int32_t TPDFLibrary::Encrypt(const WideString& Owner, const WideString& User, TPDFEncryptStrength Strength,
                             int32_t Permissions) {
  return FPDFLib->Encrypt(Owner, User, static_cast<int32_t>(Strength), Permissions);
}

bool TPDFLibrary::StrengthTakesPassword(const WideString& Password, TPDFEncryptStrength Strength) {
  // Static, so a password can be checked before any engine object or run exists.
  return zenta::TZentaPDF::StrengthTakesPassword(Password, static_cast<int32_t>(Strength));
}

int32_t TPDFLibrary::EncodePermissions(bool CanPrint, bool CanCopy, bool CanChange, bool CanAddNotes,
                                       bool CanFillFields, bool CanCopyAccess, bool CanAssemble,
                                       bool CanPrintFull) {
  return zenta::TZentaPDF::EncodePermissions(CanPrint, CanCopy, CanChange, CanAddNotes, CanFillFields,
                                             CanCopyAccess, CanAssemble, CanPrintFull);
}

int32_t TPDFLibrary::ExtractFilePages(const WideString& SourceFile, const WideString& Password,
                                      const WideString& DestFile, const WideString& RangeList) {
  return FPDFLib->ExtractFilePages(SourceFile, Password, DestFile, RangeList);
}

int32_t TPDFLibrary::ExtractFilePagesAsSaved(const WideString& SourceFile, const WideString& Password,
                                             const WideString& DestFile, const WideString& RangeList) {
  return FPDFLib->ExtractFilePagesAsSaved(SourceFile, Password, DestFile, RangeList);
}

int32_t TPDFLibrary::FilePageCount(const WideString& SourceFile, const WideString& Password) {
  return FPDFLib->FilePageCount(SourceFile, Password);
}

int32_t TPDFLibrary::ClearFilelist(const WideString& ListName) { return FPDFLib->ClearFileList(ListName); }

int32_t TPDFLibrary::AddToFilelist(const WideString& ListName, const WideString& FilePath) {
  return FPDFLib->AddToFileList(ListName, FilePath);
}

int32_t TPDFLibrary::MergeFileList(const WideString& ListName, const WideString& OutFileName) {
  return FPDFLib->MergeFileList(ListName, OutFileName);
}

int32_t TPDFLibrary::MergeFileListAsSaved(const WideString& ListName, const WideString& OutFileName) {
  return FPDFLib->MergeFileListAsSaved(ListName, OutFileName);
}

int32_t TPDFLibrary::DecryptFile(const WideString& SourceFile, const WideString& DestFile,
                                 const WideString& Password) {
  return FPDFLib->DecryptFile(SourceFile, DestFile, Password);
}

TFileProtection TPDFLibrary::FileProtection(const WideString& FileName) {
  return InspectFile(FileName).Protection;
}

TFileInspection TPDFLibrary::InspectFile(const WideString& FileName) {
  TFileInspection inspection;
  const std::string name = zenta::FileNameFromWide(FileName);
  // The system's answer first: a missing or refused file is told apart by its errno. Not
  // blocking, so that a pipe under that name is answered instead of waited for.
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat status {};
  // looked is true only when both open and fstat succeeded.
  const bool looked = descriptor >= 0 && ::fstat(descriptor, &status) == 0;
  // errno is read before close so close cannot overwrite it. A directory opens read-only without
  // error, so EISDIR is set by hand; any other opened file gets 0.
  const int error = descriptor < 0 || !looked ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
  if (descriptor >= 0) ::close(descriptor);
  // ENOENT gives Missing and every other case NotOpenable. A pipe or device that opened fine is
  // NotOpenable with SystemError 0.
  if (!looked || !S_ISREG(status.st_mode)) {
    // Only a regular file is read: a device or a pipe could give bytes without end.
    inspection.Condition = error == ENOENT ? TFileCondition::Missing : TFileCondition::NotOpenable;
    inspection.SystemError = error;
    return inspection;
  }
  // A zero-length file is reported Empty without any parse.
  if (status.st_size == 0) {
    inspection.Condition = TFileCondition::Empty;
    return inspection;
  }
  try {
    const auto stream = zenta::OpenWideFileStream(FileName, 0x20);
    zenta::TDizazPDFReader reader(*stream);
    switch (reader.ErrorCode()) {
      case zenta::TDizazPDFErrorCode::ecNone:
        break;
      case zenta::TDizazPDFErrorCode::ecBadHeader:
        inspection.Condition = TFileCondition::NotPdf;
        return inspection;
      case zenta::TDizazPDFErrorCode::ecBadTrailer:
        inspection.Condition = TFileCondition::Damaged;
        return inspection;
    }
    // Readable is set before protection is asked; an exception from TDizazPDFInfo below still
    // overwrites it with Damaged.
    inspection.Condition = TFileCondition::Readable;
    // The information object is a temporary used only for Encrypted().
    switch (zenta::TDizazPDFInfo(reader, "", false).Encrypted()) {
      case zenta::TDizazPDFEncrypted::spDecrypted:
        inspection.Protection = TFileProtection::Plain;
        break;
      case zenta::TDizazPDFEncrypted::spEncrypted:
        inspection.Protection = TFileProtection::Protected;
        break;
      case zenta::TDizazPDFEncrypted::spUnknownEncryption:
        inspection.Protection = TFileProtection::Unknown;
        break;
    }
  } catch (const std::exception&) {
    inspection.Condition = TFileCondition::Damaged;
    inspection.Protection = TFileProtection::Unreadable;
  }
  return inspection;
}

namespace {

// Code is 1 on success and an engine code otherwise, with the other fields left default on
// failure.
TFileFacts ReadFacts(const WideString& FileName, const WideString& Password) {
  TFileFacts facts;
  std::unique_ptr<zenta::TZentaPDFWideFileStream> input;
  try {
    // Opening is caught apart from parsing, so the two stages pass different fallbacks to
    // CodeOfCurrentFailure: zecInputNotLoaded here and zecInputDamaged in the later catch.
    input = zenta::OpenInputFile(FileName);
  } catch (...) {
    facts.Code = zenta::CodeOfCurrentFailure(zenta::zecInputNotLoaded);
    return facts;
  }
  try {
    zenta::TDizazPDFReader reader(*input);
    // Any reader error, a bad header included, gives zecInputDamaged; unlike InspectFile, a
    // non-PDF is not told apart here.
    if (reader.ErrorCode() != zenta::TDizazPDFErrorCode::ecNone) {
      facts.Code = zenta::zecInputDamaged;
      return facts;
    }
    zenta::TDizazPDFInfo info(reader, "", false);
    // The password is checked before GetBasic and the page walk, so a refused file is read no
    // further.
    if (const zenta::TZentaPDFErrorCode refused = zenta::OpenProtectedInput(info, Password);
        refused != zenta::zecNone) {
      facts.Code = refused;
      return facts;
    }
    info.GetBasic();
    // The split's and the join's walk: it reads the tree's nodes and tells a page by its text,
    // building no page object.
    zenta::TDizazPDFDocument view(reader);
    // info is declared before view, so it outlives the pointer view holds to it.
    view.DizazInfo = &info;
    // A negative count from the walk is clamped to 0.
    facts.PageCount = std::max(view.PageCount(), 0);
    facts.Title = info.GetInfoValue("Title");
    facts.Subject = info.GetInfoValue("Subject");
    facts.Author = info.GetInfoValue("Author");
    facts.Code = 1;
  } catch (...) {
    // Reset so a page count or title filled before the exception is not returned with the failure
    // code.
    facts = {};
    facts.Code = zenta::CodeOfCurrentFailure(zenta::zecInputDamaged);
  }
  return facts;
}

}  // namespace

TFileFacts TPDFLibrary::ReadFileFacts(const WideString& FileName, const WideString& Password) {
  // ReadFacts is a separate function, so its stream, reader and walk are destroyed on return,
  // before the trim runs; trimming inside it would run while they still hold memory.
  TFileFacts facts = ReadFacts(FileName, Password);
  // The reader, its index and the walk are gone: what they took goes back to the system too.
  ReturnFreedMemory();
  return facts;
}

void TPDFLibrary::SetOnProgress(std::function<void(int32_t Percent)> Handler) {
  FPDFLib->SetOnProgress(std::move(Handler));
}

}  // namespace folivane
