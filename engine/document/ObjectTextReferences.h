#pragma once
// The references ("N G R") an object's text holds, read straight from the text without parsing it
// into objects: strings, comments and a stream's data are skipped. Walking every object of a file
// for its references then costs a scan of its text, not a parse of it.
#include <cstdint>
#include <string_view>
#include <vector>

namespace zenta {

// Appends the object number of every reference in Text, in text order, up to the keyword
// "stream" (the data after it is not read) or "endobj": the references the parsed object holds.
// A stream's own /Length is not one of them: parsed and written, a stream states its length as a
// number.
void ScanReferenceNumbers(std::string_view Text, std::vector<int32_t>& Numbers);

}  // namespace zenta
