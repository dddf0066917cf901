/*
 * Turns a typed password into the byte strings the security handler compares. NewPasswordBytes
 * gives the single encoding used when encrypting: UTF-8 for AES-256, otherwise PDFDocEncoding,
 * failing when a character has no code. PasswordCandidates gives the encodings tried when opening,
 * in order, each distinct byte string once. Every rejected or duplicate byte string is wiped
 * before it is dropped.
 */
#include "engine/security/PasswordText.h"

#include <algorithm>
#include <optional>

#include "engine/base/AnsiCodePage.h"
#include "engine/base/SecureWipe.h"
#include "engine/filters/PDFTextString.h"

namespace zenta {
namespace {

// PDFDocEncoding, when every character has a code. U+FFFD is what the undefined codes read as,
// never a character typed.
std::optional<std::string> PDFDocBytes(const WideString& Password) {
  std::string bytes;
  bytes.reserve(Password.size());
  for (char16_t c : Password) {
    const int code = c == u'\uFFFD' ? -1 : PDFDocEncodingIndex(c);
    if (code < 0) {
      // The partial bytes already hold part of the password, so they are wiped before giving up.
      SecureWipeString(bytes);
      return std::nullopt;
    }
    bytes += static_cast<char>(code);
  }
  return bytes;
}

std::optional<std::string> Windows1252Bytes(const WideString& Password) {
  std::string bytes = AnsiFromWide(Password);
  // Kept only when converting back gives the same text, so a character the code page cannot hold
  // does not produce a wrong candidate.
  if (WideFromAnsi(bytes) == Password) return bytes;
  SecureWipeString(bytes);
  return std::nullopt;
}

}  // namespace

bool NewPasswordBytes(const WideString& Password, TPDFEncryptionStrength Strength, std::string& Bytes) {
  if (Strength == TPDFEncryptionStrength::esAES256Bit) {
    Bytes = Utf8FromWide(Password);
    return true;
  }
  std::optional<std::string> bytes = PDFDocBytes(Password);
  // On failure Bytes is emptied, so no earlier content remains in it.
  Bytes = bytes ? std::move(*bytes) : std::string();
  return bytes.has_value();
}

std::vector<std::string> PasswordCandidates(const WideString& Password, TPDFEncryptionAlgorithm Algorithm) {
  std::vector<std::string> candidates;
  const auto add = [&](std::optional<std::string> Bytes) {
    if (!Bytes) return;
    // Two encodings can yield the same bytes; the duplicate is wiped rather than tried twice.
    if (std::find(candidates.begin(), candidates.end(), *Bytes) == candidates.end())
      candidates.push_back(std::move(*Bytes));
    else
      SecureWipeString(*Bytes);
  };
  if (Algorithm == TPDFEncryptionAlgorithm::eaAES256) {
    add(Windows1252Bytes(Password));
    add(Utf8FromWide(Password));
  } else {
    add(PDFDocBytes(Password));
    add(Windows1252Bytes(Password));
  }
  return candidates;
}

}  // namespace zenta
