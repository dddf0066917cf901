/*
 * Builds the date a save stamps and turns a stream into the save's metadata stream holding the
 * packet.
 */
#include "engine/document/SaveStamp.h"

#include "engine/syntax/PDFDateText.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

WideString SaveModDate() { return WideFromUtf8(NowAsPDFDate()); }

void SetMetadataStream(TPDFStream& Stream, std::string Packet) {
  TPDFDictionary* dictionary = Stream.Dictionary();
  TPDFStructure& arena = *Stream.Owner();
  dictionary->Add("Type", arena.NewName("Metadata"));
  dictionary->Add("Subtype", arena.NewName("XML"));
  // The packet is stored unencoded, so any filter entry left behind would no longer describe the
  // data.
  for (const char* key : {"Filter", "DecodeParms", "DL"}) dictionary->DeleteEntryByKeyName(key);
  Stream.SetStream(std::move(Packet));
}

}  // namespace zenta
