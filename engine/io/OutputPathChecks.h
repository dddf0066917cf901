#pragma once
// Checks an operation makes before it writes an output, so that no output ever replaces one of
// its inputs or a file that is in use.
#include <vector>

#include "engine/base/WideText.h"
#include "engine/io/TZentaPDFStagedOutput.h"  // OutputTargetName

namespace zenta {

// True when OutputFileName names one of InputFileNames: the same file reached under another
// name, through a symbolic link or a hard link (same device and inode; an output that does not
// exist yet names no existing input), or, for an input that cannot be examined, the same name
// once the folders leading to it are resolved. Empty names name nothing.
bool OutputNamesInput(const WideString& OutputFileName, const std::vector<WideString>& InputFileNames);

// True when OutputFileName may be written: nothing is there yet, or what is there is no folder,
// is not open in this process, and its folder lets its entry be replaced.
bool OutputCanBeReplaced(const WideString& OutputFileName);

// OutputCanBeReplaced, and for a name nothing is at yet, a folder that is there and takes new
// files: the output can be written now.
bool OutputCanBeWritten(const WideString& OutputFileName);

// The check an operation makes before it writes: OutputFileName names none of InputFileNames and
// may be written (both checks above).
bool OutputMayBeWritten(const WideString& OutputFileName, const std::vector<WideString>& InputFileNames);

}  // namespace zenta
