#pragma once
// The engine's single entry point. Operations take and return UTF-16 strings and integers: 1 or
// 0 for actions, a handle or a count otherwise, with the reason of a failure left in
// LastErrorCode (ZentaPDFErrorCodes.h). Documents, fonts and images are handed out as integer
// handles. The object is not thread-safe: one thread uses it at a time.
//
// The methods live in one file per family: TZentaPDF.cpp (object, handles),
// TZentaPDFDocuments.cpp (the document list, selection, loading), TZentaPDFInformation.cpp (units,
// origin, information, saving, permissions), TZentaPDFProgress.cpp, TZentaPDFFileLists.cpp,
// TZentaPDFFileOps.cpp, TZentaPDFSplitJoin.cpp, TZentaPDFMergeList.cpp, TZentaPDFDecrypt.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/api/EngineFailureCode.h"
#include "engine/api/OutputSaveStamp.h"
#include "engine/api/TEngineHandleTable.h"
#include "engine/api/TZentaPDFNamedFileLists.h"
#include "engine/api/ZentaPDFErrorCodes.h"
#include "engine/base/WideText.h"
#include "engine/io/TFileIdentity.h"

namespace zenta {

class TBlockReadCache;
class TDizazPDFReader;
class TPDFDocument;
struct TDizazPDFDestinationIndex;
struct TDizazPDFPageIndex;
struct TPDFFileIndex;
class TPDFFont;
class TPDFImage;
class TPDFObjectStreamCache;
class TPDFPageTree;
class TStream;
class TZentaPDFWideFileStream;
enum class TVRXLoadResult;

// Receives the percentage (0..100) of the running job.
using TZentaPDFProgressEvent = std::function<void(int32_t Percent)>;

// Whether TrueType kerning pairs are loaded and used.
enum TKernSupport { ksLoadNoUse, ksLoadAndUse, ksNoLoad };

// The product banner: Producer and Creator of every new document.
inline constexpr char16_t kZentaPDFBanner[] = u"Orlith Zenta PDF Library 9.12";

class TZentaPDF {
 public:
  using THandleTable = TEngineHandleTable<TPDFDocument, TPDFFont, TPDFImage>;
  using THandleObject = THandleTable::TEntry;

  // Starts with one blank document, selected.
  TZentaPDF();
  ~TZentaPDF();
  TZentaPDF(const TZentaPDF&) = delete;
  TZentaPDF& operator=(const TZentaPDF&) = delete;

  int32_t LastErrorCode() const { return FLastErrorCode; }
  // Words that say more than the last error code, where the engine has them: the system's reason
  // for a failed write ("No space left on device"), what a refused picture is ("an interlaced
  // PNG"). Empty otherwise; a new code clears them.
  const std::string& LastErrorReason() const { return FLastErrorCode.Reason(); }

  // ---- Documents and selection ----------------------------------------------------------------
  // Every operation below works on the selected document; there is always one.
  //
  // A new blank document (one 612 x 792 page; Producer and Creator the banner, both dates now),
  // selected, page 1 selected: its handle, 0 on failure. Code 0 at the start.
  int32_t NewDocument();
  // 1 when DocumentID names a document of this object, now selected with its first font and first
  // image; else 0 and nothing changes. The document's selected page stays.
  int32_t SelectDocument(int32_t DocumentID);
  int32_t SelectedDocument() { return MakeHandle(FSelDoc->Document.get()); }
  // 1 when the document was removed. Removing the only document first adds a blank one; a removed
  // selected document passes the selection to the one before it (the next when it was the first).
  // The handles of the document and of the fonts and images handed out for it name nothing from
  // then on.
  int32_t RemoveDocument(int32_t DocumentID);
  int32_t SelectedFont() { return MakeHandle(FSelFont); }
  int DocumentCount() const { return static_cast<int>(FDocs.size()); }

  // Loads a whole file into a new document, selected: 1, else 0 with 401 (the file is missing,
  // cannot be read or does not load) or 404 (the password is missing or wrong). Catches every
  // exception. The document remembers FileName as its source.
  int32_t LoadFromFile(const WideString& FileName, const WideString& Password);
  // The same from InStream's position to its end; code 0 at the start, 401 or 404 on failure. An
  // exception that is not a failure to load passes to the caller.
  int32_t LoadFromStream(TStream& InStream, const WideString& Password);

  // ---- Units, origin, information, saving -------------------------------------------------------
  // 0 point, 1 millimetre, 2 inch; any other value selects points. Always 1. Lengths and positions
  // given afterwards to the selected document are in this unit; font sizes stay in points.
  int32_t SetMeasurementUnits(int32_t MeasurementUnits);
  // The corner positions count from: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right; any
  // other value selects bottom-left. Always 1.
  int32_t SetOrigin(int32_t Origin);
  // Key 0 the PDF version, 1 Author, 2 Title, 3 Subject, 4 Keywords, 5 Creator, 6 Producer,
  // 7 CreationDate, 8 ModDate; empty for another key. Code 0.
  WideString GetInformation(int32_t Key);
  // Key 0 takes only "1.0" to "1.7"; keys 1 to 8 store NewValue (key 8 also keeps saving from
  // replacing ModDate). 1 when the value reads back equal; code 202 and 0 for another key.
  int32_t SetInformation(int32_t Key, const WideString& NewValue);
  // Bits 0-7 the allowances (print, copy, change, add notes, fill fields, copy for access,
  // assemble, print in full: each allowed when its argument is 1), bits 16-23 their check byte.
  static int32_t EncodePermissions(int32_t CanPrint, int32_t CanCopy, int32_t CanChange, int32_t CanAddNotes,
                                   int32_t CanFillFields, int32_t CanCopyAccess, int32_t CanAssemble,
                                   int32_t CanPrintFull);
  // Writes the selected document to FileName aside and renames it into place (also over the file
  // it was loaded from): 1, or 0 with FileName as it was. ModDate becomes now unless the caller
  // set it. Code 0 at the start, 403 when the save failed (with the system's reason where it gave
  // one, as a full disk does); exceptions pass.
  int32_t SaveToFile(const WideString& FileName);

  // ---- Pages, fonts, text, images of the selected document -------------------------------------
  // Positions count from the corners of the page's visible box (/CropBox, else /MediaBox) in the
  // document's unit and origin.
  int32_t PageCount();
  // Selects page PageNumber (1-based; another number keeps the current page) and puts the selected
  // font on it at the text size used before: 1 when that page is now selected.
  int32_t SelectPage(int32_t PageNumber);
  // The first page number under which the document lists page PageNumber's page object: PageNumber
  // unless the same object is an earlier page too (what is drawn on it shows on both); 0 outside
  // 1..PageCount.
  int32_t FirstListedPage(int32_t PageNumber);
  // Deletes PageCount pages from StartPage (clipped to the document; deleting every page keeps the
  // last). Nothing only the deleted pages used is saved afterwards. The page count left, 0 when
  // nothing was deleted, or with 900 when the catalog no longer reaches the pages left (the
  // document must then not be saved). Page 1 is selected afterwards.
  int32_t DeletePages(int32_t StartPage, int32_t PageCount);

  // A font added to the selected document and selected: its handle, 0 when it cannot be made.
  // StandardFontID 0..13: Courier, Courier-Bold, Courier-BoldOblique, Courier-Oblique, Helvetica,
  // Helvetica-Bold, Helvetica-BoldOblique, Helvetica-Oblique, Times-Roman, Times-Bold,
  // Times-Italic, Times-BoldItalic, Symbol, ZapfDingbats.
  int32_t AddStandardFont(int32_t StandardFontID);
  // FontName "Family [Style] {codepage}"; Embed 1 embeds, 2 embeds even where the font's licence
  // forbids it.
  int32_t AddTrueTypeFont(const WideString& FontName, int32_t Embed);
  // A composite font holding the characters of SubsetChars its face has (any script).
  int32_t AddTrueTypeSubsettedFont(const WideString& FontName, const WideString& SubsetChars,
                                   int32_t Options);
  // A Type 1 font embedding the font program FileName (PFB, PFA or .t1) with the AFM file beside
  // it; WinAnsi codes, or the built-in ones of a symbolic font.
  int32_t AddType1Font(const WideString& FileName);
  // 1 when FontID names a font of the selected document: it is selected, put on the selected page,
  // at 12 points.
  int32_t SelectFont(int32_t FontID);
  // Points; adds Helvetica when the document has no font yet. 0 when no font can be had.
  int32_t SetTextSize(double TextSize);
  double GetTextSize();
  // Each 0..1.
  int32_t SetTextColor(double Red, double Green, double Blue);
  // 0 none, 1 single, 2 double, 3 strike-out, 4 over; other values none.
  int32_t SetTextUnderline(int32_t Underline);
  // Transparency in percent of what is drawn afterwards on the selected page (0 opaque, 100
  // invisible); 0 outside 0..100.
  int32_t SetTransparency(int32_t Transparency);
  // Text from (XPos, YPos) turned counter-clockwise by Angle degrees (0..360). 0, drawing nothing,
  // for an empty text, a bad angle, or a text with a character the selected font cannot draw.
  int32_t DrawRotatedText(double XPos, double YPos, double Angle, const WideString& Text);

  // A picture added to the selected document and selected: its handle, 0 when it cannot be taken;
  // LastErrorReason then says why, as the rest of a sentence about the picture ("is an
  // interlaced PNG, which the engine does not take"), and the code is 0.
  int32_t AddImageFromStream(TStream& InStream, int32_t Options);
  // 1 when ImageID names a picture of the selected document, now selected.
  int32_t SelectImage(int32_t ImageID);
  // Pixels of the selected picture, 0 without one; code 0.
  int32_t ImageWidth();
  int32_t ImageHeight();
  // The selected picture with its top-left corner at (Left, Top): 1, or 0 without one.
  int32_t DrawImage(double Left, double Top, double Width, double Height);

  // ---- Protection of the selected document ------------------------------------------------------
  // 0 not encrypted, 1 encrypted, 2 an encryption the engine does not know.
  int32_t EncryptionStatus();
  // Encrypts the selected document when it is saved next. Strength 0 RC4 40-bit, 1 RC4 128-bit,
  // 2 AES 128-bit, 3 AES 256-bit; Permissions from EncodePermissions. 1, or 0 with 601 (PDF/A),
  // 103 (encrypted already), 101 (strength), 102 (permissions) or 104 (refused; also a password
  // with a character PDFDocEncoding lacks for strengths 0-2). An empty owner password stands for
  // the user password.
  int32_t Encrypt(const WideString& Owner, const WideString& User, int32_t Strength, int32_t Permissions);
  // Whether Encrypt takes Password at Strength: strengths 0-2 store it in PDFDocEncoding, so every
  // character must have a byte there; 3 stores it as UTF-8 and takes any.
  static bool StrengthTakesPassword(const WideString& Password, int32_t Strength);

  // Handles: 0 for none; otherwise 0x58000000 + the object's fixed index in the handle table.
  int32_t MakeHandle(THandleObject Object) { return FIntCasts.MakeHandle(Object); }
  THandleObject ObjectFromHandle(int32_t Handle) const { return FIntCasts.ObjectFromHandle(Handle); }

  // Named file lists for merging. The list name is taken in the ANSI code page; file names are
  // kept exactly (as UTF-8). AddToFileList returns 1; ClearFileList 1 when the list existed.
  int32_t AddToFileList(const WideString& ListName, const WideString& FileName);
  int32_t ClearFileList(const WideString& ListName);

  // Every job below reports a fault of the engine itself (a broken invariant) as 900, apart from
  // the failures of its input, output and system; no output is written then either.
  //
  // Writes the pages RangeList names ("1-3,7,9-5": in that order; a page named twice is placed
  // twice) of InputFileName into a new file OutputFileName, with everything they need and the
  // document-wide data of the catalog, outlines left out. 1 once the input was opened and
  // accepted, else 0 (401 input cannot be opened, 402 output names the input or cannot be
  // replaced, 403 output cannot be made, 409 input damaged, 404 a protected input whose password
  // passes neither check, 405 one protected by a handler the engine does not read; no output
  // then). After acceptance the code tells the outcome with the result 1: 0 done, 412 the list
  // names no page, 409 a listed page cannot be found in the page tree and 403 writing failed (no
  // output after any of these: the target keeps what it held). The output
  // of a protected input is protected alike: its /Encrypt dictionary, its first /ID string (no
  // /ID when it has none), and so its passwords and permissions.
  int32_t ExtractFilePages(const WideString& InputFileName, const WideString& Password,
                           const WideString& OutputFileName, const WideString& RangeList);
  // ExtractFilePages, with what loading the output and saving it (SaveToFile) would add, so that
  // the output needs no second write: /ModDate now in the information (made when the input has
  // none) and the catalog's XMP packet mirroring it (the input's packet updated, else a new one).
  int32_t ExtractFilePagesAsSaved(const WideString& InputFileName, const WideString& Password,
                                  const WideString& OutputFileName, const WideString& RangeList);
  // The pages ExtractFilePages finds in InputFileName, by the same walk, which later calls on the
  // same unchanged file take over: 0 with 401, 409, 404, 405 as there, or 412 for a file without
  // pages. Only the page tree's nodes are kept, so a split of a file of many pages needs no more
  // memory to plan its outputs than to write one.
  int32_t FilePageCount(const WideString& InputFileName, const WideString& Password);
  // Writes a plain copy of the protected InputFileName as OutputFileName: every object decrypted
  // under its own number, the /Encrypt dictionary's object and the object and cross-reference
  // streams written as null (the objects of object streams are written on their own), no
  // /Encrypt in the trailer. 1 once the password opened the input, else 0 with 401, 402, 403,
  // 409, 405 (the input is not protected, or by a handler the engine does not read) or 404 (the
  // password passes neither check); with the result 1 the code is 0, or 403 when writing failed.
  // No output is left unless the copy is complete.
  int32_t DecryptFile(const WideString& InputFileName, const WideString& OutputFileName,
                      const WideString& Password);
  // The plain copy on streams: 1 once the password opened the input, else 0 with 409, 405 or 404
  // and nothing written. Exceptions (a failing output) pass to the caller.
  int32_t DecryptStreams(TStream& InputStream, TStream& OutputStream, const WideString& Password);
  // Joins SecondFileName after FirstFileName into OutputFileName: 1 when joined; else 0 with 401,
  // 402, 403, 409 or 410 (a protected input). The output is put in place only when complete.
  int32_t MergeFiles(const WideString& FirstFileName, const WideString& SecondFileName,
                     const WideString& OutputFileName);
  // The join on streams: 1 when joined; 0 with 410 (a protected input) or 409 (an input whose
  // reader failed, or whose page tree cannot be joined), in which case nothing has been written.
  // Exceptions (a failing output) pass to the caller.
  int32_t MergeStreams(TStream& FirstStream, TStream& SecondStream, TStream& OutputStream);

  // Joins the files of the list ListName, in order, into OutputFileName in one pass (the same
  // objects under the same numbers as joining them pairwise, file after file). The result is the
  // number of files joined: 0 when the temporary folder fails its probe (TestTempPath), for a
  // missing or empty list, and for an output that names one of the files (402); one file is
  // copied byte for byte. When a file cannot be joined (401, 409, 410) the result is the number
  // joined before it (0 when it is the first or second) and no output is written; nor is one
  // when writing fails (0 with 403).
  int32_t MergeFileList(const WideString& ListName, const WideString& OutputFileName);
  // MergeFileList, with what loading the output and saving it (SaveToFile) would add, so that the
  // output needs no second write: /ModDate now in the first file's information (made when it has
  // none) and the catalog's XMP packet mirroring it (the first file's packet updated, else a new
  // one). One file is loaded and saved as a document (one that opens only with a password refused
  // with 410, one that does not load with 409).
  int32_t MergeFileListAsSaved(const WideString& ListName, const WideString& OutputFileName);

  // Copies Source to Target through a file written aside (TZentaPDFStagedOutput): true when the
  // target now holds the whole source. False, with Target as it was, when the source is missing,
  // Target names the source, Target cannot be replaced, or anything fails. The last error code
  // stays as it was.
  bool CopyFileChecked(const WideString& Source, const WideString& Target);

  // 1 when a probe file can be made in the temporary folder, written and read back; the probe
  // is gone afterwards in every case.
  int32_t TestTempPath();
  // The temporary folder, ending in "/"; the system's at construction.
  const WideString& TempPath() const { return FTempPath; }
  void SetTempPath(const WideString& Path);

  // Progress of a job: ReportProgress maps a step 0..100 of the current sub-task onto the whole
  // job (scale, offset, piece of count) and calls the handler when the percentage changed;
  // ReportProgressDone calls it with 100. Nothing happens without a handler.
  void SetOnProgress(TZentaPDFProgressEvent Handler) { FOnProgress = std::move(Handler); }
  void ReportProgress(int32_t Step);
  void ReportProgressDone();
  void SetSubProgress(double Scale, int32_t Offset);
  // Piece is 1-based; a Count below 1 counts as 1.
  void SetProgressPiece(int32_t Piece, int32_t Count);
  // Piece 1 of 1, scale 1.0, offset 0.
  void ResetProgress();

 protected:
  // A document with what the API keeps for it.
  struct TDocumentEntry {
    std::unique_ptr<TPDFDocument> Document;
    double Scale = 1.0;  // user units per point
    int32_t Origin = 0;
    bool UserModDate = false;  // the caller set ModDate: saving keeps it
  };

  // For an owner about to free Object: its handle names nothing from now on.
  void ForgetHandleObject(THandleObject Object) { FIntCasts.Forget(Object); }
  // The entry of the document a handle names, nil when it names none of this object's.
  TDocumentEntry* EntryOfHandle(int32_t DocumentID) const;
  // Appends a new blank document; exceptions pass.
  TDocumentEntry& AppendBlankDocument();
  // Appends Document and selects it.
  TDocumentEntry& AdoptDocument(std::unique_ptr<TPDFDocument> Document);
  // Adopts Document when Result says it loaded; else the load's failure code. 1 when adopted.
  int32_t AdoptLoaded(std::unique_ptr<TPDFDocument> Document, TVRXLoadResult Result);
  void Select(TDocumentEntry& Entry);
  TPDFDocument& SelDoc() const { return *FSelDoc->Document; }
  TPDFPageTree& Tree() const;
  // Hands out Font's handle and selects it; 0 for nil.
  int32_t AdoptFont(TPDFFont* Font);
  // Helvetica when the selected document has no font or none is selected.
  void EnsureFont();
  // The selected page's visible box in points: left, bottom, right, top.
  void VisibleBox(double Box[4]) const;
  double ToPoints(double Value) const { return Value / FSelDoc->Scale; }
  double ToPageX(double X) const;
  double ToPageY(double Y) const;
  // The file names of the list ListName, in order; false when there is no such list.
  bool FileListNames(const WideString& ListName, std::vector<WideString>& FileNames) const;
  // MergeFileList; AsSaved adds what MergeFileListAsSaved says.
  int32_t MergeList(const WideString& ListName, const WideString& OutputFileName, bool AsSaved);
  // The join of two or more files for MergeList; exceptions are the caller's.
  int32_t JoinFileList(const std::vector<WideString>& Files, const WideString& OutputFileName, bool AsSaved);
  // Source loaded as a document and saved as Target, as a load and save of its copy would be:
  // true when saved, else false with why in the last error.
  bool SavedCopy(const WideString& Source, const WideString& Target);
  // CopyFileChecked with why a copy failed in the last error: zecOutputNotWritten (with the
  // system's reason where a write failed), or zecInternalError when an invariant of the engine broke.
  bool CopyFileNoting(const WideString& Source, const WideString& Target);

  TLastError FLastErrorCode;
  // The split's last input as its reader opened it, what the walk of its page tree met, the blocks
  // read, the object streams decoded, what its named destinations lead to, and the file's identity
  // then: a split window calls ExtractFilePages once per output of one file, and while the file
  // stays the same neither its cross-reference data nor its page tree nor its name tree is read
  // again, nor an object stream decoded again. One input only, so memory stays bounded.
  std::shared_ptr<const TPDFFileIndex> FSplitInputState;
  std::shared_ptr<const TDizazPDFPageIndex> FSplitInputPages;
  std::shared_ptr<TBlockReadCache> FSplitInputBlocks;  // the file's blocks read so far
  // Never of a protected file: its decrypted data do not outlive the call that opened it.
  std::shared_ptr<TPDFObjectStreamCache> FSplitInputObjectStreams;
  std::shared_ptr<const TDizazPDFDestinationIndex> FSplitInputDestinations;
  TFileIdentity FSplitInputIdentity;
  // The packet of the last output written as saved: outputs of one source made within one second
  // carry the same packet, built once.
  TStampedPacket FStampedPacket;
  // InputFileName opened to be read (OpenInputFile); nil after a failure, whose code (401 unless
  // the failure says more) is then the last error.
  std::unique_ptr<TZentaPDFWideFileStream> OpenInput(const WideString& InputFileName);
  // What OpenSplitInput hands over of the last call's learning.
  struct TKnownSplitInput {
    std::shared_ptr<const TDizazPDFPageIndex> Pages;
    std::shared_ptr<const TDizazPDFDestinationIndex> Destinations;
    bool Identified = false;  // the file's identity is known, so later calls may take over
  };
  // Opens Reader on Input with what the last call learnt of the same unchanged file, and keeps
  // what this reader learns for the next call (nothing when it fails).
  TKnownSplitInput OpenSplitInput(TZentaPDFWideFileStream& Input, std::optional<TDizazPDFReader>& Reader);
  // ExtractFilePages; AsSaved adds what ExtractFilePagesAsSaved says.
  int32_t ExtractPages(const WideString& InputFileName, const WideString& Password,
                       const WideString& OutputFileName, const WideString& RangeList, bool AsSaved);
  TZentaPDFNamedFileLists FFileLists;
  WideString FTempPath;
  TZentaPDFProgressEvent FOnProgress;
  double FSubProgressScale = 1.0;
  int32_t FSubProgressOffset = 0;
  int32_t FSubProgressPiece = 1;
  int32_t FSubProgressCount = 1;
  int32_t FLastProgress = 0;
  int32_t FJPEGQuality = 75;
  TKernSupport FKernSupport = ksLoadNoUse;
  THandleTable FIntCasts;  // owns nothing
  std::vector<std::unique_ptr<TDocumentEntry>> FDocs;
  TDocumentEntry* FSelDoc = nullptr;
  TPDFFont* FSelFont = nullptr;
  TPDFImage* FSelImage = nullptr;
};

}  // namespace zenta
