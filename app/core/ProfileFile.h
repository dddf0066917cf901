#pragma once
// Profiles: XML files that keep the settings of a main window. Root "profile" with the sections
// "DocInfo", "Watermarks" and "Security", each holding one element per value, in a fixed order.
// Files are written in UTF-8, one element per line indented by tabs, with CR LF line ends.
// Reading is tolerant in the names' case and the values' forms, and strict about the file:
// one that is not well-formed XML, is empty, has another root, is nested absurdly deep or is
// absurdly large is refused whole and changes nothing.
#include <optional>
#include <string>

#include "app/core/SettingsValues.h"

namespace folivane {

// What a profile says, after its read rules: a value that is missing, unreadable, or that no
// control can hold is either absent (the control keeps its value) or the key's default.
struct ProfileUpdates {
  bool hasDocInfo = false;  // the save path is then set to the default output folder
  std::optional<int> sameNameMode;
  std::optional<bool> openFolderWhenDone, addInfo;
  std::optional<std::string> title, subject, author, keywords;
  std::optional<bool> addWatermark;
  std::optional<int> watermarkMode;  // 0 text, 1 picture
  std::optional<std::string> watermarkText, fontName;
  std::optional<int> fontColor, fontSize, fontCharset, fontStyle;
  std::optional<std::string> imagePath;
  std::optional<int> opacity, rotation, offsetUnits;
  std::optional<double> offsetLeft, offsetTop;
  std::optional<bool> enabledPassword, requireOpenPassword;
  std::optional<std::string> openPassword;
  std::optional<bool> requirePermissionPassword;
  std::optional<std::string> permissionPassword;
  std::optional<bool> enabledCopy, enabledPrint;
  std::optional<int> algorithm;
};

enum class ProfileStatus {
  Read,      // the updates hold what the file says
  Missing,   // no such file: nothing changes, silently
  Unusable,  // not a profile (malformed, empty, another root, too deep or large): nothing changes
};

struct ProfileReadResult {
  ProfileStatus status = ProfileStatus::Missing;
  ProfileUpdates updates;
};

ProfileReadResult ReadProfile(const std::string& FileName);

// The updates applied over Values in the order of the file's keys: the same-name mode, the units
// and the like only when in range, the strings only when not empty where the rules say so. A
// DocInfo section sets the save path to DefaultOutputFolder. The offsets are checked against the
// units the profile leaves.
void ApplyProfileUpdates(SettingsValues& Values, const ProfileUpdates& Updates,
                         const std::string& DefaultOutputFolder);

enum class ProfileWriteStatus {
  Written,
  Unusable,  // the file exists and is not a profile: it is left as it was
  Failed,    // the file could not be written; nothing changed
};

// Writes Values into FileName: into the existing profile, keeping its other content and updating
// the known values in place, or into a new file. The file is written aside and then put in
// place, with mode 0600 (it holds passwords). The repeat passwords are not written.
ProfileWriteStatus WriteProfile(const std::string& FileName, const SettingsValues& Values);

}  // namespace folivane
