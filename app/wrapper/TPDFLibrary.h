#pragma once
// The windows' one door to the engine: owns one engine API object for its whole life and turns the
// windows' values (font records, colours, the enumerations of WrapperTypes.h, booleans) into the
// API's integers, doubles and UTF-16 strings. Almost every method forwards one API call and returns
// its result; exceptions of the API pass through. Not thread-safe: the owning window's thread, or
// its worker while the window is disabled, uses it. Needs no display.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/wrapper/EngineCodes.h"
#include "app/wrapper/WrapperTypes.h"

namespace zenta {
class TStream;
class TZentaPDF;
}  // namespace zenta

namespace folivane {

class TPDFLibrary {
 public:
  // The engine starts with its own blank document and this wrapper adds a second, selected one
  // (DefaultDocumentID). The default font is chosen among the installed families.
  TPDFLibrary();
  ~TPDFLibrary();
  TPDFLibrary(const TPDFLibrary&) = delete;
  TPDFLibrary& operator=(const TPDFLibrary&) = delete;

  // ---- Documents -------------------------------------------------------------------------------
  // 1 when loaded (the new document is selected); otherwise the engine's code (EngineCode):
  // zecInputNotLoaded for a file that is missing, unreadable or does not load, zecWrongPassword
  // for a missing or wrong password. A failure leaves the document list and the selection as
  // they were.
  int32_t LoadDocumentFile(const WideString& Path, const WideString& Password);
  int32_t LoadDocumentStream(zenta::TStream& Stream, const WideString& Password);
  int32_t NewDocument();
  int32_t SelectDocument(int32_t DocumentID);
  int32_t RemoveDocument(int32_t DocumentID);
  int32_t SelectedDocument();
  // The documents the engine holds, its own blank one included.
  int32_t DocumentCount() const;
  int32_t SaveToFile(const WideString& FileName);
  int32_t LastErrorCode() const;
  // What the engine says beyond its last code, where it has words: the system's reason for a
  // failed write, what a refused picture is; empty otherwise.
  std::string LastErrorReason() const;
  // Lets go of all the engine holds of the files it was given: its documents, what a split learnt
  // of its last input (kept from one output to the next), its file lists and progress handler.
  // The engine starts again as at construction, and the memory goes back to the system: for a
  // window whose run has ended.
  void ForgetFiles();

  // ---- Units, origin, information --------------------------------------------------------------
  // Inches go to the engine as inches; centimetres and millimetres both as millimetres.
  void SetPageMeasurementUnits(TPDFMeasurementUnits Units);
  TPDFMeasurementUnits PageMeasurementUnits() const { return FPageMeasurementUnits; }
  int32_t SetOrigin(TPDFOriginCoord Coord);
  WideString Author();
  WideString Title();
  WideString Subject();
  WideString Keywords();
  WideString Creator();
  WideString Producer();
  // A write drops the engine's result.
  void SetAuthor(const WideString& Value);
  void SetTitle(const WideString& Value);
  void SetSubject(const WideString& Value);
  void SetKeywords(const WideString& Value);
  void SetCreator(const WideString& Value);
  void SetProducer(const WideString& Value);

  // ---- Pages and drawing on the selected document -------------------------------------------------
  int32_t PageCount();
  int32_t SelectPage(int32_t PageId);
  // The first page number that shows page PageId's page object (PageId unless an earlier page is
  // the same object); 0 outside the document.
  int32_t FirstListedPage(int32_t PageId);
  // The page count left, 0 when nothing was deleted; DeletePages2 tells whether pages went.
  int32_t DeletePages(int32_t StartPage, int32_t PageCount);
  bool DeletePages2(int32_t StartPage, int32_t PageCount);
  int32_t AddStandardFont(int32_t StandardFontID);
  // The font of the record ("Face [Style] {codepage}"); its handle, 0 when it cannot be made.
  int32_t AddTrueTypeFont(const TFontRecord& Font, int32_t Embed);
  // A composite font of the record's face and style holding SubsetChars (any script).
  int32_t AddTrueTypeSubsettedFont(const TFontRecord& Font, const WideString& SubsetChars);
  int32_t AddTrueTypeSubsettedFont(const WideString& FontName, const WideString& SubsetChars);
  // A Type 1 font embedding an installed font program (its AFM file beside it); 0 when it cannot
  // be made.
  int32_t AddType1Font(const WideString& FileName);
  int32_t SelectFont(int32_t FontId);
  int32_t SetTextSize(double TextSize);
  // System colours resolved; "none" and "default" are black.
  int32_t SetTextColor(TColorValue TextColor);
  int32_t SetTextUnderline(TPDFTextUnderline Underline);
  // Percent: 0 opaque, 100 invisible.
  int32_t SetTransparency(int32_t Trans);
  // In the document's unit from its origin; 1 when drawn, 0 (nothing drawn) for a text the font
  // cannot draw whole.
  int32_t DrawRotatedText(double XPos, double YPos, double Angle, const WideString& Text);
  int32_t AddImageFromStream(zenta::TStream& Stream);
  int32_t SelectImage(int32_t ImageId);
  int32_t ImageWidth();
  int32_t ImageHeight();
  int32_t DrawImage(double Left, double Top, double Width, double Height);

  // ---- Protection --------------------------------------------------------------------------------
  // 1, or 0 with the engine's code (EngineCode: zecEncryptStrength, zecEncryptPermissions,
  // zecAlreadyEncrypted, zecEncryptRefused, zecPDFAMode).
  int32_t Encrypt(const WideString& Owner, const WideString& User, TPDFEncryptStrength Strength,
                  int32_t Permissions);
  // Whether Encrypt takes Password at Strength (the engine's rule: PDFDocEncoding characters only
  // but for 256-bit AES, which takes any); asked before a run, so that none starts to be refused.
  static bool StrengthTakesPassword(const WideString& Password, TPDFEncryptStrength Strength);
  static int32_t EncodePermissions(bool CanPrint, bool CanCopy, bool CanChange, bool CanAddNotes,
                                   bool CanFillFields, bool CanCopyAccess, bool CanAssemble,
                                   bool CanPrintFull);

  // ---- Files -------------------------------------------------------------------------------------
  int32_t ExtractFilePages(const WideString& SourceFile, const WideString& Password,
                           const WideString& DestFile, const WideString& RangeList);
  // ExtractFilePages with what a load and save of DestFile would add (the date of the change and
  // the XMP packet), for an output nothing else is done to.
  int32_t ExtractFilePagesAsSaved(const WideString& SourceFile, const WideString& Password,
                                  const WideString& DestFile, const WideString& RangeList);
  // The pages ExtractFilePages finds in SourceFile, without loading it as a document; 0 when it
  // cannot be read (LastErrorCode says why).
  int32_t FilePageCount(const WideString& SourceFile, const WideString& Password);
  int32_t ClearFilelist(const WideString& ListName);
  int32_t AddToFilelist(const WideString& ListName, const WideString& FilePath);
  // The number of files joined.
  int32_t MergeFileList(const WideString& ListName, const WideString& OutFileName);
  // MergeFileList with what a load and save of OutFileName would add (the date of the change and
  // the XMP packet), for an output nothing else is done to.
  int32_t MergeFileListAsSaved(const WideString& ListName, const WideString& OutFileName);
  // A plain copy of a protected file: 1 once the password opened it.
  int32_t DecryptFile(const WideString& SourceFile, const WideString& DestFile, const WideString& Password);
  // Whether a file is protected, asked of its cross-reference index and trailer alone (no
  // document is loaded): Unreadable for a file that is missing or whose index cannot be read.
  static TFileProtection FileProtection(const WideString& FileName);
  // Whether a file can be read and, when not, why: asked of the system and of the file's
  // cross-reference index (no document is loaded).
  static TFileInspection InspectFile(const WideString& FileName);
  // A file's page count and information, opened with Password, as the split and the join read
  // it: nothing of it is kept afterwards, however many pages it has.
  static TFileFacts ReadFileFacts(const WideString& FileName, const WideString& Password);

  // ---- Progress ----------------------------------------------------------------------------------
  // Percent done of the running file job (MergeFileList); an empty handler stops the reports.
  void SetOnProgress(std::function<void(int32_t Percent)> Handler);

  // ---- Stored values -------------------------------------------------------------------------------
  TPDFPageOrientation PageOrientation() const { return FPageOrientation; }
  void SetPageOrientation(TPDFPageOrientation Value) { FPageOrientation = Value; }
  int32_t ImageResolutionOfDPI() const { return FImageResolutionOfDPI; }
  void SetImageResolutionOfDPI(int32_t Value) { FImageResolutionOfDPI = Value; }
  TPageSize PageDimensions() const { return FPageSize; }
  void SetPageDimensions(TPageSize Value) { FPageSize = Value; }
  // The default font is chosen on first use: listing the installed families would cost every
  // join and split the load of the whole font configuration, which none of them needs.
  const TFontRecord& DefaultFont() const {
    ChooseDefaultFontOnce();
    return FDefaultFont;
  }
  void SetDefaultFont(const TFontRecord& Font) {
    ChooseDefaultFontOnce();
    FDefaultFont = Font;
  }
  bool DefaultFontIsValid() const {
    ChooseDefaultFontOnce();
    return FDefaultFontValid;
  }
  const WideString& DefaultFontName() const {
    ChooseDefaultFontOnce();
    return FDefaultFontName;
  }
  int32_t DefaultFontID() const { return FDefaultFontID; }
  bool CJKFontEnabled() const { return FCJKFontEnabled; }
  void SetCJKFontEnabled(bool Value) { FCJKFontEnabled = Value; }
  int32_t DefaultDocumentID() const { return FDefaultDocumentID; }

 private:
  std::unique_ptr<zenta::TZentaPDF> FPDFLib;
  TPDFMeasurementUnits FPageMeasurementUnits = TPDFMeasurementUnits::pmuInchs;
  TPDFPageOrientation FPageOrientation = TPDFPageOrientation::ppoPortrait;
  int32_t FImageResolutionOfDPI = 0;
  TPageSize FPageSize;
  void ChooseDefaultFontOnce() const;
  mutable bool FDefaultFontChosen = false;
  mutable WideString FDefaultFontName;
  mutable TFontRecord FDefaultFont;
  mutable bool FDefaultFontValid = false;
  bool FCJKFontEnabled = false;
  int32_t FDefaultFontID = 0;
  int32_t FDefaultDocumentID = 0;
};

}  // namespace folivane
