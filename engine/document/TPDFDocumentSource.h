#pragma once
// Where a document's text lies: a string the document holds (a document loaded from a string or a
// stream), or a file it keeps open and reads by positioned reads (a document loaded from a file),
// so that its memory does not grow with the file's size and the data of a stream a save copies
// on unchanged goes from the file to the output by ranges, never held whole.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zenta {

class TBlockReadCache;
class TStream;
class TStringViewStream;
class TZentaPDFWideFileStream;

class TPDFDocumentSource {
 public:
  TPDFDocumentSource();
  ~TPDFDocumentSource();
  TPDFDocumentSource(const TPDFDocumentSource&) = delete;
  TPDFDocumentSource& operator=(const TPDFDocumentSource&) = delete;

  // The source is Text, held.
  void Hold(std::string Text);
  // The source is File, whole, read on demand; File must stay unchanged while it is read.
  void Read(std::unique_ptr<TZentaPDFWideFileStream> File);
  // No source: empty.
  void Clear();

  bool Empty() const { return Size() == 0; }
  int64_t Size() const { return FSize; }
  // The bytes from Position, at most Count, clipped to the source (empty outside it): a view of
  // the held text, or of Storage, which receives the bytes read from the file.
  std::string_view Text(int64_t Position, int64_t Count, std::string& Storage) const;
  // The whole source as a stream, for the file index and for copies of stored bytes by ranges.
  TStream& Stream() const;

 private:
  std::string FText;
  std::unique_ptr<TStringViewStream> FTextStream;
  std::unique_ptr<TZentaPDFWideFileStream> FFile;
  std::unique_ptr<TBlockReadCache> FBlocks;
  int64_t FSize = 0;
};

}  // namespace zenta
