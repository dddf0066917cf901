#pragma once
// The private folder of one run, for the decrypted copies of protected inputs: mode 0700, under
// $XDG_RUNTIME_DIR/Folivane (else the user's cache folder), named after the process. It goes with
// everything in it when the run ends; folders that crashed runs left behind go at the next start.
#include <string>

namespace folivane {

class TRunFolder {
 public:
  TRunFolder();  // raises std::runtime_error when no private folder can be made
  ~TRunFolder();
  TRunFolder(const TRunFolder&) = delete;
  TRunFolder& operator=(const TRunFolder&) = delete;

  const std::string& Path() const { return FPath; }  // without a trailing "/"

  // The folder all run folders live in; empty when there is none to use.
  static std::string BaseFolder();
  // Removes the run folders of processes that are gone.
  static void RemoveStaleFolders();

 private:
  std::string FPath;
};

}  // namespace folivane
