#pragma once
// The information and security view of one direct-access reader: the file's /Encrypt dictionary
// and security state, its identifier, the basic catalog data (Root, Info, Pages, page count,
// AcroForm and field count), document information values, usage rights, the metadata stream and
// the unsigned signature fields. The split, the join and the decrypted copy ask it whether a file
// is protected and how many pages it has.
//
// Protected files are read through the standard security handler (TDizazPDFCrypt): once a
// password passed, the reader decrypts every object it parses, so information values, field names
// and the metadata stream read plain; before, strings of a protected file read as empty instead of
// as cipher bytes, and the basics are read only for files without /Encrypt when NoBasic asks for
// them (or when the initial password passes).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/WideText.h"
#include "engine/security/TDizazPDFCrypt.h"
#include "engine/security/TDizazPDFEncrypted.h"
#include "engine/security/TDizazPDFEncryption.h"

namespace zenta {

class TDizazPDFReader;
class TPDFDictionary;
class TPDFIndRef;
class TPDFObject;
class TZentaPDFStringList;

class TDizazPDFInfo {
 public:
  // Hooks the reader's OnIDChange (replacing an earlier handler), reads the security state and
  // tries InitialPassword (SetPassword). NoBasic true also reads the basics at once when the file
  // has no /Encrypt dictionary or the password passed.
  TDizazPDFInfo(TDizazPDFReader& Reader, std::string_view InitialPassword, bool NoBasic);
  // The reader's OnIDChange stops reaching this view (a later view's handler is left alone).
  ~TDizazPDFInfo();
  TDizazPDFInfo(const TDizazPDFInfo&) = delete;
  TDizazPDFInfo& operator=(const TDizazPDFInfo&) = delete;

  TDizazPDFReader& Reader() const { return FReader; }
  const std::string& Version() const { return FVersion; }
  TDizazPDFEncrypted Encrypted() const { return FEncrypted; }
  const TDizazPDFEncryption& Encryption() const { return FEncryption; }
  // The password handed over at creation.
  const std::string& InitialPassword() const { return FInitialPassword; }
  // The first string of the trailer's /ID; renewed when the reader creates a missing /ID (the
  // security handler keeps the one the file was protected with).
  const std::string& FileID() const { return FFileID; }

  // ---- Security ----
  const TDizazPDFCrypt& Crypt() const { return *FCrypt; }
  // The password passes the user or the owner check (nothing changes).
  bool CheckPassword(const std::string& Password) const { return FCrypt->CheckPassword(Password); }
  // The byte form of a typed password that passes (of those PasswordCandidates gives).
  bool CheckPasswordText(const WideString& Password, std::string& Accepted) const {
    return FCrypt->CheckPasswordText(Password, Accepted);
  }
  // A passing password is stored and the reader decrypts every object it parses from then on
  // (what it read before is read again); a failing one empties the stored password.
  void SetPassword(const std::string& Password);
  // "!" and the password that passed; empty when none did.
  const std::string& Password() const { return FCrypt->StoredPassword(); }
  // The stored password passes the owner check.
  bool IsOwnerPassword() const;
  // Decrypts Obj, object ObjNum GenNum read without the reader's decryption; an object of an
  // object stream is left alone (its stream is decrypted whole). Nil does nothing.
  void DecryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) const;
  // Encrypts Obj for the number it is written under.
  void CryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) const;
  // New encryption for a rewrite of the file: the trailer is prepared (FixTrailer), names
  // NewObjNum as its /Encrypt and counts it in /Size; the new /Encrypt dictionary is returned (made
  // in the reader's arena) for the caller to write as object NewObjNum, and CryptObject encrypts
  // with the new keys from then on, made for the trailer's first /ID string. Objects still read
  // plain as before. Nil, changing nothing, for a strength the engine does not write (es48Bit,
  // esVariable), a NewObjNum that is not positive, a file without a trailer, and a protected file
  // whose objects do not read plain (no password passed, or a handler it does not know).
  TPDFDictionary* Encrypt(const std::string& Owner, const std::string& User, TPDFEncryptionStrength Strength,
                          TPDFPermissions Perm, TPDFExtraPermissions ExtraPerm, int32_t NewObjNum);
  // Never filled by this class.
  const std::string& DocID() const { return FDocID; }

  // Filled by GetBasic (nil and 0 until then, and when missing).
  int32_t PageCount() const { return FPageCount; }
  int32_t FormFieldCount() const { return FFieldCount; }
  TPDFDictionary* RootDict() const { return FRootDict; }
  TPDFIndRef* RootRef() const { return FRootRef; }
  TPDFDictionary* InfoDict() const { return FInfoDict; }
  TPDFIndRef* InfoRef() const { return FInfoRef; }
  TPDFDictionary* PagesDict() const { return FPagesDict; }
  TPDFIndRef* PagesRef() const { return FPagesRef; }
  TPDFDictionary* EncryptDict() const { return FEncryptDict; }
  TPDFDictionary* AcroFormDict() const { return FAcroFormDict; }

  // Catalog, information dictionary, page count, form and field count.
  void GetBasic();
  // The numeric answer to a security question as decimal text (TDizazPDFCrypt::SecurityInfo):
  // item 0 is "0" without /Encrypt, "1" for an accepted /Encrypt, "9" for one that was not.
  std::string SecurityInfo(int Item);

  // A document information value as text; empty when missing, of another kind, or protected
  // without a password that passed.
  WideString GetInfoValue(std::string_view Key);
  // Appends the number of unsigned signature fields, then their full names in UTF-8.
  void GetBlankSignatureNames(TZentaPDFStringList& SL);
  bool ContainsUsageRights();
  WideString GetUsageRightsName();
  // The decoded data of the catalog's XML /Metadata stream; empty otherwise, and for a protected
  // one without a password that passed.
  std::string GetMetadata();

  // Handler of the reader's OnIDChange.
  void ReaderIDChange();

 private:
  void ReadEncryption();
  void ReadCatalog();
  void ReadAcroForm();
  std::string GetFileID() const;
  // Text of a string or stream value; empty for a protected file the reader does not decrypt.
  WideString ReadTextValue(TPDFObject* Value) const;
  WideString GetFieldFullName(TPDFIndRef* FieldRef);
  static bool IsBlankSignatureField(TPDFObject* Field);
  TPDFObject* Resolve(TPDFObject* Value) const;

  TDizazPDFReader& FReader;
  // The hooked handler reaches the view only while this lives.
  std::shared_ptr<TDizazPDFInfo*> FHookTarget;
  std::string FVersion;
  std::string FInitialPassword;
  std::string FFileID;
  std::string FDocID;
  TDizazPDFEncrypted FEncrypted = TDizazPDFEncrypted::spDecrypted;
  TDizazPDFEncryption FEncryption;
  // Shared with the reader's decryption, which may outlive this view.
  std::shared_ptr<TDizazPDFCrypt> FCrypt;

  int32_t FPageCount = 0;
  int32_t FFieldCount = 0;
  TPDFDictionary* FRootDict = nullptr;
  TPDFIndRef* FRootRef = nullptr;
  TPDFDictionary* FInfoDict = nullptr;
  TPDFIndRef* FInfoRef = nullptr;
  TPDFDictionary* FPagesDict = nullptr;
  TPDFIndRef* FPagesRef = nullptr;
  TPDFDictionary* FEncryptDict = nullptr;
  TPDFDictionary* FAcroFormDict = nullptr;
};

}  // namespace zenta
