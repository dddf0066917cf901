#pragma once
// A private folder beside an output, for the file a join or an extract makes on the way to it
// (what the finishing then reads): made with mode 0700, so the plain pages of a protected source
// are never readable by anyone but the user, and on the output's own file system, so no copy of
// the output's size goes into memory. It goes with what it holds when the object goes, on every
// road out of a run (a failure, a cancel, a refused finishing, an exception).
#include <string>

namespace folivane {

class TStagingFolder {
 public:
  // Beside the file an output under Output lands in (where a link leads). Raises
  // std::runtime_error, naming the folder and the system's reason, when it cannot be made.
  explicit TStagingFolder(const std::string& Output);
  ~TStagingFolder();
  TStagingFolder(const TStagingFolder&) = delete;
  TStagingFolder& operator=(const TStagingFolder&) = delete;

  // The name of the file staged inside.
  std::string File() const { return FPath + "/staged.pdf"; }

 private:
  std::string FPath;
};

}  // namespace folivane
