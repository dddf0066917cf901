// Feeds the same bytes to the direct-access reader and to the document loader and aborts when
// they read an object that both read differently: both go through one file index and one object
// parser, so any difference is a rule that has drifted apart again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/FrontEndAgreement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const zenta::frontends::TComparison both = zenta::frontends::CompareFrontEnds(bytes, 2000);
  if (!both.Disagreements.empty()) {
    const zenta::frontends::TDisagreement& first = both.Disagreements.front();
    std::fprintf(stderr, "object %d: reader %s, loader %s\n", first.Number, first.Reader.c_str(),
                 first.Loader.c_str());
    std::abort();
  }
  return 0;
}
