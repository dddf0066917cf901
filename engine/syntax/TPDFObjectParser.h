#pragma once
// The scanner behind TPDFStructure::Decode: reads one PDF object from text into the arena.
// Tolerant by design: malformed text yields what could be read. A container that would open past
// PDFMaxNesting is unreadable, and stays so for every container around it: the scan ends there, as
// it does at any unreadable item, so hostile nesting costs at most PDFMaxNesting objects.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/syntax/TPDFEntry.h"

namespace zenta {

class TPDFArray;
class TPDFDictionary;
class TPDFObject;
class TPDFStructure;

class TPDFObjectParser {
 public:
  // A reference to a number above LargestNumber is read as null (TPDFStructure::DecodeWithLength).
  TPDFObjectParser(TPDFStructure& Arena, std::string_view Source, int32_t LargestNumber);
  ~TPDFObjectParser();
  TPDFObjectParser(const TPDFObjectParser&) = delete;
  TPDFObjectParser& operator=(const TPDFObjectParser&) = delete;

  // Skips whitespace and comments, scans one value; ObjectLength := bytes consumed. nil when
  // nothing readable stands there.
  TPDFObject* ParseOne(size_t& ObjectLength);

 private:
  void Skip();
  TPDFObject* ScanValue();
  TPDFObject* ScanDictionary();
  TPDFObject* ScanArray();
  TPDFObject* ScanNumberOrReference();
  TPDFObject* ScanCommonNumberOrReference();
  TPDFObject* ScanLiteralString();
  TPDFObject* ScanHexString();
  TPDFObject* ScanName();
  bool AtKeyword(std::string_view Keyword) const;
  // One number token from FPosition; returns its text and tells whether it holds a ".".
  std::string_view ReadNumberToken(bool& HasDot);
  // A container may hold Item: a live object of this arena.
  bool Holdable(const TPDFObject* Item) const;
  // "Number Generation R" as read: a reference, or a null past the largest number.
  TPDFObject* Reference(int32_t Number, int32_t Generation);

  TPDFStructure& FArena;
  std::string_view FSource;
  int32_t FLargestNumber;
  size_t FPosition = 0;
  int FDepth = 0;
  bool FTooDeep = false;
  // The entries and items of the containers being read, innermost last: the thread's, so that
  // their room is made once, not for every object parsed. A parser leaves them as it found them.
  std::vector<TPDFEntry>& FEntries;
  std::vector<TPDFObject*>& FItems;
  size_t FEntriesBase;
  size_t FItemsBase;
};

}  // namespace zenta
