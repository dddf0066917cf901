/*
 * Stamps an output view as saved: /ModDate set now in the information dictionary, and an XMP
 * packet written into the catalog's /Metadata stream. The packet is rebuilt only when the source
 * packet, the date or the mirrored information differ from Made's, so outputs of one source within
 * one second reuse it.
 */
#include "engine/api/OutputSaveStamp.h"

#include <utility>

#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/document/SaveStamp.h"
#include "engine/document/TOrlithPDFLibraryXMP.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

int32_t StampAsSaved(TDizazPDFDocument& View, std::string SourcePacket, TStampedPacket& Made) {
  TPDFDictionary* catalog = View.RootDict();
  TPDFDictionary* trailer = View.Reader().TrailerDict();
  if (catalog == nullptr || trailer == nullptr) return 0;
  const WideString date = SaveModDate();
  std::vector<WideString> mirrored;
  for (std::string_view key : kMirroredInfoKeys) mirrored.push_back(View.GetInformation(key));
  // An empty Made.Packet means none has been built yet, so one is built whatever the other fields
  // compare to.
  if (Made.Packet.empty() || date != Made.Date || SourcePacket != Made.Source ||
      mirrored != Made.Information) {
    TOrlithPDFLibraryXMP packet;
    packet.LoadFromString(SourcePacket);
    packet.FillFromInfo([&View](std::string_view Key) { return View.GetInformation(Key); });
    packet.MirrorInfo(kModDateInfoKey, date);
    Made = {std::move(SourcePacket), date, std::move(mirrored), packet.SaveToString()};
  }
  TPDFStructure& arena = View.ReaderStructure();
  int32_t madeInfo = 0;
  // When SetInformation answers false, a new dictionary holding only /ModDate is added and named
  // by the trailer's /Info.
  if (!View.SetInformation(kModDateInfoKey, date)) {
    TPDFDictionary* information = arena.NewDictionary();
    information->Add(kModDateInfoKey, arena.NewTextString(date));
    TPDFIndRef* reference = View.AddLocalObject(information);
    madeInfo = reference->ObjNum;
    trailer->Add("Info", reference);
  }
  auto* stream = PDFCast<TPDFStream>(View.Resolve(catalog->FindValueByKeyName("Metadata", false)));
  // An existing /Metadata stream with a dictionary is marked changed and rewritten; otherwise a
  // new stream object replaces the catalog's entry.
  if (stream != nullptr && stream->Dictionary() != nullptr) {
    View.MarkChanged(stream);
  } else {
    stream = arena.NewStreamWithDict(std::string(), nullptr);
    catalog->Add("Metadata", View.AddLocalObject(stream));
  }
  SetMetadataStream(*stream, Made.Packet);
  View.MarkChanged(catalog);
  return madeInfo;
}

}  // namespace zenta
