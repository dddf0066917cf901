/*
 * Makes a folder under a fresh random name, retrying only on name clashes.
 */
#include "app/core/PrivateFolder.h"

#include <sys/stat.h>

#include <cerrno>

#include "engine/base/RandomTag.h"

namespace folivane {

std::string MakePrivateFolder(const std::string& Stem, int& Error) {
  Error = 0;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::string candidate = Stem + zenta::NewRandomTag();
    if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
    // Only EEXIST leads to another tag; after eight clashes, Error holds EEXIST.
    if ((Error = errno) != EEXIST) break;
  }
  return {};
}

}  // namespace folivane
