#pragma once
// The values the windows hand the wrapper: its enumerations (ordinals as the engine API takes
// them) and plain records in place of the toolkit's font and colour.
#include <cstdint>
#include <string>

#include "engine/base/WideText.h"

namespace folivane {

using zenta::WideString;

enum class TPDFMeasurementUnits { pmuInchs, pmuCentimeters, pmuMillimeters };
enum class TPDFPageOrientation { ppoPortrait, ppoLandscape };
// The API's origins 0-3.
enum class TPDFOriginCoord { pocBottomLeft, pocTopLeft, pocTopRight, pocBottomRight };
// The API's underline values 0-4.
enum class TPDFTextUnderline { ptuNone, ptuSingle, ptuDouble, ptuStrikeout, ptuOver };
enum class TPDFTextEncoding {
  pteStandard,
  pteMacRoman,
  pteWinAnsi,
  pteDeprecated,
  pteMacExpert,
  pteDoNotSpecify
};
// The API's strengths 0-3: 40-bit RC4, 128-bit RC4, 128-bit AES, 256-bit AES.
enum class TPDFEncryptStrength { pes40bit, pes128RC4, pes128AES, pes256AES };
// A file's protection as the file-level reader sees it (Unknown: a handler the engine does not read).
enum class TFileProtection { Unreadable, Plain, Protected, Unknown };
// Whether a file can be read at all, before any password, and why not.
enum class TFileCondition {
  Readable,     // the engine reads its cross-reference data (its pages may still fail to load)
  Missing,      // no file under that name
  NotOpenable,  // there, but not a regular file the system opens for reading (SystemError: why)
  Empty,        // no bytes at all
  NotPdf,       // no PDF header and nothing else the engine reads
  Damaged,      // a PDF header, but neither its tables nor the repair scan give a document
};
struct TFileInspection {
  TFileCondition Condition = TFileCondition::Damaged;
  TFileProtection Protection = TFileProtection::Unreadable;
  int SystemError = 0;  // errno of Missing and NotOpenable; 0 for a device or a pipe
};
// What the windows show of a file, read by the page walk the split and the join take, without
// loading a document. Code: 1 when read; else the engine's code (EngineCode: zecInputNotLoaded
// cannot be opened, zecInputDamaged damaged, zecWrongPassword the password is missing or wrong,
// zecNotEncrypted a protection the engine does not read).
struct TFileFacts {
  int32_t Code = 0;
  int32_t PageCount = 0;
  WideString Title, Subject, Author;
};
enum class TExecuteStatus { esNone, esFailed, esSuccess, esWorking, esBusy };

// Inches.
struct TPageSize {
  double Width = 0;
  double Height = 0;
};

struct TCharSetRec {
  std::string Name;
  int ID = 0;
};

// A colour as the profiles store it: 0x00BBGGRR, or 0x80000000 + the index of a system colour;
// kColorNone and kColorDefault stand for no colour of their own.
using TColorValue = uint32_t;
inline constexpr TColorValue kColorNone = 0x1FFFFFFF;
inline constexpr TColorValue kColorDefault = 0x20000000;
inline constexpr TColorValue kColorWindowText = 0x80000008;

// Style bits of a font record.
enum TFontStyleBits : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font as the windows describe it.
struct TFontRecord {
  WideString Name;      // face name
  int32_t Size = 8;     // points
  uint8_t Style = 0;    // TFontStyleBits
  uint8_t Charset = 1;  // the Windows character set; 1 is the default set
  TColorValue Color = kColorWindowText;
};

}  // namespace folivane
