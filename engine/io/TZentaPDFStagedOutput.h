#pragma once
// An output file written aside and put in place only when complete. The bytes go to a new hidden
// file with a unique name in the target's folder (created exclusively, through the engine's file
// stream and its sharing rules); Commit makes them durable and renames the file over the target.
// Until then the target is neither emptied nor deleted, and an output that is discarded (or
// destroyed without Commit, as when an exception ends the job) leaves nothing behind.
//
//   TZentaPDFStagedOutput output(TargetName);   // raises EFCreateError when it cannot be made
//   write to output.Stream() ...
//   output.Commit();                            // raises; the target is then untouched
#include <memory>
#include <optional>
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
  // leads to. An existing target lends its permission bits to the new file. SyncToDisk false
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

  // Waits until the data is on the disk, closes the file and renames it over the target (without
  // SyncToDisk: closes and renames). On a file system whose journal commits the rename only after
  // the records of the data written out (RenameOrderedAfterData) it waits for the data's writes
  // alone, a fraction of a full sync; elsewhere for the file's data and records, and it makes the
  // folder's new entry durable after the rename. Raises EWriteError when the data cannot be made
  // durable and EFCreateError when the target cannot be replaced (a folder, a file open in this
  // process, a refused rename); the file aside is then removed and the target is as it was.
  // While a batch collects on this thread (TStagedOutputBatch), an output that would wait for its
  // data's writes alone only starts them and joins the batch, which puts it in place later and
  // answers for what fails then.
  void Commit();
  // Closes and removes the file aside; nothing once committed.
  void Discard() noexcept;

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
  bool FSyncToDisk;
  bool FCommitted = false;
};

// Outputs that replace files, put in place a group at a time so that their waits for the disk
// overlap: each output collected has its data's writes started when committed; once the group is
// full, and when the batch finishes, each is waited for and renamed over its target, in the order
// committed. No output is renamed before its data's writes are done, so a crash still leaves each
// target as the old file or the new one. Only outputs on file systems that order a rename after
// the data written out (RenameOrderedAfterData) join; the others are put in place by Commit.
//
//   TStagedOutputBatch batch;
//   { const auto collecting = batch.Collect();  ... saves ... }
//   if (!batch.Finish().empty()) ... some outputs could not be put in place
class TStagedOutputBatch {
 public:
  // The outputs that wait at most before the group is put in place.
  static constexpr size_t kGroupSize = 32;

  TStagedOutputBatch();
  // Puts what is left in place (as Finish, whose answer is then lost).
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

  // Puts every output collected in place and answers the targets that were not replaced (their
  // data could not be written out, or the rename was refused); those keep their old files and
  // the files aside are removed.
  std::vector<WideString> Finish();

 private:
  friend class TZentaPDFStagedOutput;
  struct TPending {
    std::unique_ptr<TZentaPDFWideFileStream> Stream;
    WideString TemporaryName;
    WideString TargetName;
  };
  // The batch collecting on this thread, or nullptr.
  static TStagedOutputBatch* Collecting();
  void Add(TPending Pending);
  void PlacePending() noexcept;

  std::vector<TPending> FPending;
  std::vector<WideString> FFailed;
};

}  // namespace zenta
