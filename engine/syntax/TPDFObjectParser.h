#pragma once
// The scanner behind TPDFStructure::Decode: reads one PDF object from text into the arena.
// Tolerant by design: malformed text yields what could be read. A container that would open past
// PDFMaxNesting is unreadable, and stays so for every container around it: the scan ends there, as
// it does at any unreadable item, so hostile nesting costs at most PDFMaxNesting objects.
#include <cstddef>
#include <string_view>

namespace zenta {

class TPDFArray;
class TPDFDictionary;
class TPDFObject;
class TPDFStructure;

class TPDFObjectParser {
 public:
  TPDFObjectParser(TPDFStructure& Arena, std::string_view Source) : FArena(Arena), FSource(Source) {}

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
  void ReserveForReferences(TPDFArray& Array) const;

  TPDFStructure& FArena;
  std::string_view FSource;
  size_t FPosition = 0;
  int FDepth = 0;
  bool FTooDeep = false;
};

}  // namespace zenta
