// Opens arbitrary bytes as a PDF file for direct access and does what a whole-file copy does:
// the information view and its basics, every object fetched through the cache and into a scratch
// arena, the rewrite trailer and a new file from the writer. Nothing may crash, hang or overrun.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/io/TStream.h"
#include "engine/io/TZentaPDFStringList.h"
#include "engine/syntax/PDFObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zenta::TMemoryStream input(std::string(reinterpret_cast<const char*>(data), size));
  zenta::TDizazPDFReader reader(input);
  zenta::TDizazPDFInfo info(reader, "", false);
  info.SecurityInfo(0);
  info.GetBasic();
  info.GetInfoValue("Title");
  info.GetMetadata();
  info.GetUsageRightsName();
  zenta::TZentaPDFStringList names;
  info.GetBlankSignatureNames(names);
  reader.FixTrailer();

  zenta::TMemoryStream output;
  zenta::TDizazPDFWriter writer(output);
  writer.New("1.4");
  auto scratch = std::make_unique<zenta::TPDFStructure>();
  int fetched = 0;
  for (int32_t number : reader.UsedObjectNumbers()) {
    if (++fetched > 2000) break;
    if (fetched % 100 == 0) scratch = std::make_unique<zenta::TPDFStructure>();
    reader.GetCachedObject(number);
    zenta::TPDFObject* object = reader.GetObject(number, scratch.get());
    writer.AddObject(number, reader.GetGenNum(number), object == nullptr ? "null" : object->Output());
  }
  writer.AddTrailer(reader.TrailerDict(), 0);
  return 0;
}
