#include "app/core/UnreadableFile.h"

#include <string_view>
#include <system_error>

#include "app/wrapper/TPDFLibrary.h"
#include "engine/base/WideText.h"

namespace folivane {
namespace {

constexpr std::string_view kReplacedInName = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

}  // namespace

std::string UnreadableReason(const std::string& File, int32_t LoadCode) {
  if (LoadCode == EngineCode::zecWrongPassword) return "the password is missing or wrong";
  const TFileInspection inspection = TPDFLibrary::InspectFile(zenta::WideFromFileName(File));
  // The system's own words (strerror's), thread-safe.
  const std::string system =
      inspection.SystemError != 0 ? " (" + std::generic_category().message(inspection.SystemError) + ")" : "";
  switch (inspection.Condition) {
    case TFileCondition::Missing:
      // The windows get a name already decoded as text, with U+FFFD for bytes that are not UTF-8:
      // such a name leads to no file, though the file may well be there.
      if (File.find(kReplacedInName) != std::string::npos)
        return "the name could not be read as it is (bytes of it that are not UTF-8 were replaced)";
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
