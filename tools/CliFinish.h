#pragma once
// folivane-cli finish: its options as the windows' finishing settings, so that the command line
// finishes an output exactly as a run of the windows does (FinishOutputFile).
#include <span>
#include <string>

#include "app/core/OutputFinishing.h"

namespace folivane_cli {

// What the options ask: the settings, the protected input's password, and the picture file.
struct TFinishRequest {
  folivane::FinishSettings Settings;
  std::string Password;  // of a protected IN
  double Width = 0;      // the picture's size asked, in inches; 0 when not given
  double Height = 0;
};

// The options after IN and OUT as Request; empty when they are usable, else why not, in words.
// The picture is read from its file; its size (--width, --height) must be the size the windows
// give it, 96 pixels to the inch.
std::string ParseFinishOptions(std::span<const std::string> Options, TFinishRequest& Request);

// The options, one a line, for --help.
extern const char* const kFinishOptionsHelp;

}  // namespace folivane_cli
