#pragma once
// The codes the engine API leaves in its last error code (TZentaPDF::LastErrorCode). An operation
// sets only the codes of its own failures and, where it says so, 0 when it starts.
#include <cstdint>

namespace zenta {

enum TZentaPDFErrorCode : int32_t {
  zecNone = 0,
  // Encrypting the selected document.
  zecEncryptStrength = 101,       // the strength is outside 0..3
  zecEncryptPermissions = 102,    // the permissions do not carry their check byte
  zecAlreadyEncrypted = 103,      // the document is encrypted already
  zecEncryptRefused = 104,        // the document refused to encrypt itself
  zecInformationKey = 202,        // a document-information key outside 0..6
  zecInputNotLoaded = 401,        // an input cannot be opened, or a document fails to load
  zecOutputNotReplaceable = 402,  // the output exists and cannot be replaced, or names an input
  zecOutputNotWritten = 403,      // the output cannot be created, or writing it failed
  zecWrongPassword = 404,         // the password is missing or wrong
  zecNotEncrypted = 405,          // the input is not encrypted with a known handler
  zecInputDamaged = 409,          // the reader of an input reported an error (header or trailer)
  zecInputEncrypted = 410,        // a merge input is encrypted
  zecNoPagesListed = 412,         // the range list names no page of the input
  zecPDFAMode = 601,              // encryption asked for a PDF/A document
  zecInternalError = 900,         // an invariant of the engine broke (its fault, not the input's)
};

}  // namespace zenta
