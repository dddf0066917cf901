// Feeds the security handler an /Encrypt dictionary, a first /ID string, a password and one
// object to decrypt, as a protected file would bring them. Layout of an input:
//   byte 0: bit 0 the direct-access variant; bit 1 also encrypt anew with the password (bits 2-3
//           pick the strength) and require that it opens again;
//   byte 1: the length of the /ID string (mod 33), then its bytes;
//   the password up to the first line feed; the dictionary's PDF text; the object's PDF text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/security/PDFEncryptionDictionary.h"
#include "engine/security/TPDFSecurityHandler.h"
#include "engine/syntax/PDFObjects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zenta;
  if (size < 2) return 0;
  const uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const size_t idLength = std::min<size_t>(data[1] % 33u, rest.size());
  const std::string id0(rest.substr(0, idLength));
  rest.remove_prefix(idLength);
  const size_t lineEnd = std::min(rest.find('\n'), rest.size());
  const std::string password(rest.substr(0, lineEnd));
  rest.remove_prefix(std::min(lineEnd + 1, rest.size()));

  TPDFStructure arena;
  size_t used = 0;
  TPDFObject* encrypt = arena.DecodeWithLength(rest, used);
  rest.remove_prefix(std::min(used, rest.size()));
  TPDFObject* object = arena.Decode(rest);

  TPDFSecurityHandler handler((flags & 1) != 0 ? DirectAccessSecurity : DocumentSecurity);
  handler.SetEncryption(ReadEncryptionDictionary(encrypt, 9), id0);
  if (handler.TryPassword(password) && !handler.CanDecrypt() &&
      handler.Encrypted() == TPDFEncrypted::peEncrypted)
    std::abort();  // a passing password always gives a key to decrypt with
  handler.CheckOwnerPassword(password);
  if (object != nullptr) {
    handler.DecryptObject(*object, 3, 0);
    handler.EncryptObject(*object, 3, 0);
  }

  if ((flags & 2) != 0) {
    static constexpr TPDFEncryptionStrength kStrengths[] = {
        TPDFEncryptionStrength::esStd, TPDFEncryptionStrength::es128Bit, TPDFEncryptionStrength::esAES128Bit,
        TPDFEncryptionStrength::esAES256Bit};
    TPDFSecurityHandler writer;
    writer.SetFileID(id0);
    if (!writer.Encrypt("owner", password, kStrengths[(flags >> 2) & 3], {}, {})) std::abort();
    TPDFStructure written;
    TPDFSecurityHandler reader;
    reader.SetEncryption(
        ReadEncryptionDictionary(written.Decode(writer.NewEncryptionDictionary(written)->Output()), 9), id0);
    if (!reader.TryPassword(password) || reader.IndObjEncKey() != writer.EncryptionKey()) std::abort();
  }
  return 0;
}
