// The finishing road over arbitrary bytes through the engine API: load, a watermark in a standard
// font on the first pages with an opacity, AES-128, a save to memory and a reload with the new
// password. Nothing may crash, hang or overrun; a saved file must be refused without its password
// and pass the saved-file check with it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/api/TZentaPDF.h"
#include "engine/document/TPDFDocument.h"
#include "engine/filters/DecodeLimits.h"
#include "engine/io/TStringViewStream.h"
#include "fuzz/SavedFileCheck.h"

namespace {

// The saved bytes come from the selected document itself.
class TFuzzedPDF : public zenta::TZentaPDF {
 public:
  std::string SaveToString() { return SelDoc().SaveToString(); }
  zenta::TPDFDocument& Document() { return SelDoc(); }
};

constexpr int32_t kPagesDrawn = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zenta::SetMaxDecodedSize(std::size_t{1} << 20);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TFuzzedPDF pdf;
  zenta::TStringViewStream input(bytes);
  if (pdf.LoadFromStream(input, u"") != 1) return 0;
  pdf.SetMeasurementUnits(2);
  pdf.SetOrigin(1);
  pdf.SetInformation(2, u"Zoë €");
  const int32_t pages = pdf.PageCount();
  for (int32_t page = 1; page <= pages && page <= kPagesDrawn; ++page) {
    if (pdf.SelectPage(page) != 1) std::abort();
    pdf.SetTransparency(40);
    pdf.SetTextSize(20);
    if (pdf.DrawRotatedText(1, 1, 45, u"CONFIDENTIAL") != 1) std::abort();
  }
  const bool encrypted =
      pdf.Encrypt(u"owner", u"user", 2, zenta::TZentaPDF::EncodePermissions(1, 1, 1, 1, 1, 1, 1, 1)) == 1;
  const zenta::fuzzcheck::TSavedFacts facts = zenta::fuzzcheck::FactsOf(pdf.Document());
  if (facts.Pages != pages) std::abort();
  const std::string saved = pdf.SaveToString();
  if (saved.empty()) return 0;
  if (encrypted) {
    zenta::TZentaPDF reader;
    zenta::TStringViewStream again(saved);
    if (reader.LoadFromStream(again, u"") != 0 || reader.LastErrorCode() != 404) std::abort();
  }
  zenta::fuzzcheck::CheckSavedFile(saved, facts, encrypted ? u"user" : u"");
  return 0;
}
