#pragma once
// One step of a stream's filter chain: the stream object reads /Filter and /DecodeParms and
// calls ApplyDecodeFilter for each filter in order.
#include <string>
#include <string_view>

namespace zenta {

// The integers of one /DecodeParms dictionary; a key that is absent keeps its default.
struct TPDFFilterParams {
  int Predictor = 1;
  int Colors = 1;
  int BitsPerComponent = 8;
  int Columns = 1;
  int EarlyChange = 1;  // LZW only: 1 widens codes early, any other value does not
};

// Decodes Data through the filter named FilterName; Parms is null when the filter has no
// parameter dictionary. Handled: "FlateDecode" and "Fl", "ASCII85Decode" and "A85",
// "ASCIIHexDecode" and "LZWDecode". Every other name (image filters, "RunLengthDecode",
// "Crypt", the other short names) returns Data unchanged. Never throws for any data or
// parameters; damaged data gives what could be decoded.
std::string ApplyDecodeFilter(std::string_view FilterName, const TPDFFilterParams* Parms, std::string Data);

}  // namespace zenta
