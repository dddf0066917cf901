#include "app/core/UnreadableFile.h"

#include <system_error>

#include "app/wrapper/TPDFLibrary.h"
#include "engine/base/WideText.h"

namespace folivane {

std::string UnreadableReason(const std::string& File, int32_t LoadCode) {
  if (LoadCode == EngineCode::zecWrongPassword) return "the password is missing or wrong";
  const TFileInspection inspection = TPDFLibrary::InspectFile(zenta::WideFromUtf8(File));
  // The system's own words (strerror's), thread-safe.
  const std::string system =
      inspection.SystemError != 0 ? " (" + std::generic_category().message(inspection.SystemError) + ")" : "";
  switch (inspection.Condition) {
    case TFileCondition::Missing:
      return "the file is not there" + system;
    case TFileCondition::NotOpenable:
      return system.empty() ? "the name is not a regular file" : "the file cannot be opened" + system;
    case TFileCondition::Empty:
      return "the file is empty";
    case TFileCondition::NotPdf:
      return "the file is not a PDF document";
    case TFileCondition::Damaged:
      break;
    case TFileCondition::Readable:
      if (inspection.Protection == TFileProtection::Unknown)
        return "the file is protected by a method this program does not read";
      break;
  }
  return "the file is a PDF document damaged beyond repair";
}

std::string UnreadableRowText(const std::string& File, int32_t LoadCode) {
  std::string text = UnreadableReason(File, LoadCode);
  text.front() = static_cast<char>(text.front() - 'a' + 'A');
  return text;
}

std::string UnreadableFileText(const std::string& File, int32_t LoadCode) {
  return "Cannot read \"" + File + "\": " + UnreadableReason(File, LoadCode) + ".";
}

}  // namespace folivane
