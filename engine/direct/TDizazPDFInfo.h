#pragma once
// The information and security view of one direct-access reader: the file's /Encrypt dictionary
// and security state, its identifier, the basic catalog data (Root, Info, Pages, page count,
// AcroForm and field count), document information values, usage rights, the metadata stream and
// the unsigned signature fields. The split, the join and the decrypted copy ask it whether a file
// is protected and how many pages it has.
//
// Protected files are detected and their /Encrypt values read here; checking a password and
// decrypting objects belong to the security handler that plugs in later. Until then the strings
// of a protected file (information values, field names) read as empty instead of as cipher
// bytes, the basics are read only for files without /Encrypt when NoBasic asks for them, and
// SecurityInfo answers item 0 for a protected file.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/WideText.h"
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
  // Hooks the reader's OnIDChange (replacing an earlier handler) and reads the security state.
  // NoBasic true also reads the basics at once when the file has no /Encrypt dictionary.
  TDizazPDFInfo(TDizazPDFReader& Reader, std::string_view InitialPassword, bool NoBasic);
  // The reader's OnIDChange stops reaching this view (a later view's handler is left alone).
  ~TDizazPDFInfo();
  TDizazPDFInfo(const TDizazPDFInfo&) = delete;
  TDizazPDFInfo& operator=(const TDizazPDFInfo&) = delete;

  TDizazPDFReader& Reader() const { return FReader; }
  const std::string& Version() const { return FVersion; }
  TDizazPDFEncrypted Encrypted() const { return FEncrypted; }
  const TDizazPDFEncryption& Encryption() const { return FEncryption; }
  // The password handed over at creation, kept for the security handler.
  const std::string& InitialPassword() const { return FInitialPassword; }
  // The first string of the trailer's /ID; renewed when the reader creates a missing /ID.
  const std::string& FileID() const { return FFileID; }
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
  // The numeric answer to a security question as decimal text: item 0 is "0" without /Encrypt,
  // "1" for an accepted /Encrypt and "9" for one that was not accepted. For a file without
  // /Encrypt every item is answered; for a protected file items other than 0 need the security
  // handler and give "11" (no answer) until it is there.
  std::string SecurityInfo(int Item);

  // A document information value as text; empty when missing, of another kind, or protected.
  WideString GetInfoValue(std::string_view Key);
  // Appends the number of unsigned signature fields, then their full names in UTF-8.
  void GetBlankSignatureNames(TZentaPDFStringList& SL);
  bool ContainsUsageRights();
  WideString GetUsageRightsName();
  // The decoded data of the catalog's XML /Metadata stream; empty otherwise.
  std::string GetMetadata();

  // Handler of the reader's OnIDChange.
  void ReaderIDChange();

 private:
  void ReadEncryption();
  void ReadCatalog();
  void ReadAcroForm();
  std::string GetFileID() const;
  // Text of a string or stream value read from the object KeyObject (the object whose key would
  // decrypt it); empty for a protected file until the security handler can decrypt it.
  WideString ReadTextValue(TPDFObject* Value, int32_t KeyObject);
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
