// Runs a protected file through the plain copy (DecryptStreams), as DecryptFile runs one. Layout
// of an input: the password up to the first line feed, then the file's bytes. A copy made of a
// file the document loader opens with that password must pass the saved-file check with the
// pages, information and trailer the loader reads (less /Encrypt).
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/api/TZentaPDF.h"
#include "engine/base/WideText.h"
#include "engine/document/TPDFDocument.h"
#include "engine/io/TStream.h"
#include "fuzz/SavedFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zenta;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = std::min(input.find('\n'), input.size());
  const WideString password = WideFromUtf8(input.substr(0, lineEnd));
  const std::string bytes(input.substr(std::min(lineEnd + 1, input.size())));
  TMemoryStream file{bytes};
  TMemoryStream output;
  TZentaPDF pdf;
  int32_t copied = 0;
  try {
    copied = pdf.DecryptStreams(file, output, password);
  } catch (const std::exception&) {
    // A file the engine refuses; only crashes, hangs and leaks count.
  }
  TPDFDocument source;
  if (copied == 1 && source.LoadFromString(bytes, password) == TVRXLoadResult::lrOkay) {
    fuzzcheck::TSavedFacts facts = fuzzcheck::FactsOf(source);
    facts.Trailer->erase("Encrypt");  // the protection is what the copy leaves out
    fuzzcheck::CheckSavedFile(output.Data(), facts);
  }
  return 0;
}
