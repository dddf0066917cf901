#pragma once
// A PDF stream: its dictionary and its encoded bytes. The stream holds its dictionary, so the
// dictionary stays in the arena as long as the stream does.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/WideText.h"
#include "engine/syntax/TPDFObject.h"

namespace zenta {

class TPDFDictionary;
class TStream;
struct TPDFFilterStep;

class TPDFStream : public TPDFObject {
 public:
  static constexpr char Kind = 'S';
  TPDFStream(TPDFCreateKey, TPDFStructure* AOwner, std::string Content)
      : TPDFObject(AOwner, Kind), FStream(std::move(Content)) {}

  TPDFDictionary* Dictionary() const { return FDictionary; }
  // The encoded bytes as they are written between "stream" and "endstream".
  const std::string& Stream() const { return FStream; }
  // What Output writes before the data, and after it: a copier that hands the data over by
  // ranges writes the stream as Output would.
  std::string OutputHead() const;
  static constexpr std::string_view kDataTail = "\nendstream";
  // Stores the bytes and sets /Length to their count (an existing number is updated in place).
  void SetStream(std::string Value);
  // Replaces the dictionary; the old one is offered to RemoveObject. Nil, the current dictionary
  // or an object that is not a live dictionary of this arena changes nothing.
  void SetDict(TPDFDictionary* NewDictionary);

  // The data after every filter of /Filter (with /DecodeParms or /DP); unknown filters pass the
  // data through. Never raises.
  std::string GetDecodedStream() const;
  WideString GetDecodedTextStream() const;
  // The same bytes handed to Sink in pieces of at most PieceSize bytes, for readers that only scan
  // them: what decodes to gigabytes is never held. True only when the pieces are the whole decoded
  // data (every filter known, nothing damaged, cut short or over the decoded-size ceiling).
  bool DecodeInPieces(std::size_t PieceSize, const std::function<void(std::string_view)>& Sink) const;
  // New data: compressed with Flate (/Filter /FlateDecode) or stored as it is (no /Filter). The
  // old decode parameters go too, since they described the old encoding. Compression failure
  // raises EZlibError.
  void SetTo(std::string NewStream, bool Compress);
  void SetToTextString(const WideString& NewStream, bool Compress);
  // Reads all of Stream from its start as the new data, as SetTo does when it holds any bytes;
  // /Length is set in every case.
  void ReadFromStream(TStream& Stream, bool Deflate);

  // An opaque link for other parts of the engine; the stream neither owns nor reads it.
  void* LinkedObject = nullptr;

  bool HasChild(const TPDFObject* AObject) const override;

 protected:
  void WriteTo(std::string& Out, int Depth) const override;
  void PurgeAt(int Depth) override;
  void ShiftAt(int32_t Offset, int Depth) override;
  void ReleaseParts() override;

 private:
  friend class TPDFStructure;
  // /Filter with /DecodeParms (or /DP), following references.
  std::vector<TPDFFilterStep> FilterSteps() const;

  TPDFDictionary* FDictionary = nullptr;
  std::string FStream;
};

}  // namespace zenta
