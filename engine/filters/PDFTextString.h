#pragma once
// PDF text strings: PDFDocEncoding where it can hold the text, otherwise UTF-16BE behind the
// byte-order mark FE FF. Used for document information and every text string the engine writes.
#include <array>
#include <string>
#include <string_view>

#include "engine/base/WideText.h"

namespace zenta {

// The Unicode value of every PDFDocEncoding code; undefined codes (7F, 9F, AD) hold U+FFFD.
const std::array<char16_t, 256>& PDFDocEncodingTable();

// The PDFDocEncoding code of C, or -1 when the encoding has none. Where several codes hold the
// same value the lowest wins.
int PDFDocEncodingIndex(char16_t C);

// One byte per unit: its PDFDocEncoding code, "?" when it has none.
std::string TextToPDFDocBytes(std::u16string_view S);

// The bytes of a PDF text string for S (after StripLengthMarker): PDFDocEncoding when every unit
// has a code, PDFDocForbidden is false and the bytes do not open with FE FF or FF FE; otherwise
// FE FF and UTF-16BE. Empty text gives "".
std::string EncodeTextString(std::u16string_view S, bool PDFDocForbidden = false);

// The text of a PDF text string: UTF-16BE after FE FF, UTF-16LE after FF FE, else PDFDocEncoding.
// Text that opens as a length marker would comes back behind a marker of its own
// (ShieldFromLengthMarker), so EncodeTextString writes all of it again.
WideString DecodeTextString(std::string_view S);

// The text of a document information value: as DecodeTextString, and UTF-8 behind EF BB BF, as
// PDF 2.0 allows. The document and the file-level reader read information by this one rule.
WideString DecodeInformationText(std::string_view S);

}  // namespace zenta
