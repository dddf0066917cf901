#pragma once
// The subcommands that run the windows' steps: the join and the split jobs, the finishing of an
// output, and protection through the wrapper, with the same rules as a run of the windows.
#include <cstdint>
#include <span>
#include <string>

#include "tools/CliOutcome.h"

namespace folivane {
class TPDFLibrary;
}

namespace folivane_cli {

using TArguments = std::span<const std::string>;

// The engine's code for an input that cannot be read, 0 for one that can: zecInputNotLoaded the
// system does not open it, zecInputDamaged the engine does not read it, zecNotEncrypted a
// protection the engine does not read.
int32_t InputCode(const std::string& File);
// A refusal naming File and the cause when InputCode is not 0; {1, 0} otherwise.
TOutcome UnreadableInput(const std::string& File);

// OUT [-p PASSWORD] IN...: the join job; the result is the number of files joined.
TOutcome JoinFiles(folivane::TPDFLibrary& Library, TArguments Arguments);
// IN OUTPATTERN [PASSWORD]: the split job, one file per page; "%d" becomes the page number.
TOutcome SplitPages(folivane::TPDFLibrary& Library, TArguments Arguments);
// IN PASSWORD OUT RANGES: the split job's delete mode; the result is the number of pages deleted.
TOutcome DeletePages(folivane::TPDFLibrary& Library, TArguments Arguments);
// IN OUT [OPTIONS]: the finishing of an output, written aside and renamed into place.
TOutcome FinishFile(folivane::TPDFLibrary& Library, TArguments Arguments);
// IN OUT STRENGTH USER OWNER [PERMISSIONS]: the document loaded, protected and saved.
TOutcome EncryptFile(folivane::TPDFLibrary& Library, TArguments Arguments);

}  // namespace folivane_cli
