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

// The places "default.xml" is looked for, in order.
std::vector<std::string> DefaultProfilePlaces(const std::string& ProgramFolder);

// The first of them that exists; empty when none does.
std::string FindDefaultProfile(const std::string& ProgramFolder);

// Where a profile meant for FileName is written: FileName itself when it can be written there,
// else (a read-only place, such as an installed program's folder) the file of the same name in
// the user's configuration folder, which is made (mode 0700) when missing. Empty when neither.
std::string WritableProfileTarget(const std::string& FileName);

}  // namespace folivane
