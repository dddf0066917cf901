/*
 * Makes a private folder for staged output beside the file an output lands in, and removes it with
 * all it holds when the object is destroyed.
 */
#include "app/core/StagingFolder.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "app/core/PrivateFolder.h"
#include "engine/base/WideText.h"
#include "engine/io/TZentaPDFStagedOutput.h"

namespace folivane {

namespace fs = std::filesystem;

TStagingFolder::TStagingFolder(const std::string& Output) {
  const std::string landing =
      zenta::FileNameFromWide(zenta::OutputTargetName(zenta::WideFromFileName(Output)));
  // When the landing name comes back empty, Output itself is used; either way the folder is that
  // name's parent.
  const fs::path folder = fs::path(landing.empty() ? Output : landing).parent_path();
  int error = 0;
  FPath = MakePrivateFolder((folder / ".Folivane").string(), error);
  if (FPath.empty())
    throw std::runtime_error("no private folder can be made in \"" + folder.string() + "\" (" +
                             std::generic_category().message(error) + ")");
}

TStagingFolder::~TStagingFolder() {
  std::error_code error;
  // The error_code overload keeps the destructor from throwing, including when the folder is
  // already gone.
  fs::remove_all(FPath, error);
}

}  // namespace folivane
