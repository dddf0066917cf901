#pragma once
// The work behind TPDFXRefReader::ReadXRef: follows one chain of cross-reference sections
// (/XRefStm and /Prev) from a start position and fires the reader's events. One object per
// ReadXRef call; it holds the set of sections already read and the read budget of the call.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/xref/TPDFXRefReader.h"
#include "engine/xref/XRefEntries.h"

namespace zenta {

class TPDFDictionary;
class TPDFObject;
class TPDFStructure;

class TXRefChainReader {
 public:
  struct TEvents {
    const TPDFXRefItemEvent& Item;
    const TPDFXRefTrailerEvent& Trailer;
    const TPDFXRefReadEvent& Read;
  };

  TXRefChainReader(TStream& Stream, const TEvents& Events, bool& Hybrid);
  ~TXRefChainReader();

  bool ReadChain(int64_t Start);

 private:
  enum class TSectionKind { skNone, skTable, skStream };
  struct TSectionPlace {
    TSectionKind Kind = TSectionKind::skNone;
    int64_t Body = 0;  // just after "xref" or " obj"
  };
  struct TStreamSection;
  struct TSectionOutcome;
  struct TFrame;

  // A window of the file; every byte counts against the call's read budget.
  std::string ReadAt(int64_t Count, int64_t Pos);
  void Charge(int64_t Bytes);

  TSectionPlace LocateSection(int64_t Start);
  TSectionOutcome ReadSection(const TSectionPlace& Place, std::unique_ptr<TStreamSection> PreRead);
  TSectionOutcome ReadTableSection(int64_t Body);
  // Reads the table's subsections from P on into Entries; returns the position after them.
  int64_t ReadTableEntries(int64_t P, std::vector<TXRefEntry>& Entries);
  // The free classic entries that the /XRefStm stream gives as in use, as sorted numbers.
  static std::vector<int32_t> NumbersInUse(const TStreamSection& Section,
                                           const std::vector<TXRefEntry>& Entries);
  // The text from Body on and the first object parsed from it into Arena (cleared first). The text
  // is read in windows from 4 KB that double while a dictionary is not closed or Settled says the
  // text is not enough, up to the end of the file or 64 MiB (every window charged to the read
  // budget): a dictionary of any length is read whole, a hostile one costs a bounded read.
  struct TParsedText {
    std::string Text;
    TPDFObject* Object = nullptr;
    size_t Consumed = 0;
    bool Last = false;  // the window could grow no further
  };
  TParsedText ParseFirstObject(int64_t Body, TPDFStructure& Arena,
                               const std::function<bool(const TParsedText&)>& Settled);
  // The stream section's dictionary, layout and decoded data, without firing events; nil when
  // its dictionary is unusable.
  std::unique_ptr<TStreamSection> ParseStreamSection(int64_t Body);
  void ReadStreamData(TStreamSection& Section, TPDFDictionary& Dict, const std::string& Text, int64_t Body,
                      int64_t DataStart);

  void FireItem(const TXRefEntry& Entry) const;
  void FireTrailer(const std::string& Text) const;
  void FireRead(int64_t Pos) const;

  TStream& FStream;
  TEvents FEvents;
  bool& FHybrid;
  int64_t FSize = 0;
  int64_t FBudget = 0;
  std::unordered_set<int64_t> FVisited;
};

}  // namespace zenta
