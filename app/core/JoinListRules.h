#pragma once
// Small rules of the join window's list: how a file's size reads, and when a run can start.
#include <cstdint>
#include <string>

namespace folivane {

// "1.5 KB", "1024 bytes", "1 MB": the largest unit the size exceeds, at most two decimals (none
// when they are zero), with the user's decimal separator.
std::string FormatFileSize(int64_t Bytes);

// The save path names an existing file or folder, or a path whose folder exists (for a path
// ending in "/", the folder above it: the run makes the folder); and the list has at least one row.
bool IsOutputPathValid(const std::string& SavePath, int RowCount);

// The folder a run writes into for SavePath (the path itself when it is a folder, else its
// folder) when a file can be made there; otherwise that folder, for a message naming it. Empty
// when the folder can be written. Made and removed: a probe, since root and read-only mounts
// make permission bits say little.
std::string UnwritableOutputFolder(const std::string& SavePath);

}  // namespace folivane
