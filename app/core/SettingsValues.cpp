/*
 * Builds fresh default settings, keeping only the font name and character set and, when no default
 * folder exists, the save path.
 */
#include "app/core/SettingsValues.h"

#include <filesystem>
#include <system_error>

namespace folivane {

SettingsValues ResetSettings(const SettingsValues& Current, const std::string& DefaultOutputFolder) {
  SettingsValues reset;
  std::error_code error;
  // A filesystem error counts as not a folder.
  reset.savePath = !DefaultOutputFolder.empty() && std::filesystem::is_directory(DefaultOutputFolder, error)
                       ? DefaultOutputFolder
                       : Current.savePath;
  reset.sameNameMode = kSameNameOverwrite;
  reset.openFolderWhenDone = true;
  reset.font.name = Current.font.name;
  reset.font.charset = Current.font.charset;
  reset.offsetUnits = kUnitInches;
  return reset;
}

}  // namespace folivane
