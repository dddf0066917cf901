#pragma once
// The classic cross-reference table of a file written whole: entry 0 as the head of the free
// list, one in-use entry per written object. When one subsection from 0 to the largest number
// would not dwarf the objects written, it lists every number (numbers not written are free);
// otherwise it lists only runs of written numbers, so that a lone object numbered in the
// billions costs one entry, not billions.
#include <cstdint>
#include <vector>

namespace zenta {

class TPDFBufferedOutput;

struct TPDFWrittenObject {
  int32_t ObjNum = 0;
  int32_t GenNum = 0;
  int64_t Offset = 0;
};

// Entries of one subsection at most max(kMinSingleSubsection, kSingleSubsectionPerObject x the
// objects written); beyond that, runs.
inline constexpr int64_t kMinSingleSubsection = 1024;
inline constexpr int64_t kSingleSubsectionPerObject = 8;
// The largest offset ten digits can hold.
inline constexpr int64_t kMaxTableOffset = 9999999999;

// Writes "xref" and the table for Written (in any order; of two objects under one number the
// later one counts). Returns the /Size the trailer must give: the largest number + 1. Raises
// EWriteError for an offset that ten digits cannot hold.
int64_t WriteXRefTable(TPDFBufferedOutput& Out, std::vector<TPDFWrittenObject> Written);

}  // namespace zenta
