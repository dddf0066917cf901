#pragma once
// Where profiles live: the user's configuration folder ($XDG_CONFIG_HOME/Folivane, else
// ~/.config/Folivane) first, then the program's folder, where the build puts "default.xml".
#include <string>
#include <vector>

namespace folivane {

inline constexpr const char* kDefaultProfileName = "default.xml";

// The user's configuration folder of the program, without a trailing "/"; empty when neither
// XDG_CONFIG_HOME nor HOME names an absolute folder.
std::string UserConfigFolder();

// The user's documents folder as the XDG user directories name it (XDG_DOCUMENTS_DIR in the
// environment, else in user-dirs.dirs), else the home folder; without a trailing "/". Empty without an
// absolute HOME.
std::string UserDocumentsFolder();

// The places "default.xml" is looked for, in order.
std::vector<std::string> DefaultProfilePlaces(const std::string& ProgramFolder);

// The first of them that exists; empty when none does.
std::string FindDefaultProfile(const std::string& ProgramFolder);

// The profile a window opens at start: the first default profile that exists; when there is none,
// the delivered profile built into the program, written as the user's own "default.xml". Empty
// when there is none and no user configuration folder can be written.
std::string StartProfile(const std::string& ProgramFolder);

// Where saving the profile FileName writes: never into the program's own folder, whose
// "default.xml" is delivered data, but into the user's configuration folder; elsewhere as
// WritableProfileTarget says.
std::string ProfileSaveTarget(const std::string& FileName, const std::string& ProgramFolder);

// Where a profile meant for FileName is written: FileName itself when it can be written there,
// else (a read-only place, such as an installed program's folder) the file of the same name in
// the user's configuration folder, which is made (mode 0700) when missing. Empty when neither.
std::string WritableProfileTarget(const std::string& FileName);

}  // namespace folivane
