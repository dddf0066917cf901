#pragma once
// A write buffer in front of a TStream for writers that emit many small pieces (objects,
// cross-reference entries). Bytes go to the stream in large blocks; a block the stream does not
// take whole raises EWriteError, so a full disk never passes for a complete file.
#include <cstdint>
#include <string>
#include <string_view>

namespace zenta {

class TStream;

class TPDFBufferedOutput {
 public:
  static constexpr size_t kDefaultCapacity = size_t{1} << 20;
  static constexpr size_t kDirectCopyMinimum = size_t{64} << 10;

  // Starts at the stream's current position. The stream is not owned; nothing else may write to
  // it or move it while bytes are pending.
  explicit TPDFBufferedOutput(TStream& Stream, size_t Capacity = kDefaultCapacity);
  // Pending bytes are dropped: only Flush hands them over, so that a write error is never lost
  // in a destructor.
  ~TPDFBufferedOutput() = default;
  TPDFBufferedOutput(const TPDFBufferedOutput&) = delete;
  TPDFBufferedOutput& operator=(const TPDFBufferedOutput&) = delete;

  void Append(std::string_view Bytes);
  void Append(char Byte) {
    if (FBuffer.size() >= FCapacity) Flush();
    FBuffer.push_back(Byte);
  }
  // Appends Count bytes of Source from Position, never holding them whole: between two files by
  // the system's file-to-file copy, otherwise read into the buffer piece by piece. Raises
  // EReadError when Source holds fewer bytes there, EWriteError as Append does.
  void AppendFrom(TStream& Source, int64_t Position, int64_t Count);
  // The stream position the next appended byte will have.
  int64_t Position() const { return FFlushedEnd + static_cast<int64_t>(FBuffer.size()); }

  // Writes the pending bytes; raises EWriteError on a short write, after which the output is
  // broken and must be abandoned.
  void Flush();
  // Flushes, then moves the stream to Position and continues from there.
  void Reposition(int64_t Position);

  TStream& Stream() const { return FStream; }

 private:
  TStream& FStream;
  size_t FCapacity;
  std::string FBuffer;
  int64_t FFlushedEnd;  // stream position after the last flushed byte
};

}  // namespace zenta
