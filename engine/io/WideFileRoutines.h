#pragma once
// File routines of the engine, taking UTF-16 file names. Opens are recorded in the process-wide
// TFileShareRegistry, so sharing behaves as on Windows: a file open for reading cannot be created
// anew or deleted meanwhile, and an output cannot be opened twice.
//
// Open modes (16 bits): when the high byte is $FF the file is created anew (read and write
// access, no sharing; the low byte is not used). Otherwise an existing file is opened with
// access Mode and 3 (0 read, 1 write, 2 both; 3 fails) and sharing (Mode and $F0) shr 4
// (0 and 1 none, 2 others may read, 3 others may write, 4 others may read and write; above 4
// fails). The engine uses $20 for inputs and $FF00, $FF10, $FF20 for outputs.
#include <sys/types.h>

#include <cstdint>
#include <memory>

#include "engine/base/WideText.h"

namespace zenta {

class TZentaPDFWideFileStream;

// A new stream on FileName; raises EFCreateError "Error" when the file cannot be opened or
// created.
std::unique_ptr<TZentaPDFWideFileStream> OpenWideFileStream(const WideString& FileName, uint16_t Mode);
// A new stream on a file that FileCreateNewW makes (private until its maker gives it its mode);
// raises EFCreateError "Error" when the name is taken or the file cannot be made.
std::unique_ptr<TZentaPDFWideFileStream> CreateNewWideFileStream(const WideString& FileName);

// The handle of an existing file (access and sharing from Mode), -1 on failure. Folders, pipes
// and sockets are refused.
int FileOpenW(const WideString& FileName, uint32_t Mode);
// Creates FileName anew (emptied when it exists), read and write access, no sharing; -1 on
// failure, and an existing file is left untouched when an open of it refuses the create.
// Rights is not used.
int FileCreateW(const WideString& FileName);
int FileCreateW(const WideString& FileName, uint32_t Rights);
// Creates FileName, which must not exist yet (a link in its place counts as existing and is not
// followed); read and write access, no sharing; -1 on failure (errno EEXIST when the name is
// taken). The file is private (mode 0600) from its creation: whoever makes it gives it its mode
// once it holds what others may read.
int FileCreateNewW(const WideString& FileName);
// The mode an ordinary new file gets in this process: 0666 less the file-mode creation mask (read
// once, at the first call); 0600 when the mask cannot be read.
mode_t NewFileMode();
// Closes a handle of FileOpenW, FileCreateW or FileCreateNewW and ends its sharing record.
bool FileCloseW(int Handle);

// True when FileName could be opened with Mode: below $FF00 it is opened and closed; otherwise
// it is checked that it could be created (a missing file is made and removed again; an existing
// one is opened for writing, never emptied).
bool CanOpenFile(const WideString& FileName, uint32_t Mode);

// True for an existing name that is not a folder. Wildcards are not expanded: "*" and "?" are
// ordinary characters of file names here.
bool WideFileExists(const WideString& FileName);
bool WideDirectoryExists(const WideString& Path);
// Removes the file; false when it is missing, a folder, or open through these routines.
bool DeleteWideFile(const WideString& FileName);

// The system's temporary folder, ending in "/" ("/" alone when there is none).
WideString GetTempDirectory();
// The absolute, lexically normal form of FileName (empty for an empty name); no length limit.
WideString GetFullPathW(const WideString& FileName);

}  // namespace zenta
