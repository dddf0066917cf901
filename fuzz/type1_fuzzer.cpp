// Type 1 font programs and AFM files as a damaged disk or a hostile package might hold them: the
// readers stay inside the data, keep what they read bounded by it, and a face made of both serves
// each code once with its character.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/content/fonts/AFMMetrics.h"
#include "engine/content/fonts/Type1Face.h"
#include "engine/content/fonts/Type1FontProgram.h"

using namespace zenta;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

// The input is a program, then (after the first "\nStartFontMetrics", when there is one) an AFM.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find("\nStartFontMetrics");
  const std::string_view program = input.substr(0, split);
  const std::string_view metrics = split == std::string_view::npos ? input : input.substr(split + 1);

  if (const auto read = ReadType1Program(program)) {
    Check(read->Clear.starts_with("%!"));
    Check(!read->Binary.empty() && read->Binary.size() <= program.size());
    Check(read->Clear.size() + read->Trailer.size() <= program.size());
    Check(!read->FontName.empty() && read->FontName.size() <= 127);
    Check(!read->Glyphs.empty() && read->Glyphs.size() <= program.size());
  }
  if (const auto afm = ReadAFM(metrics)) {
    Check(!afm->FontName.empty() && afm->Characters.size() <= metrics.size());
    for (const TAFMCharacter& character : afm->Characters)
      Check(!character.Name.empty() && character.Code >= -1 && character.Code <= 255);
  }
  if (const auto face = Type1FaceOf(program, metrics)) {
    Check(!face->Codes.empty() && face->Codes.size() <= 256);
    for (size_t i = 1; i < face->Codes.size(); ++i) Check(face->Codes[i - 1].Code < face->Codes[i].Code);
    for (const TType1Code& code : face->Codes) Check(code.Character != 0 && face->Holds(code.Character));
    Check(face->KernPairs.size() <= 256 * 256);
    Check(face->Descent <= 0);
  }
  return 0;
}
