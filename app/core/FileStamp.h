#pragma once
// What tells the windows that a file they read changed since: its size and modification time, as
// the system gives them (symbolic links followed). A file that is not there, or is no regular
// file, has no stamp.
#include <cstdint>
#include <string>

namespace folivane {

struct FileStamp {
  bool present = false;  // a regular file was there
  int64_t size = -1;
  // The modification time as the system gives it, kept apart: a file may carry any date, and
  // seconds times 10^9 overflow past the year 2262.
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& File);

}  // namespace folivane
