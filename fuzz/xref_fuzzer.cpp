// A whole file as input: the cross-reference reader from the file's own startxref value, then
// the repair scan over the same bytes. Nothing may crash, hang or overrun, and what both report
// must make sense for the bytes given: object numbers are never negative, repair locations
// point at the digits of an "n g obj" header inside the file, a repair trailer is a "<<...>>" text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/io/TStream.h"
#include "engine/xref/TPDFXRefReader.h"
#include "engine/xref/TVRXRawAnalyser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  zenta::TMemoryStream stream(bytes);

  zenta::TPDFXRefReader reader(stream);
  int64_t items = 0;
  int64_t trailers = 0;
  int64_t reads = 0;
  reader.OnXRefItem = [&](int32_t O, int64_t, int32_t, char) {
    if (O < 0) std::abort();
    ++items;
  };
  reader.OnXRefTrailer = [&](const std::string& text) {
    if (text.empty()) std::abort();
    ++trailers;
  };
  reader.OnXRefRead = [&](int64_t) {
    // Sections are read once each; only failed ones are tried again from elsewhere in a chain.
    if (++reads > 4 * static_cast<int64_t>(size) + 8) std::abort();
  };
  const int64_t start = reader.FindXRefPos();
  reader.ReadXRef(start);

  zenta::TVRXRawAnalyser analyser;
  analyser.LoadFromStream(stream);
  for (int32_t i = 0; i < analyser.ObjectCount(); ++i) {
    const int64_t at = analyser.GetLocation(i);
    if (analyser.GetObjNum(i) < 0 || at < 0 || at >= static_cast<int64_t>(size)) std::abort();
    if (bytes[static_cast<size_t>(at)] < '0' || bytes[static_cast<size_t>(at)] > '9') std::abort();
    if (bytes.find("obj", static_cast<size_t>(at)) > static_cast<size_t>(at) + 47) std::abort();
  }
  const std::string& trailer = analyser.Trailer();
  if (!trailer.empty() &&
      (trailer.compare(0, 2, "<<") != 0 || trailer.compare(trailer.size() - 2, 2, ">>") != 0))
    std::abort();
  return 0;
}
