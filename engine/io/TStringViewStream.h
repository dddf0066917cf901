#pragma once
// A read-only stream over bytes held elsewhere (a document's source text), so that readers that
// work on streams need no second copy of a whole file. The bytes must outlive the stream.
#include <string_view>

#include "engine/io/TStream.h"

namespace zenta {

class TStringViewStream : public TStream {
 public:
  explicit TStringViewStream(std::string_view Data) : FData(Data) {}

  int64_t Read(void* Buffer, int64_t Count) override;
  // Nothing is written: the result is 0 (WriteBuffer raises EWriteError).
  int64_t Write(const void* Buffer, int64_t Count) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }
  // Raises EWriteError: the size of borrowed bytes cannot change.
  void SetSize(int64_t NewSize) override;

 private:
  std::string_view FData;
  int64_t FPosition = 0;
};

}  // namespace zenta
