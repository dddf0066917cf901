/*
 * Finds where profiles live: the user's configuration folder, taken from XDG_CONFIG_HOME or HOME;
 * the documents folder, taken from the XDG settings; and the places searched for the default
 * profile. Only absolute environment values count. When no default profile exists, StartProfile
 * writes the built-in one into the configuration folder. The save targets move a write there when
 * the chosen file sits in the program folder or cannot be written, and the folder is made with
 * mode 0700 when first needed.
 */
#include "app/core/ProfilePlaces.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace folivane {
namespace {

// Only an absolute value counts; an unset or relative one reads as empty, as if unset.
std::string AbsoluteEnvironment(const char* Name) {
  const char* value = std::getenv(Name);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

// An existing file must itself be writable, while a new one needs a writable folder to be made in.
bool CanWrite(const std::string& FileName) {
  std::error_code error;
  if (std::filesystem::exists(FileName, error)) return ::access(FileName.c_str(), W_OK) == 0;
  const std::filesystem::path folder = std::filesystem::absolute(FileName, error).parent_path();
  return !error && ::access(folder.c_str(), W_OK) == 0;
}

// The user's configuration folder, made (mode 0700) when missing; empty when it cannot be.
std::string MadeUserConfigFolder() {
  const std::string config = UserConfigFolder();
  if (config.empty()) return {};
  std::error_code error;
  const std::filesystem::path folder(config);
  if (!std::filesystem::is_directory(folder, error)) {
    // Parents are made with the default mode and only the last folder with 0700. EEXIST is
    // accepted, since another process may make the folder in the meantime.
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  }
  return config;
}

// An error, such as a path that does not exist, counts as not the same folder.
bool SameFolder(const std::filesystem::path& A, const std::filesystem::path& B) {
  std::error_code error;
  return std::filesystem::equivalent(A, B, error) && !error;
}

constexpr char kDeliveredProfileBytes[] = {
#include "app/core/DeliveredProfile.inc"
};
// sizeof covers exactly the included bytes, since a brace list adds no terminating null.
constexpr std::string_view kDeliveredProfile(kDeliveredProfileBytes, sizeof kDeliveredProfileBytes);

}  // namespace

std::string UserConfigFolder() {
  std::string base = AbsoluteEnvironment("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = AbsoluteEnvironment("HOME");
    if (home.empty()) return {};
    base = home + "/.config";
  }
  // With HOME=/home/u and no XDG_CONFIG_HOME, this gives /home/u/.config/Folivane.
  return base + "/Folivane";
}

std::string UserDocumentsFolder() {
  const std::string home = AbsoluteEnvironment("HOME");
  // The session's own setting comes first, as for every XDG variable.
  if (std::string documents = AbsoluteEnvironment("XDG_DOCUMENTS_DIR"); !documents.empty()) return documents;
  std::string config = AbsoluteEnvironment("XDG_CONFIG_HOME");
  if (config.empty() && !home.empty()) config = home + "/.config";
  std::ifstream dirs(config + "/user-dirs.dirs");
  std::string line;
  std::string documents;
  // Every matching line is taken in turn, so the last valid one wins.
  while (!config.empty() && std::getline(dirs, line)) {
    // XDG_DOCUMENTS_DIR="$HOME/Documents": a path relative to $HOME, or an absolute one.
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
    if (line.rfind(kKey, 0) != 0) continue;
    const size_t end = line.find('"', kKey.size());
    if (end == std::string::npos) continue;
    std::string value = line.substr(kKey.size(), end - kKey.size());
    // "$HOME/Documents" becomes the home folder followed by "/Documents". Any value still not
    // absolute, including a $HOME one when HOME is unset, is skipped.
    if (value.rfind("$HOME", 0) == 0 && !home.empty())
      value = home + value.substr(5);
    else if (value.empty() || value[0] != '/')
      continue;
    documents = value;
  }
  // Falls back to the home folder, which is empty when HOME is unset or relative. Trailing slashes
  // are then trimmed, but a lone "/" stays.
  if (documents.empty()) documents = home;
  while (documents.size() > 1 && documents.back() == '/') documents.pop_back();
  return documents;
}

// The user's copy is searched before the program folder's, so it shadows the delivered one.
std::vector<std::string> DefaultProfilePlaces(const std::string& ProgramFolder) {
  std::vector<std::string> places;
  if (const std::string config = UserConfigFolder(); !config.empty())
    places.push_back(config + "/" + kDefaultProfileName);
  places.push_back(ProgramFolder + "/" + kDefaultProfileName);
  return places;
}

std::string FindDefaultProfile(const std::string& ProgramFolder) {
  for (const std::string& place : DefaultProfilePlaces(ProgramFolder)) {
    std::error_code error;
    if (std::filesystem::is_regular_file(place, error)) return place;
  }
  return {};
}

std::string StartProfile(const std::string& ProgramFolder) {
  if (std::string found = FindDefaultProfile(ProgramFolder); !found.empty()) return found;
  const std::string config = MadeUserConfigFolder();
  if (config.empty()) return {};
  const std::string target = config + "/" + kDefaultProfileName;
  // Written aside and renamed: two windows starting at once never see half a profile.
  const std::string aside = target + ".new";
  {
    std::ofstream out(aside, std::ios::binary | std::ios::trunc);
    out.write(kDeliveredProfile.data(), static_cast<std::streamsize>(kDeliveredProfile.size()));
    // A file that failed to open also fails here, so nothing gets renamed.
    if (!out.flush()) return {};
  }
  std::error_code error;
  // The rename replaces whatever another window may have put at target in the meantime.
  std::filesystem::rename(aside, target, error);
  if (error) {
    std::filesystem::remove(aside, error);
    return {};
  }
  return target;
}

std::string ProfileSaveTarget(const std::string& FileName, const std::string& ProgramFolder) {
  const std::filesystem::path file(FileName);
  // A profile in the program folder is saved under the same name in the configuration folder; any
  // other goes through WritableProfileTarget.
  if (ProgramFolder.empty() || !SameFolder(std::filesystem::absolute(file).parent_path(), ProgramFolder))
    return WritableProfileTarget(FileName);
  const std::string config = MadeUserConfigFolder();
  return config.empty() ? std::string() : config + "/" + file.filename().string();
}

// Returns the file itself when it can be written, else the same name in the configuration folder
// when that can be written, else empty.
std::string WritableProfileTarget(const std::string& FileName) {
  if (CanWrite(FileName)) return FileName;
  const std::string config = MadeUserConfigFolder();
  if (config.empty()) return {};
  const std::string target = config + "/" + std::filesystem::path(FileName).filename().string();
  return CanWrite(target) ? target : std::string();
}

}  // namespace folivane
