#pragma once
// Helpers for the security handler's tests: protected files read with the direct-access reader,
// qpdf's view of their encryption, and hexadecimal text.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/direct/TDizazPDFReader.h"
#include "engine/io/TStringViewStream.h"
#include "engine/security/PDFObjectCipher.h"
#include "engine/security/TPDFSecurityHandler.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace sectest {

inline std::string Hex(const std::string& Bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : Bytes) {
    hex.push_back(kDigits[c >> 4]);
    hex.push_back(kDigits[c & 15]);
  }
  return hex;
}

// A file opened for direct access, kept with its bytes.
struct OpenedFile {
  explicit OpenedFile(const std::filesystem::path& file)
      : bytes(testenv::ReadFile(file)), stream(bytes), reader(stream) {}
  std::string bytes;
  zenta::TStringViewStream stream;
  zenta::TDizazPDFReader reader;
};

// What qpdf --show-encryption --show-encryption-key says with a password.
struct QpdfEncryption {
  bool passwordAccepted = false;
  std::string key;           // hexadecimal, lower case
  std::string userPassword;  // the "User password" line
  std::string r, p;
  bool ownerPassword = false;  // "Supplied password is owner password"
};

// The rest of the first line of text that begins with prefix; empty when none does.
inline std::string LineValue(const std::string& text, const std::string& prefix) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, prefix.size(), prefix) == 0)
      return text.substr(start + prefix.size(), end - start - prefix.size());
    start = end + 1;
  }
  return {};
}

inline QpdfEncryption ShowEncryption(const std::filesystem::path& file, const std::string& password) {
  const auto run = pdforacle::RunTool(
      {"qpdf", "--show-encryption", "--show-encryption-key", "--password=" + password, file.string()});
  QpdfEncryption result;
  result.passwordAccepted =
      run.exitCode == 0 && run.out.find("Incorrect password supplied") == std::string::npos;
  result.key = LineValue(run.out, "Encryption key = ");
  result.userPassword = LineValue(run.out, "User password = ");
  result.r = LineValue(run.out, "R = ");
  result.p = LineValue(run.out, "P = ");
  result.ownerPassword = run.out.find("Supplied password is owner password") != std::string::npos;
  return result;
}

// Every string under Object in a depth-first walk (stream dictionaries included).
inline void CollectStrings(const zenta::TPDFObject* Object, std::vector<std::string>& Out, int Depth = 0) {
  using namespace zenta;
  if (Object == nullptr || Depth > 64) return;
  if (auto* string = PDFCast<TPDFString>(Object)) Out.push_back(string->AsString());
  if (auto* dict = PDFCast<TPDFDictionary>(Object))
    for (const TPDFEntry& entry : dict->Entries()) CollectStrings(entry.Value, Out, Depth + 1);
  if (auto* array = PDFCast<TPDFArray>(Object))
    for (const TPDFObject* item : array->Items()) CollectStrings(item, Out, Depth + 1);
  if (auto* stream = PDFCast<TPDFStream>(Object)) CollectStrings(stream->Dictionary(), Out, Depth + 1);
}

}  // namespace sectest
