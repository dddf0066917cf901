#pragma once
// The decoded form of one object stream (/Type /ObjStm), kept so that the stream is decoded once
// however many of its objects are read. Made from the stream object on first use; the document
// owns it and attaches it to that stream's LinkedObject.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zenta {

class TPDFArray;
class TPDFObject;
class TPDFStream;
class TPDFStructure;

// Reads the values of an object stream's header (the decoded bytes before /First) into Arena one
// by one, as an array of them would read, and hands each to Visit; stops after Count values or at
// the first that does not read. A header far longer than its /N pairs need is not parsed past them
// (a few kilobytes of Flate data can decode to millions of numbers). False when parsing failed.
bool ReadObjectStreamHeader(std::string_view Header, int64_t Count, TPDFStructure& Arena,
                            const std::function<void(TPDFObject* Value)>& Visit);

class TPDFObjectStream {
 public:
  // Decodes Stream's data (decoding stops at the engine's decoded-size ceiling) and parses its
  // header, the /N pairs of object number and offset before /First, into Stream's arena.
  explicit TPDFObjectStream(const TPDFStream& Stream);
  TPDFObjectStream(const TPDFObjectStream&) = delete;
  TPDFObjectStream& operator=(const TPDFObjectStream&) = delete;

  // The text of object ObjNum, which the cross-reference data puts at Index: from its offset up
  // to the next larger offset of the header (or the end of the data). When the header lists
  // another number at Index, the first pair naming ObjNum is taken instead. False when the header
  // does not list ObjNum with an offset inside the data, or when an earlier pair claims the same
  // offset (so that no part of the data is parsed more than once however the header lies).
  bool ObjectText(int32_t ObjNum, int32_t Index, std::string_view& Text) const;

  const TPDFStream& Stream() const { return FStream; }

  std::string DecodedStream;
  // The header values, as far as the /N pairs reach; nil when the header could not be parsed.
  TPDFArray* IndexArray = nullptr;
  int32_t First = 0;
  int32_t N = 0;

 private:
  struct TPair {
    int64_t Number = -1;  // -1 when not a whole number
    int64_t Offset = -1;  // relative to First; -1 when not inside the data
  };

  const TPDFStream& FStream;
  bool FValid = false;                             // /First, /N and the header agree
  std::vector<TPair> FPairs;                       // the N pairs
  std::vector<int64_t> FStarts;                    // the distinct offsets, ascending
  std::unordered_map<int64_t, int32_t> FOwner;     // offset -> first pair with it
  std::unordered_map<int32_t, int32_t> FByNumber;  // number -> first pair with it
};

}  // namespace zenta
