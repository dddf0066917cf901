// Opens arbitrary bytes as a PDF file for the split and the join: the document view extracts a
// few pages (one listed twice) and writes them, and the file is joined with itself. Nothing may
// crash, hang or overrun, whatever the page tree, form or outline hold; a join made of a file the
// document loader opens must pass the saved-file check: twice the pages the loader reads, and the
// file's document information.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "engine/api/TZentaPDF.h"
#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/document/TPDFDocument.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"
#include "fuzz/SavedFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    zenta::TMemoryStream input(bytes);
    zenta::TDizazPDFReader reader(input);
    zenta::TDizazPDFInfo info(reader, "", false);
    reader.FixTrailer();
    zenta::TDizazPDFDocument view(reader);
    view.DizazInfo = &info;
    if (view.ExtractObjects({2, 1, 1, view.PageCount()}, true)) {
      zenta::TMemoryStream output;
      zenta::TDizazPDFWriter writer(output);
      writer.New("1.4");
      auto scratch = std::make_unique<zenta::TPDFStructure>();
      for (int i = 1; i <= view.ExtractObjectCount() && i <= 5000; ++i) {
        if (i % 100 == 0) scratch = std::make_unique<zenta::TPDFStructure>();
        const int32_t number = view.GetExtractObjectNumber(i);
        zenta::TPDFObject* object = view.GetObject(number, scratch.get());
        writer.AddObject(number, view.GetGenNum(number), object == nullptr ? "null" : object->Output());
      }
      writer.AddTrailer(reader.TrailerDict(), 0);
    }
  }
  zenta::TMemoryStream first(bytes);
  zenta::TMemoryStream second(bytes);
  zenta::TMemoryStream joined;
  zenta::TZentaPDF pdf;
  int32_t merged = 0;
  try {
    merged = pdf.MergeStreams(first, second, joined);
  } catch (const std::exception&) {
    // A failing output stream is the caller's to report; a memory stream does not fail.
  }
  zenta::TPDFDocument source;
  if (merged == 1 && source.LoadFromString(bytes, u"") == zenta::TVRXLoadResult::lrOkay) {
    zenta::fuzzcheck::TSavedFacts facts = zenta::fuzzcheck::FactsOf(source);
    facts.Pages *= 2;
    facts.Trailer.reset();  // a join states its own trailer
    zenta::fuzzcheck::CheckSavedFile(joined.Data(), facts);
  }
  return 0;
}
