/*
 * Turns a trailer's /Encrypt entry into a TPDFEncryption record, and builds a new /Encrypt
 * dictionary for writing. ReadTrailerEncryption resolves the entry and passes it to
 * ReadEncryptionDictionary. That function reads /P from any dictionary, and only for /Filter
 * /Standard lets ReadStandardDictionary choose the revision case, the crypt filter and the key
 * length. Every lookup goes through Direct, and the small typed readers turn a missing or wrongly
 * typed entry into 0 or an empty string. The record's V stays 0 unless a case accepts the
 * dictionary.
 */
#include "engine/security/PDFEncryptionDictionary.h"

#include <cmath>
#include <string_view>

#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

// Nil for a nil dictionary, so each reader below can be handed the result of a failed lookup (a
// missing /CF or crypt filter) and simply reads nothing.
TPDFObject* Direct(const TPDFDictionary* Dict, std::string_view Key) {
  return Dict == nullptr ? nullptr : Dict->FindValueByKeyName(Key, false);
}

// Tells a stored number from a missing entry, which Integer cannot, since both give 0 there.
bool HasNumber(const TPDFDictionary* Dict, std::string_view Key) {
  return PDFCast<TPDFNumeric>(Direct(Dict, Key)) != nullptr;
}

// 0 for a missing or non-numeric entry; a V or R of 0 is what leaves a dictionary unaccepted.
int32_t Integer(const TPDFDictionary* Dict, std::string_view Key) {
  auto* number = PDFCast<TPDFNumeric>(Direct(Dict, Key));
  return number == nullptr ? 0 : number->AsInteger();
}

std::string Bytes(const TPDFDictionary* Dict, std::string_view Key) {
  auto* string = PDFCast<TPDFString>(Direct(Dict, Key));
  return string == nullptr ? std::string() : string->AsString();
}

std::string Name(const TPDFDictionary* Dict, std::string_view Key) {
  auto* name = PDFCast<TPDFName>(Direct(Dict, Key));
  return name == nullptr ? std::string() : name->Name();
}

// /P is a 32-bit word written signed (-3904) or, by some writers, unsigned (4294963392); a value
// outside both ranges grants nothing.
uint32_t PermissionWord(const TPDFDictionary* Dict) {
  auto* number = PDFCast<TPDFNumeric>(Direct(Dict, "P"));
  if (number == nullptr) return 0;
  const double value = number->AsDouble();
  // Written as a negated range test so that a NaN also grants nothing.
  if (!(value >= -2147483648.0 && value <= 4294967295.0)) return 0;
  // Rounding to int64 first keeps both forms exact before the cast wraps modulo 2^32: -3904
  // becomes 4294963392, the same word an unsigned writer stores.
  return static_cast<uint32_t>(static_cast<int64_t>(std::llround(value)));
}

// The crypt filter that protects the file: /StdCF when it serves both strings and streams; the
// filter /EFF names when strings and streams are stored plain (/Identity, or no entry, which means
// the same) and only embedded files are protected. Nil for any other combination.
const TPDFDictionary* ProtectingCryptFilter(const TPDFDictionary* Dict, bool& EmbeddedFilesOnly) {
  const auto* filters = PDFCast<TPDFDictionary>(Direct(Dict, "CF"));
  // Cleared first, so every nil return leaves it false.
  EmbeddedFilesOnly = false;
  // Both must name /StdCF; /StdCF mixed with /Identity falls through and is then rejected, because
  // one of them is not plain.
  if (Name(Dict, "StrF") == "StdCF" && Name(Dict, "StmF") == "StdCF")
    return PDFCast<TPDFDictionary>(Direct(filters, "StdCF"));
  const auto plain = [&](std::string_view Key) {
    // An entry that is present but is not a name, or names another filter, is not plain.
    return Direct(Dict, Key) == nullptr || Name(Dict, Key) == "Identity";
  };
  const std::string embedded = Name(Dict, "EFF");
  // An /EFF of /Identity would protect nothing, so that combination is rejected too.
  if (!plain("StrF") || !plain("StmF") || embedded.empty() || embedded == "Identity") return nullptr;
  EmbeddedFilesOnly = true;
  // The filter /EFF names may be missing from /CF; the caller then gets nil with EmbeddedFilesOnly
  // already true.
  return PDFCast<TPDFDictionary>(Direct(filters, embedded));
}

// An RC4 crypt filter's key length in bits: its /Length counts bytes below 40 and bits from 40
// on (writers use both); without one the dictionary's /Length, else 40.
int32_t CryptFilterBits(const TPDFDictionary* Dict, const TPDFDictionary* Filter) {
  // Example: a filter /Length of 16 reads as 128 bits and 128 stays 128; 0 or a negative value is
  // returned unchanged.
  if (HasNumber(Filter, "Length")) {
    const int32_t length = Integer(Filter, "Length");
    return length > 0 && length < 40 ? length * 8 : length;
  }
  // The dictionary's own /Length is taken as bits, with no byte test.
  return HasNumber(Dict, "Length") ? Integer(Dict, "Length") : 40;
}

// O and U are copied only together with V and R, so an unaccepted record keeps them empty.
void TakeKeys(const TPDFDictionary* Dict, int32_t V, int32_t R, TPDFEncryption& Record) {
  Record.V = V;
  Record.R = R;
  Record.O = Bytes(Dict, "O");
  Record.U = Bytes(Dict, "U");
}

// Leaves the record's value untouched when the entry is missing or not a boolean.
void TakeMetadataFlag(const TPDFDictionary* Dict, TPDFEncryption& Record) {
  if (auto* flag = PDFCast<TPDFBoolean>(Direct(Dict, "EncryptMetadata")))
    Record.EncryptMetadata = flag->AsBoolean();
}

void ReadStandardDictionary(const TPDFDictionary* Dict, TPDFEncryption& Record) {
  const int32_t v = Integer(Dict, "V");
  const int32_t r = Integer(Dict, "R");
  if ((v == 1 || v == 2) && (r == 2 || r == 3)) {
    TakeKeys(Dict, v, r, Record);
    Record.Length = 40;
    // Only /V 1 /R 2 ignores /Length: /V 1 /R 3 /Length 128 yields 128, while /V 1 /R 2 /Length
    // 128 stays 40.
    if ((v > 1 || r == 3) && HasNumber(Dict, "Length")) Record.Length = Integer(Dict, "Length");
  } else if (v == 4 && r == 4) {
    // Read before the filter is known to be acceptable; the reset at the end undoes it for a
    // rejected dictionary.
    TakeMetadataFlag(Dict, Record);
    bool embeddedFilesOnly = false;
    const TPDFDictionary* filter = ProtectingCryptFilter(Dict, embeddedFilesOnly);
    const std::string method = Name(filter, "CFM");
    // Without a filter, or with a /CFM other than AESV2 and V2, nothing is taken and V stays 0.
    if (filter != nullptr && method == "AESV2") {
      TakeKeys(Dict, v, r, Record);
      Record.Length = 128;
      Record.Algorithm = TPDFEncryptionAlgorithm::eaAES128;
    } else if (filter != nullptr && method == "V2") {
      TakeKeys(Dict, v, r, Record);
      Record.Length = CryptFilterBits(Dict, filter);
    }
    // Tested on V, so an embedded-files layout whose filter was rejected does not mark the record.
    Record.EmbeddedFilesOnly = Record.V != 0 && embeddedFilesOnly;
  } else if (v == 5 && (r == 5 || r == 6)) {
    TakeMetadataFlag(Dict, Record);
    bool embeddedFilesOnly = false;
    // The name read from a nil filter is empty, so a missing filter fails this test without a
    // separate check.
    if (Name(ProtectingCryptFilter(Dict, embeddedFilesOnly), "CFM") == "AESV3") {
      TakeKeys(Dict, v, r, Record);
      Record.OE = Bytes(Dict, "OE");
      Record.UE = Bytes(Dict, "UE");
      Record.Perms = Bytes(Dict, "Perms");
      Record.Length = 256;
      Record.Algorithm = TPDFEncryptionAlgorithm::eaAES256;
      Record.EmbeddedFilesOnly = embeddedFilesOnly;
    }
  }
  // A dictionary that was not accepted keeps nothing but its /P.
  if (Record.V == 0) Record.EncryptMetadata = true;
}

// Entries are added in list order, which fixes the key order of the crypt filter dictionaries.
TPDFDictionary* NewDictionary(TPDFStructure& Structure,
                              std::initializer_list<std::pair<std::string_view, TPDFObject*>> Entries) {
  TPDFDictionary* dict = Structure.NewDictionary();
  for (const auto& [key, value] : Entries) dict->Add(key, value);
  return dict;
}

}  // namespace

// Extracted and DictionaryPresent are set before any test, so a nil object or a non-dictionary
// still yields a record of a present but unaccepted entry.
TPDFEncryption ReadEncryptionDictionary(const TPDFObject* EncryptObject, int32_t DictionaryObjNum) {
  TPDFEncryption record;
  record.Extracted = true;
  record.DictionaryPresent = true;
  // Zero or negative numbers are stored as 0, the value that marks a direct dictionary.
  record.DictionaryObjNum = DictionaryObjNum > 0 ? DictionaryObjNum : 0;
  const auto* dict = PDFCast<TPDFDictionary>(EncryptObject);
  if (dict == nullptr) return record;
  record.P = PermissionWord(dict);
  // Other handlers keep only /P.
  if (Name(dict, "Filter") == "Standard") ReadStandardDictionary(dict, record);
  return record;
}

TPDFEncryption ReadTrailerEncryption(const TPDFDictionary& Trailer) {
  TPDFObject* entry = Trailer.FindValueByKeyName("Encrypt", false);
  if (entry == nullptr) {
    TPDFEncryption absent;
    absent.Extracted = true;
    return absent;
  }
  // The reference's number becomes DictionaryObjNum; a direct dictionary is passed 0.
  if (auto* reference = PDFCast<TPDFIndRef>(entry))
    return ReadEncryptionDictionary(reference->Obj(), reference->ObjNum);
  return ReadEncryptionDictionary(entry, 0);
}

std::string ReadFileID(const TPDFDictionary& Trailer) {
  auto* identifiers = PDFCast<TPDFArray>(Trailer.FindValueByKeyName("ID", false));
  // A first item that is not a string gives the same empty result as a missing /ID.
  auto* first = identifiers == nullptr ? nullptr : PDFCast<TPDFString>(identifiers->GetItem(0));
  return first == nullptr ? std::string() : first->AsString();
}

TPDFDictionary* NewEncryptionDictionary(TPDFStructure& Structure, const TPDFNewEncryption& Values) {
  using enum TPDFEncryptionStrength;
  auto name = [&](std::string_view text) { return Structure.NewName(std::string(text)); };
  auto number = [&](double value) { return Structure.NewNumeric(value); };
  auto hex = [&](const std::string& bytes) { return Structure.NewString(bytes, TPDFStringMode::smHex); };
  // The crypt filter's /Length is written in bytes (16 or 32), unlike the dictionary's /Length in
  // bits.
  auto cryptFilters = [&](int bytes, std::string_view method) {
    TPDFDictionary* filter = NewDictionary(
        Structure, {{"AuthEvent", name("DocOpen")}, {"Length", number(bytes)}, {"CFM", name(method)}});
    return NewDictionary(Structure, {{"StdCF", filter}});
  };

  TPDFDictionary* dict = Structure.NewDictionary();
  dict->Add("Filter", name("Standard"));
  switch (Values.Strength) {
    case es128Bit:
      dict->Add("V", number(2));
      dict->Add("R", number(3));
      dict->Add("Length", number(128));
      break;
    case esAES128Bit:
    case esAES256Bit: {
      const bool aes256 = Values.Strength == esAES256Bit;
      dict->Add("V", number(aes256 ? 5 : 4));
      // AES-256 is always written as revision 5, not 6.
      dict->Add("R", number(aes256 ? 5 : 4));
      dict->Add("Length", number(aes256 ? 256 : 128));
      dict->Add("StrF", name("StdCF"));
      dict->Add("StmF", name("StdCF"));
      dict->Add("CF", cryptFilters(aes256 ? 32 : 16, aes256 ? "AESV3" : "AESV2"));
      break;
    }
    // Any other strength, esStd included, gets /V 1 /R 2 and no /Length, which the reader takes as
    // 40 bits.
    default:
      dict->Add("V", number(1));
      dict->Add("R", number(2));
      break;
  }
  dict->Add("O", hex(Values.O));
  dict->Add("U", hex(Values.U));
  if (Values.Strength == esAES256Bit) {
    dict->Add("OE", hex(Values.OE));
    dict->Add("UE", hex(Values.UE));
    dict->Add("Perms", hex(Values.Perms));
  }
  // Cast to int32 so the word is written signed, e.g. 4294963392 as -3904; PermissionWord reads
  // either form back.
  dict->Add("P", number(static_cast<int32_t>(Values.P)));
  return dict;
}

}  // namespace zenta
