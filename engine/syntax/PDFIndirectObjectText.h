#pragma once
// Parsing the text of one indirect object as a file holds it: "n g obj", the value, and for a
// dictionary followed by "stream" the stream data cut by its declared /Length (with "endstream"
// as the fallback). The document's objects and the repair scan parse through it.
#include <cstdint>
#include <string_view>

namespace zenta {

class TPDFObject;
class TPDFStructure;

// The object of Text, made in Arena: a null object when the text does not start with ObjNum,
// GenNum and "obj"; a stream when a dictionary is followed by stream data. A /Length reference is
// resolved through the arena's lookup event.
TPDFObject* ParseIndirectObjectText(std::string_view Text, int32_t ObjNum, int32_t GenNum,
                                    TPDFStructure& Arena);

}  // namespace zenta
