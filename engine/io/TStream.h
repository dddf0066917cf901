#pragma once
// Byte streams: the abstract stream every engine reader and writer works on, and an in-memory
// stream. File streams derive from TStream too (TZentaPDFWideFileStream).
#include <cstdint>
#include <string>
#include <string_view>

namespace zenta {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Read and Write move up to Count bytes and return how many moved (0 on failure).
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // Returns the new position. A position past the end is allowed; reads there return 0.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  virtual int64_t GetSize();
  virtual void SetSize(int64_t NewSize) = 0;

  int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Position) { Seek(Position, TSeekOrigin::soBeginning); }

  // The system's error number of the last Write that moved fewer bytes than asked, 0 when there is
  // none to give (a stream in memory).
  virtual int LastWriteError() const { return 0; }

  // Raise EReadError / EWriteError (with LastWriteError) when fewer than Count bytes move.
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
  void WriteString(std::string_view Bytes) { WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size())); }

  // Copies Count bytes from Source's position (Count 0: the whole of Source from its start).
  // Returns the number of bytes copied; raises when Source runs short or a write fails.
  int64_t CopyFrom(TStream& Source, int64_t Count);

  // Reads everything from the current position to the end.
  std::string ReadRemaining();
};

// A stream held in memory. Writing past the end grows it; the bytes are reachable as a string.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string Data) : FData(std::move(Data)) {}

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t NewSize) override;

  void Clear() {
    FData.clear();
    FPosition = 0;
  }
  const std::string& DataString() const { return FData; }
  std::string& Data() { return FData; }

 private:
  std::string FData;
  int64_t FPosition = 0;
};

}  // namespace zenta
