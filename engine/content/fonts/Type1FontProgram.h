#pragma once
// A Type 1 font program as a PDF embeds it (/FontFile): its cleartext part, its eexec-encrypted
// part in binary, and its trailer of zeros and cleartomark; read from a PFB file (segments) or a
// PFA file (text, the encrypted part in hexadecimal or in binary as in .t1 files). What the
// embedding needs of the inside is read too: the font's name, its built-in encoding and the
// names of the glyphs it draws. Every read is bounded by the data.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace zenta {

struct TType1Program {
  std::string Clear;    // up to and with "eexec" and the line end after it
  std::string Binary;   // the encrypted part, binary
  std::string Trailer;  // zeros and cleartomark; may be empty
  std::string FontName;
  // The built-in encoding: StandardEncoding, or the names the program's own array puts at its
  // codes (empty where it puts none).
  bool StandardEncoding = false;
  std::array<std::string, 256> Encoding;
  std::unordered_set<std::string> Glyphs;  // the names of /CharStrings
  int StdVW = 0;                           // the dominant vertical stem; 0 when not given
};

// Nothing for data that holds no readable Type 1 font program: a PFB whose segments run past the
// data, a text without "eexec", no /FontName, no /Encoding, or no /CharStrings to be read in the
// decrypted part.
std::optional<TType1Program> ReadType1Program(std::string_view Data);

// The eexec decryption of Data (the four random bytes at its start included).
std::string DecryptEexec(std::string_view Data);

}  // namespace zenta
