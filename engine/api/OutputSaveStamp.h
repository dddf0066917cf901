#pragma once
// What a load and save of a file-level output would stamp on it, stamped while the output is
// written, so that it needs no second write: the split's extracts and the join's list both take
// it from here (the save's own rules are in engine/document/SaveStamp).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/WideText.h"

namespace zenta {

class TDizazPDFDocument;

// An XMP packet an output written as saved carries, with the source packet, the date and the
// mirrored information (kMirroredInfoKeys) it was made from.
struct TStampedPacket {
  std::string Source;
  WideString Date;
  std::vector<WideString> Information;
  std::string Packet;
};

// Stamps View as the document's save would: /ModDate now in the information (a new information
// dictionary when the trailer names none) and the catalog's XMP packet, SourcePacket updated (or a
// new one) to mirror it, what it leaves empty filled from View's information. Made keeps the packet
// for the next output: outputs of one source within one second share it. Answers the number of an
// information dictionary made, else 0 (also when View has no catalog or trailer: nothing is
// stamped then). New objects take the view's next numbers, so a join stamps its first view before
// its numbers are counted.
int32_t StampAsSaved(TDizazPDFDocument& View, std::string SourcePacket, TStampedPacket& Made);

}  // namespace zenta
