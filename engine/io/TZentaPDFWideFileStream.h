#pragma once
// A stream over a file named in UTF-16. The modes and the sharing between opens are those of
// FileOpenW and FileCreateW (WideFileRoutines.h); a file that cannot be opened or created raises
// EFCreateError "Error".
#include <cstdint>

#include "engine/base/WideText.h"
#include "engine/io/TStream.h"

namespace zenta {

// Asks for a file that must not exist yet (FileCreateNewW).
struct TCreateNewFile {};
// Asks for an existing regular file opened for reading only and outside the sharing rules: it keeps
// no other open and no rename from the file's name (a document that reads its source on demand
// must not keep that file from being replaced, by its own save too; it goes on reading what it
// opened).
struct TReadAside {};

class TZentaPDFWideFileStream : public TStream {
 public:
  TZentaPDFWideFileStream(const WideString& FileName, uint16_t Mode);
  // Rights is not used.
  TZentaPDFWideFileStream(const WideString& FileName, uint32_t Rights, uint16_t Mode);
  TZentaPDFWideFileStream(const WideString& FileName, TCreateNewFile);
  TZentaPDFWideFileStream(const WideString& FileName, TReadAside);
  ~TZentaPDFWideFileStream() override;

  // Move as many bytes as they can (retrying short transfers); 0 when nothing moved. A write
  // that stops short (a full disk) shows as a smaller count, and WriteBuffer raises EWriteError.
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int LastWriteError() const override { return FWriteError; }
  // As Read, at Position (0 bytes for a negative one), without moving the stream's position.
  int64_t ReadAt(int64_t Position, void* Buffer, int64_t Count);
  // The new position, -1 when the seek fails (a position before the start).
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  // One look at the file instead of three seeks.
  int64_t GetSize() override;
  // Cuts or extends the file to NewSize; a position past the new end moves to it. Raises
  // EOSError when the system refuses (for example on a file opened for reading only).
  void SetSize(int64_t NewSize) override;

  // Copies up to Count bytes of Source from Position to this file's position by the system's
  // file-to-file copy (no bytes through this process); the number copied, fewer (down to 0) when
  // the system cannot copy between the two files or Source ends.
  int64_t CopyRangeFrom(const TZentaPDFWideFileStream& Source, int64_t Position, int64_t Count);

  // Waits until the file's data is on the disk; raises EWriteError when the system reports that
  // it could not be written.
  void FlushToDisk();
  // Writes the file's data out to the disk and waits for the writes, without waiting for the
  // file system to commit the file's own records (its size, where its blocks lie) as FlushToDisk
  // does; raises EWriteError as FlushToDisk.
  void WriteOutData();
  // Starts writing the file's data out to the disk without waiting: a later WriteOutData then
  // waits for writes already under way, which overlap with whatever is done meanwhile.
  void StartWritingOutData();
  // The file lies on a file system whose journal commits a rename only together with, or after,
  // the records of the data already written out to the renamed file (ext3/ext4, XFS), or in
  // memory (tmpfs): there a file whose data was written out (WriteOutData) and that is then
  // renamed over another reads after a crash as either the old file or the new one.
  bool RenameOrderedAfterData() const;

  int Handle() const { return FHandle; }

 private:
  int FHandle = -1;
  int FWriteError = 0;
};

}  // namespace zenta
