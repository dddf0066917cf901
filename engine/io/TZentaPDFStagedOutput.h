#pragma once
// An output file written aside and put in place only when complete. The bytes go to a new hidden
// file with a unique name in the target's folder (created exclusively, through the engine's file
// stream and its sharing rules, and private to the user until it is complete: a protected
// source's plain pages are never readable by others on the way); Commit gives it its mode (the
// replaced file's, else a new file's), makes it durable and renames it over the target. Until then
// the target is neither emptied nor deleted, and an output that is discarded (or destroyed
// without Commit, as when an exception ends the job) leaves nothing behind.
//
//   TZentaPDFStagedOutput output(TargetName);   // raises EFCreateError when it cannot be made
//   write to output.Stream() ...
//   output.Commit();                            // raises; the target is then untouched
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/WideText.h"
#include "engine/io/TStream.h"

namespace zenta {

class TZentaPDFWideFileStream;
class TStagedOutputBatch;

// The file an output under OutputFileName ends up as: for an existing symbolic link the file it
// leads to (so the output goes where the link points), else the name made absolute. Empty for
// a name no file can have.
WideString OutputTargetName(const WideString& OutputFileName);

// Asks a staged output to wait for the disk only when it replaces an existing file: a new file
// has no contents to lose, and the waits would cost more than the rest of a small job.
struct TSyncWhenReplacing {};

class TZentaPDFStagedOutput {
 public:
  // The output goes to OutputTargetName(TargetFileName): through a symbolic link to the file it
  // leads to. An existing target lends its permission bits to the new file at Commit. SyncToDisk false
  // leaves out the waits for the disk in Commit: the replacement is still atomic for every
  // reader, but a power loss right after it may leave the target empty.
  explicit TZentaPDFStagedOutput(const WideString& TargetFileName, bool SyncToDisk = true);
  // As above, with SyncToDisk true exactly when something other than a folder is at the target;
  // the one look at the target that finds the link also answers this and lends the bits.
  TZentaPDFStagedOutput(const WideString& TargetFileName, TSyncWhenReplacing);
  ~TZentaPDFStagedOutput();
  TZentaPDFStagedOutput(const TZentaPDFStagedOutput&) = delete;
  TZentaPDFStagedOutput& operator=(const TZentaPDFStagedOutput&) = delete;

  // The stream on the file aside; only until Commit or Discard.
  TStream& Stream();
  // The complete file stays private too (0600), whatever the mode of the file it replaces: for
  // outputs that hold secrets of their own.
  void KeepPrivate() { FMode = S_IRUSR | S_IWUSR; }

  // Waits until the data is on the disk, closes the file and renames it over the target (without
  // SyncToDisk: closes and renames). On a file system whose journal commits the rename only after
  // the records of the data written out (RenameOrderedAfterData) it waits for the data's writes
  // alone, a fraction of a full sync; elsewhere for the file's data and records, and it makes the
  // folder's new entry durable after the rename. Raises EWriteError when the data cannot be made
  // durable and EFCreateError when the target cannot be replaced (a folder, a file open in this
  // process, a refused rename); the file aside is then removed and the target is as it was.
  // While a batch collects on this thread (TStagedOutputBatch), the output joins the batch instead
  // of being renamed: complete, with its mode, its data's writes started or done as it asks; the
  // batch puts it in place with the others, or discards it.
  void Commit();
  // Closes and removes the file aside; nothing once committed.
  void Discard() noexcept;

  // Put in place, or handed to the batch that collected it.
  bool Committed() const { return FCommitted; }
  bool SyncsToDisk() const { return FSyncToDisk; }
  const WideString& TargetFileName() const { return FTargetName; }
  const WideString& TemporaryFileName() const { return FTemporaryName; }

 private:
  // What one look at the target finds: where the output goes and what is there now.
  struct TTargetInfo {
    WideString Name;        // OutputTargetName of the name given
    bool Replaces = false;  // something other than a folder is there
    bool Regular = false;   // a regular file, whose permission bits the output takes
    unsigned Mode = 0;
  };
  static TTargetInfo LookAtTarget(const WideString& FileName);
  friend class TStagedOutputBatch;
  friend WideString OutputTargetName(const WideString& OutputFileName);
  TZentaPDFStagedOutput(const TTargetInfo& Target, std::optional<bool> SyncToDisk);

  WideString FTargetName;
  WideString FTemporaryName;
  std::unique_ptr<TZentaPDFWideFileStream> FStream;
  mode_t FMode;  // what the complete file gets: the replaced file's bits, else a new file's
  bool FSyncToDisk;
  bool FCommitted = false;
};

// Outputs that land together: every output committed on this thread while the batch collects
// is kept aside, complete, instead of being renamed over its target; Land puts them all in place
// once the job has written every one, or none, and Discard (or the batch's end without Land)
// removes them, leaving every target as it was. Outputs that wait for the disk have their data's
// writes started when committed and waited for a group at a time, so that the waits overlap, and
// each group's files are closed then: the batch keeps at most a group of files open, however many
// outputs it holds. No output is renamed before its data's writes are done where it asked to
// wait, and no step of a landing leaves a target's name empty, so a crash leaves each target as
// the old file or the new one; a file replaced may then remain beside it under a hidden name
// (".ZentaPDFOut..." or ".ZentaPDFOld...").
//
//   TStagedOutputBatch batch;
//   { const auto collecting = batch.Collect();  ... saves ... }
//   if (const auto landed = batch.Land(); !landed.Failed.empty()) ... (or batch.Discard())
class TStagedOutputBatch {
 public:
  // The outputs whose writes are under way at most before they are waited for.
  static constexpr size_t kGroupSize = 32;

  // A target a failed landing could not set back: Kept names the file it held, still beside it
  // under a hidden name (the target then holds the output put there, or whatever took the name
  // since); empty Kept: it held none, and the output put there stays.
  struct TNotRestored {
    WideString Target;
    WideString Kept;
  };
  // What Land did: every output is in place (Placed is the count), or none is: Failed names the
  // target that could not be replaced, SystemError the system's error number behind that (0 when
  // the look before any rename found a folder or a file open here), and every target is as it was
  // but those NotRestored names, and those another program took meanwhile: what took them stays.
  struct TLanding {
    size_t Placed = 0;
    WideString Failed;
    int SystemError = 0;
    std::vector<TNotRestored> NotRestored;
  };

  TStagedOutputBatch();
  // Discards what has not landed.
  ~TStagedOutputBatch();
  TStagedOutputBatch(const TStagedOutputBatch&) = delete;
  TStagedOutputBatch& operator=(const TStagedOutputBatch&) = delete;

  // While the scope lives, staged outputs committed on this thread join this batch.
  class TCollecting {
   public:
    ~TCollecting();
    TCollecting(const TCollecting&) = delete;
    TCollecting& operator=(const TCollecting&) = delete;

   private:
    friend class TStagedOutputBatch;
    explicit TCollecting(TStagedOutputBatch& Batch);
    TStagedOutputBatch* FPrevious;
  };
  [[nodiscard]] TCollecting Collect();

  // The outputs waiting to land.
  size_t Count() const { return FPending.size(); }

  // Puts every output in place, in the order committed (the later output of a name wins). First
  // every write asked for is waited for and every target looked at (a folder, a file open in this
  // process): when one of them fails, no output lands. Then each output whose target held a file
  // changes places with it in one step (where the file system cannot swap two names, the file
  // gets a second name first and one rename replaces it); one whose target was free takes the
  // name in one step that replaces nothing, so a name taken on the way is refused. The files
  // replaced wait under hidden names until every output is in place, then go. A step the system
  // refuses changes nothing, and takes the landing back, the latest first: each output placed
  // that its target still holds gives way to the file it replaced, or is removed where it
  // replaced none. The batch is empty afterwards.
  TLanding Land();
  // Removes every output waiting; no target changes.
  void Discard() noexcept;

 private:
  friend class TZentaPDFStagedOutput;
  // A file, told apart from whatever takes its name after it.
  struct TFileId {
    dev_t Device = 0;
    ino_t Inode = 0;
    bool operator==(const TFileId&) const = default;
  };
  struct TPending {
    std::unique_ptr<TZentaPDFWideFileStream> Stream;  // while its data's writes are under way
    std::filesystem::path TemporaryName;
    std::filesystem::path TargetName;
    bool SyncsFolder = false;  // the folder's new entry is made durable after the rename
    TFileId File;              // the output's
    bool Replaces = false;     // something was at the target when the landing looked
  };
  // How an output took its target's name, and where the file it replaced waits (Kept).
  enum class TRoad { New, Exchanged, Linked, Copied };
  struct TPlaced {
    TRoad Road = TRoad::New;
    std::filesystem::path Kept;
    // On the road Copied: the file Kept is a copy of, and Kept's own.
    TFileId Copied;
    TFileId Copy;
  };
  using TLeft = std::vector<std::pair<std::filesystem::path, std::filesystem::path>>;
  // The batch collecting on this thread, or nullptr.
  static TStagedOutputBatch* Collecting();
  void Add(TPending Pending);
  // Waits for the writes under way and closes those files; a failure is kept in FFailed.
  void WaitForWrites() noexcept;
  // Puts output Index in its target's place, and tells in Placed how: 0, or the error number of
  // the step refused, which changed nothing.
  int Place(size_t Index, TPlaced& Placed) const;
  // Puts Pending in the place of the file at its target, keeping that file: as Place; ENOENT
  // when nothing is there.
  static int Replace(const TPending& Pending, TPlaced& Placed);
  // True when the name Name is File's (a link there is not followed).
  static bool Holds(const std::filesystem::path& Name, const TFileId& File);
  // Takes back the first Count outputs placed, the latest first, and forgets their temporary
  // names. Each target not set back goes to Left with the file it held, kept aside.
  void TakeBack(const std::vector<TPlaced>& Placed, size_t Count, TLeft& Left);

  std::vector<TPending> FPending;
  std::vector<size_t> FWriting;  // the outputs whose writes are under way
  WideString FFailed;            // the first target whose data could not be written out
  int FFailedError = 0;          // its system error number, when the system gave one
};

}  // namespace zenta
