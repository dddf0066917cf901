#pragma once
// The pixel data of a PNG picture, taken out of its chunks: the palette, the transparency chunk
// and the decompressed rows. Every size is checked against the data present before a buffer is
// made for the rows.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/content/images/ImageRefusal.h"
#include "engine/content/images/PNGHeaderReader.h"

namespace zenta {

struct TPNGChunks {
  std::string Palette;       // PLTE: three bytes per entry
  std::string Transparency;  // tRNS
  std::string ImageData;     // every IDAT chunk joined: one zlib stream
};

// The chunks after the header, up to IEND or the end of the data.
TPNGChunks ReadPNGChunks(std::string_view Data);

// Channels of a PNG colour type (0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA).
int32_t PNGChannels(int32_t ColorType);
// Bytes of one row without its filter byte.
uint64_t PNGRowBytes(const TPNGHeaderInfo& Info);

// Inflates ImageData, which must hold exactly Height rows of a filter byte and RowBytes bytes.
// Rows null: only counts, keeping nothing. irTruncated when the zlib data could not hold the rows
// (more than zlib's largest ratio) or ends before them; irDamaged when it is not zlib data.
TImageRefusal InflatePNGRows(std::string_view ImageData, const TPNGHeaderInfo& Info, std::string* Rows);

// Undoes the row filters in place: Filtered holds Height rows of a filter byte and RowBytes
// bytes; the result has the rows alone. irDamaged for an unknown filter.
TImageRefusal UnfilterPNGRows(std::string& Filtered, const TPNGHeaderInfo& Info);

}  // namespace zenta
