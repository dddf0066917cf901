#include "app/core/DecryptedCopy.h"

#include <filesystem>

#include "app/core/OutputNaming.h"
#include "engine/base/WideText.h"
#include "engine/document/TPDFDocument.h"

namespace folivane {

DecryptResult DecryptToFolder(const std::string& File, const std::string& Password,
                              const std::string& Folder) {
  DecryptResult result;
  try {
    zenta::TPDFDocument document;
    switch (document.LoadFromFile(zenta::WideFromUtf8(File), zenta::WideFromUtf8(Password))) {
      case zenta::TVRXLoadResult::lrOkay:
        break;
      case zenta::TVRXLoadResult::lrWrongPassword:
        result.outcome = DecryptOutcome::WrongPassword;
        return result;
      case zenta::TVRXLoadResult::lrError:
        return result;
    }
    if (!document.IsEncrypted()) {
      result.outcome = DecryptOutcome::Plain;
      return result;
    }
    const std::string copy =
        MakeUniqueFileName(Folder + "/" + std::filesystem::path(File).filename().string());
    if (!document.Decrypt() || !document.SaveToFile(zenta::WideFromUtf8(copy))) return result;
    result.outcome = DecryptOutcome::Decrypted;
    result.copy = copy;
  } catch (const std::exception&) {
    result.outcome = DecryptOutcome::Unreadable;
  }
  return result;
}

}  // namespace folivane
