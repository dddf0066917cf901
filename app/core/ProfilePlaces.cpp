#include "app/core/ProfilePlaces.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace folivane {
namespace {

std::string AbsoluteEnvironment(const char* Name) {
  const char* value = std::getenv(Name);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

bool CanWrite(const std::string& FileName) {
  std::error_code error;
  if (std::filesystem::exists(FileName, error)) return ::access(FileName.c_str(), W_OK) == 0;
  const std::filesystem::path folder = std::filesystem::absolute(FileName, error).parent_path();
  return !error && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

std::string UserConfigFolder() {
  std::string base = AbsoluteEnvironment("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = AbsoluteEnvironment("HOME");
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/Folivane";
}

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

std::string WritableProfileTarget(const std::string& FileName) {
  if (CanWrite(FileName)) return FileName;
  const std::string config = UserConfigFolder();
  if (config.empty()) return {};
  std::error_code error;
  const std::filesystem::path folder(config);
  if (!std::filesystem::is_directory(folder, error)) {
    std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  }
  const std::string target = config + "/" + std::filesystem::path(FileName).filename().string();
  return CanWrite(target) ? target : std::string();
}

}  // namespace folivane
