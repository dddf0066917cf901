#pragma once
// The engine's single entry point. Operations take and return UTF-16 strings and integers: 1 or
// 0 for actions, a handle or a count otherwise, with the reason of a failure left in
// LastErrorCode (ZentaPDFErrorCodes.h). Documents, fonts and images are handed out as integer
// handles. The object is not thread-safe: one thread uses it at a time.
//
// The methods live in one file per family: TZentaPDF.cpp (object, handles),
// TZentaPDFProgress.cpp, TZentaPDFFileLists.cpp, TZentaPDFFileOps.cpp, TZentaPDFSplitJoin.cpp,
// TZentaPDFMergeList.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/api/TEngineHandleTable.h"
#include "engine/api/TZentaPDFNamedFileLists.h"
#include "engine/api/ZentaPDFErrorCodes.h"
#include "engine/base/WideText.h"
#include "engine/io/TFileIdentity.h"

namespace zenta {

class TBlockReadCache;
class TPDFDocument;
struct TDizazPDFDestinationIndex;
struct TDizazPDFPageIndex;
struct TPDFFileIndex;
class TPDFFont;
class TPDFImage;
class TStream;

// Receives the percentage (0..100) of the running job.
using TZentaPDFProgressEvent = std::function<void(int32_t Percent)>;

// Whether TrueType kerning pairs are loaded and used.
enum TKernSupport { ksLoadNoUse, ksLoadAndUse, ksNoLoad };

class TZentaPDF {
 public:
  using THandleTable = TEngineHandleTable<TPDFDocument, TPDFFont, TPDFImage>;
  using THandleObject = THandleTable::TEntry;

  TZentaPDF();
  ~TZentaPDF();
  TZentaPDF(const TZentaPDF&) = delete;
  TZentaPDF& operator=(const TZentaPDF&) = delete;

  int32_t LastErrorCode() const { return FLastErrorCode; }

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
  // replaced, 403 output cannot be made, 409 input damaged). After acceptance the code tells the
  // outcome with the result 1: 0 done, 412 the list names no page (the output is a file without
  // pages), 409 a listed page cannot be found in the page tree and 403 writing failed (no output
  // then: the target keeps what it held). A protected input is copied as stored until the
  // security handler can open it.
  int32_t ExtractFilePages(const WideString& InputFileName, const WideString& Password,
                           const WideString& OutputFileName, const WideString& RangeList);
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

  // Copies Source to Target through a file written aside (TZentaPDFStagedOutput): true when the
  // target now holds the whole source. False, with Target as it was, when the source is missing,
  // Target names the source, Target cannot be replaced, or anything fails.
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
  // For an owner about to free Object: its handle names nothing from now on.
  void ForgetHandleObject(THandleObject Object) { FIntCasts.Forget(Object); }
  // The file names of the list ListName, in order; false when there is no such list.
  bool FileListNames(const WideString& ListName, std::vector<WideString>& FileNames) const;
  // The join of two or more files for MergeFileList; exceptions are the caller's.
  int32_t JoinFileList(const std::vector<WideString>& Files, const WideString& OutputFileName);
  // CopyFileChecked with the reason of a failure: zecNone when copied, zecInternalError when an
  // invariant of the engine broke, zecOutputNotWritten for every other failure.
  TZentaPDFErrorCode CopyFileCode(const WideString& Source, const WideString& Target);

  int32_t FLastErrorCode = zecNone;
  // The split's last input as its reader opened it, what the walk of its page tree met, the blocks
  // read, what its named destinations lead to, and the file's identity then: a split window calls
  // ExtractFilePages once per output of one file, and while the file stays the same neither its
  // cross-reference data nor its page tree nor its name tree is read again. One input only, so
  // memory stays bounded.
  std::shared_ptr<const TPDFFileIndex> FSplitInputState;
  std::shared_ptr<const TDizazPDFPageIndex> FSplitInputPages;
  std::shared_ptr<TBlockReadCache> FSplitInputBlocks;  // the file's blocks read so far
  std::shared_ptr<const TDizazPDFDestinationIndex> FSplitInputDestinations;
  TFileIdentity FSplitInputIdentity;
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
};

}  // namespace zenta
