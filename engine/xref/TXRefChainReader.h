#pragma once
// The work behind TPDFXRefReader::ReadXRef: follows one chain of cross-reference sections
// (/XRefStm and /Prev) from a start position and fires the reader's events. One object per
// ReadXRef call; it holds the set of sections already read and the read budget of the call.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/xref/TPDFXRefReader.h"
#include "engine/xref/XRefEntries.h"

namespace zenta {

class TPDFDictionary;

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
