// Loads arbitrary bytes as a whole document and parses every object of it, writing each back:
// nothing may crash, hang or overrun, and the object table must stay consistent (each listed
// object found again under its own number, each written back under its own numbers).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/filters/DecodeLimits.h"
#include "engine/syntax/TPDFObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zenta::SetMaxDecodedSize(std::size_t{1} << 20);
  zenta::TPDFDocument doc;
  doc.LoadFromString(std::string(reinterpret_cast<const char*>(data), size), u"");
  std::string text;
  for (int i = 0; i < doc.GetObjCount(); ++i) {
    zenta::TPDFIndObj* indirect = doc.IndObj(i);
    if (doc.FindObj(indirect->ObjNum()) != indirect) std::abort();
    indirect->Obj();
    indirect->Output(text);
    const std::string header =
        std::to_string(indirect->ObjNum()) + " " + std::to_string(indirect->GenNum()) + " obj\n";
    if (text.compare(0, header.size(), header) != 0) std::abort();
  }
  return 0;
}
