#pragma once
// What every save of a document stamps on the file it writes: the date of the change in the
// information (mirrored into the XMP packet by TOrlithPDFLibraryXMP::MirrorInfo) and the packet as
// the catalog's metadata stream. The document's save and the split's outputs written in one go
// both take them from here.
#include <string>

#include "engine/base/WideText.h"

namespace zenta {

class TPDFStream;

// The information key of the date of the last change.
inline constexpr const char* kModDateInfoKey = "ModDate";

// The /ModDate of a save made now, as a PDF date.
WideString SaveModDate();

// Stream := the metadata stream holding Packet as a save writes it: /Type /Metadata, /Subtype
// /XML, the data unfiltered.
void SetMetadataStream(TPDFStream& Stream, std::string Packet);

}  // namespace zenta
