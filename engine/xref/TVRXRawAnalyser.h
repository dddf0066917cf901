#pragma once
// Rebuilds the object table of a damaged file: scans the raw bytes for "n g obj" headers and
// for the last trailer dictionary. Headers are reported in file order; the same number may occur
// several times (older and newer copies of an updated object); choosing between them is the
// caller's business.
//
// A header is the object number, white space, the generation, white space and "obj", preceded by
// white space (or the start of the file), all within the 47 bytes before "obj". An object number
// too large for 32 bits is dropped. The trailer is the dictionary after the last "trailer" keyword,
// taken whole up to the ">>" that balances its "<<" (nested dictionaries and strings do not cut it).
// The file is read once in large blocks, whatever its size; only one block is held at a time.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/TStream.h"

namespace zenta {

class TVRXRawAnalyser {
 public:
  // Runs the whole scan from offset 0; call once per analyser.
  void LoadFromStream(TStream& Input);

  int32_t ObjectCount() const { return static_cast<int32_t>(FObjNumList.size()); }
  // Each returns 0 for an index outside 0 .. ObjectCount - 1.
  int32_t GetObjNum(int32_t Index) const;
  int32_t GetGenNum(int32_t Index) const;
  int64_t GetLocation(int32_t Index) const;
  // The trailer dictionary text, or empty.
  const std::string& Trailer() const { return FTrailer; }
  // A diagnostic log of the scan (the header listing in it stops after about 1 MiB).
  const std::string& Debug() const { return FDebug; }

 private:
  std::string FDebug;
  std::vector<int32_t> FObjNumList;
  std::vector<int32_t> FGenNumList;
  std::vector<int64_t> FLocationList;
  std::string FTrailer;
};

}  // namespace zenta
