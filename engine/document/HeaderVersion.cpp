/*
 * Keeps a header version only when it is a digit, a dot and a digit, so "1.10" or "" become "1.4".
 */
#include "engine/document/HeaderVersion.h"

namespace zenta {
namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

}  // namespace

std::string HeaderVersionOrDefault(std::string_view Version) {
  if (Version.size() == 3 && IsDigit(Version[0]) && Version[1] == '.' && IsDigit(Version[2]))
    return std::string(Version);
  return "1.4";
}

}  // namespace zenta
