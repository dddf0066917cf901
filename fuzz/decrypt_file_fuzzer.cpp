// Runs a protected file through the plain copy (DecryptStreams), as DecryptFile runs one. Layout
// of an input: the password up to the first line feed, then the file's bytes.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/api/TZentaPDF.h"
#include "engine/base/WideText.h"
#include "engine/io/TStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zenta;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = std::min(input.find('\n'), input.size());
  const WideString password = WideFromUtf8(input.substr(0, lineEnd));
  TMemoryStream file{std::string(input.substr(std::min(lineEnd + 1, input.size())))};
  TMemoryStream output;
  TZentaPDF pdf;
  try {
    pdf.DecryptStreams(file, output, password);
  } catch (const std::exception&) {
    // A file the engine refuses; only crashes, hangs and leaks count.
  }
  return 0;
}
