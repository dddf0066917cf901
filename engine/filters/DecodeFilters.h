#pragma once
// A stream's filter chain: the stream object reads /Filter and /DecodeParms into steps, and its
// data is decoded through them in order, whole or in pieces.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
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

// One filter of a chain, with its parameter dictionary when it has one.
struct TPDFFilterStep {
  std::string Name;
  std::optional<TPDFFilterParams> Parms;
};

// Decodes Data through every step of Chain in order. Handled: "FlateDecode" and "Fl",
// "ASCII85Decode" and "A85", "ASCIIHexDecode" and "LZWDecode", with the predictors of Flate and
// LZW. Every other name (image filters, "RunLengthDecode", "Crypt", the other short names) passes
// its input on unchanged. Never throws for any data or parameters; damaged data gives what could
// be decoded, and no step gives more than the decoded-size ceiling.
std::string DecodeFilterChain(std::string_view Data, std::span<const TPDFFilterStep> Chain);

// The bytes DecodeFilterChain gives, handed to Sink in order in pieces of at most PieceSize bytes:
// no step holds more than one piece of its output besides its decoder's own state (a Flate
// window, an LZW table, a predictor's row), so data that decodes to gigabytes is never held. An
// ASCII85 step after another filter has what comes before it decoded twice, first to learn whether
// its text ends as it should. True only when the pieces are the whole of what the data encodes:
// every filter is one of those handled, and no step met damage, data cut short or the ceiling.
bool DecodeFilterChainInPieces(std::string_view Data, std::span<const TPDFFilterStep> Chain,
                               std::size_t PieceSize, const std::function<void(std::string_view)>& Sink);

// DecodeFilterChain of one filter; Parms is null when it has no parameter dictionary.
std::string ApplyDecodeFilter(std::string_view FilterName, const TPDFFilterParams* Parms, std::string Data);

}  // namespace zenta
