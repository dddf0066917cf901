/*
 * Keeps a document's bytes either as an owned string read through a string-view stream, or as an
 * open file read through a block cache. Hold and Read each clear the previous source first, and
 * Text and Stream pick their branch by whether a file is held.
 */
#include "engine/document/TPDFDocumentSource.h"

#include <algorithm>

#include "engine/io/TBlockReadCache.h"
#include "engine/io/TStringViewStream.h"
#include "engine/io/TZentaPDFWideFileStream.h"

namespace zenta {

TPDFDocumentSource::TPDFDocumentSource() { Clear(); }

TPDFDocumentSource::~TPDFDocumentSource() = default;

void TPDFDocumentSource::Hold(std::string Text) {
  Clear();
  FText = std::move(Text);
  // The stream views FText, so it is built only after the text has moved in.
  FTextStream = std::make_unique<TStringViewStream>(FText);
  FSize = static_cast<int64_t>(FText.size());
}

void TPDFDocumentSource::Read(std::unique_ptr<TZentaPDFWideFileStream> File) {
  Clear();
  FSize = File->GetSize();
  FFile = std::move(File);
  FBlocks = std::make_unique<TBlockReadCache>(*FFile);
}

void TPDFDocumentSource::Clear() {
  // The cache goes before the file it was built on.
  FBlocks.reset();
  FFile.reset();
  FText.clear();
  FText.shrink_to_fit();
  FTextStream = std::make_unique<TStringViewStream>(FText);
  FSize = 0;
}

std::string_view TPDFDocumentSource::Text(int64_t Position, int64_t Count, std::string& Storage) const {
  if (Position < 0 || Position >= FSize || Count <= 0) return {};
  const int64_t length = std::min(Count, FSize - Position);
  if (!FFile)
    return std::string_view(FText).substr(static_cast<size_t>(Position), static_cast<size_t>(length));
  Storage.resize(static_cast<size_t>(length));
  // Storage shrinks to the count ReadAt reports, so a read that yields 60 of 100 requested bytes
  // returns a 60-byte view.
  Storage.resize(static_cast<size_t>(FBlocks->ReadAt(Position, Storage.data(), length)));
  return Storage;
}

TStream& TPDFDocumentSource::Stream() const {
  if (FFile) return *FFile;
  return *FTextStream;
}

}  // namespace zenta
