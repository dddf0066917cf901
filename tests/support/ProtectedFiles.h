#pragma once
// Protected test files and what the real tools say about them: qpdf protects our fixtures and
// decrypts what we write, and names the password, revision, /P and key it finds. A small
// generator of our own protects a plain file with the engine's security handler for cases qpdf
// does not write (a file without /ID).
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/security/TPDFEncryption.h"

namespace protectedfiles {

std::string Hex(const std::string& Bytes);
// The rest of the first line of Text that begins with Prefix; empty when none does.
std::string LineValue(const std::string& Text, const std::string& Prefix);

// qpdf --show-encryption --show-encryption-key with a password (with HexBytes: hex of exactly the
// bytes to try, nothing else).
struct QpdfView {
  bool accepted = false;  // the password opened the file
  bool owner = false;     // "Supplied password is owner password"
  bool encrypted = true;  // not "File is not encrypted"
  std::string r, p, key;  // key: lower-case hex
  std::string output;     // everything qpdf said
};
QpdfView ShowEncryption(const std::filesystem::path& File, const std::string& Password,
                        bool HexBytes = false);

// qpdf --encrypt User Owner Options -- In Out (options starting "--object-streams" go before
// the encryption options).
void Protect(const std::filesystem::path& In, const std::filesystem::path& Out, const std::string& User,
             const std::string& Owner, const std::vector<std::string>& Options);
// qpdf --decrypt with the password; returns Out.
std::filesystem::path Decrypted(const std::filesystem::path& File, const std::string& Password,
                                const std::filesystem::path& Out);

// The files attached to File as qpdf reads them with the password: each name ("attachment1.txt")
// with its decoded bytes, in qpdf's order.
std::vector<std::pair<std::string, std::string>> QpdfAttachments(const std::filesystem::path& File,
                                                                 const std::string& Password);

// Source's pages and Plain's render alike (pdftoppm), page for page; Pages names Source's page for
// each of Plain's (empty: the same order).
void ExpectSamePages(const std::filesystem::path& Source, const std::filesystem::path& Plain,
                     const std::vector<int>& Pages = {});

// The protected variants the read tests go through, made by qpdf from one source.
struct QpdfVariant {
  std::string label, user, owner;
  std::vector<std::string> options;
};
const std::vector<QpdfVariant>& QpdfVariants();

// Protects the plain file In (every object stored on its own, a classic table) with the engine's
// handler for FileID0 (empty: the output has no /ID) as Strength with the passwords "user" and
// "owner", and writes Out.
void ProtectWithoutQpdf(const std::filesystem::path& In, const std::filesystem::path& Out,
                        zenta::TPDFEncryptionStrength Strength, const std::string& FileID0);

}  // namespace protectedfiles
