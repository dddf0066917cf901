#pragma once
// Undoing the PNG and TIFF predictors that Flate and LZW streams may apply to row data before
// compressing it (the /Predictor, /Colors, /BitsPerComponent and /Columns of /DecodeParms).
#include <memory>
#include <string>
#include <string_view>

#include "engine/filters/DecodeStage.h"

namespace zenta {

// The row layout and predictor of a Flate stream's decoded data, as read from /DecodeParms.
struct TPDFFlateParms {
  int Predictor = 1;  // 1 none, 2 TIFF, 10..15 PNG (each row tagged with its own type)
  int Colors = 1;     // interleaved components per pixel
  int BitsPerComponent = 8;
  int Columns = 1;  // pixels per row
  // What image code knows of the data's pixels; the decoders here do not read them.
  bool ExpandedTo8Bit = false;
  std::string ColorSpace;
};

// LZW streams carry the same parameters.
using TPDFLZWParms = TPDFFlateParms;

// Returns Data with the predictor undone. PNG rows (Predictor >= 10) are decoded by their leading
// type byte, which is dropped; TIFF rows (Predictor 2) by component differences; other values
// >= 2 only cut Data into whole rows. A trailing partial row is dropped, so the result is never
// longer than Data; so is a row longer than the decoded-size ceiling, which no decoder's output
// can fill. Predictor < 2, or parameters that describe no sensible row (a non-positive or
// overflowing row size, TIFF components wider than 16 bits), return Data unchanged.
std::string ApplyPredictor(std::string_view Data, const TPDFFlateParms& Parms);

// The same undoing fed in pieces: a row is held until it is whole (and the row above it, for PNG
// rows); a row longer than the ceiling never is. Cut when a row is dropped (a partial one at the
// end, or every row longer than the ceiling), or when the parameters describe no row and the data
// passes unchanged.
std::unique_ptr<TFilterStage> NewPredictorStage(TDecodeOutput Output, const TPDFFlateParms& Parms);

}  // namespace zenta
