#pragma once
// A new folder only its user can enter: the staging folders beside outputs and the run folders.
#include <string>

namespace folivane {

// Makes the folder Stem followed by a random tag, mode 0700 from its creation (a few tags are
// tried when the name is taken). Its path; empty when none could be made, with the system's
// error number in Error.
std::string MakePrivateFolder(const std::string& Stem, int& Error);

}  // namespace folivane
