#pragma once
// The decoded form of one object stream (/Type /ObjStm), kept so that the stream is decoded once
// however many of its objects are read. The document loader makes it from the stream object on
// first use and attaches it to that stream's LinkedObject; the direct-access reader makes it from
// the decoded data alone and holds it within a memory budget. Both find an object's text through
// ObjectText, so that one header reads the same either way.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zenta {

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
  // Decodes Stream's data (decoding stops at the engine's decoded-size ceiling) and reads its
  // header, the /N pairs of object number and offset before /First (a header that is not plain
  // numbers is parsed into Stream's arena).
  explicit TPDFObjectStream(const TPDFStream& Stream);
  // From the decoded data, /First and /N of the stream with number OwnNumber (0: none); a header
  // that is not plain numbers is parsed into an arena of the object's own.
  TPDFObjectStream(std::string Decoded, int64_t FirstValue, int64_t NValue, int32_t OwnNumber);
  ~TPDFObjectStream();
  TPDFObjectStream(const TPDFObjectStream&) = delete;
  TPDFObjectStream& operator=(const TPDFObjectStream&) = delete;

  // The text of object ObjNum, which the cross-reference data puts at Index: from its offset up
  // to the next larger offset of the header (or the end of the data). When the header lists
  // another number at Index, the first pair naming ObjNum is taken instead. False when the header
  // does not list ObjNum with an offset inside the data, or when an earlier pair claims the same
  // offset (so that no part of the data is parsed more than once however the header lies).
  bool ObjectText(int32_t ObjNum, int32_t Index, std::string_view& Text) const;
  // /First, /N and the header agree: every one of the N pairs is two whole numbers.
  bool Valid() const { return FValid; }
  // The object number of pair Index of a valid stream; -1 out of range.
  int64_t NumberAt(int32_t Index) const {
    return Index >= 0 && static_cast<size_t>(Index) < FPairs.size()
               ? FPairs[static_cast<size_t>(Index)].Number
               : -1;
  }

  std::string DecodedStream;
  // The header values read (at most 2 x /N), for the memory a held stream takes.
  size_t HeaderValueCount() const { return FHeaderValues; }
  int32_t First = 0;
  int32_t N = 0;

 private:
  struct TPair {
    int64_t Number = -1;  // -1 when not a whole number
    int64_t Offset = -1;  // relative to First; -1 when not inside the data
  };

  void ReadHeader(TPDFStructure& Arena, int32_t OwnNumber);

  std::unique_ptr<TPDFStructure> FOwnArena;  // the header's arena when there is no stream object
  bool FValid = false;                       // /First, /N and the header agree
  size_t FHeaderValues = 0;                  // header values read
  // A value and the first pair with it, ascending by value.
  struct TFirstPair {
    int64_t Value;
    int32_t Pair;
  };
  std::vector<TPair> FPairs;          // the N pairs
  std::vector<TFirstPair> FStarts;    // the distinct offsets
  std::vector<TFirstPair> FByNumber;  // the distinct numbers
  // The item of Firsts with Value; nil when none.
  static const TFirstPair* FindFirst(const std::vector<TFirstPair>& Firsts, int64_t Value);
};

}  // namespace zenta
