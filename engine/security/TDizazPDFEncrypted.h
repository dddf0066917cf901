#pragma once

namespace zenta {

// Security state of a file read for direct access: no /Encrypt dictionary, a standard one that
// was accepted, or one that was not (another filter, or /V 0).
enum class TDizazPDFEncrypted { spDecrypted, spEncrypted, spUnknownEncryption };

}  // namespace zenta
