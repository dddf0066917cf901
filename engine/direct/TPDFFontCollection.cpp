/*
 * On destruction, deletes every file named in ResourceList, taking names as UTF-8 and ignoring
 * errors such as a file already gone.
 */
#include "engine/direct/TPDFFontCollection.h"

#include <filesystem>
#include <system_error>

namespace zenta {

TPDFFontCollection::~TPDFFontCollection() {
  for (int i = 0; i < ResourceList.Count(); ++i) {
    const std::string& name = ResourceList.Get(i);
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(std::u8string(name.begin(), name.end())), ignored);
  }
}

}  // namespace zenta
