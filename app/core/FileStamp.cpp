/*
 * Reads a file's stamp through stat, which follows symbolic links.
 */
#include "app/core/FileStamp.h"

#include <sys/stat.h>

namespace folivane {

FileStamp StampOf(const std::string& File) {
  FileStamp stamp;
  struct stat status {};
  // A failing stat or a file that is not regular returns the default stamp, with present false.
  if (::stat(File.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return stamp;
  stamp.present = true;
  stamp.size = status.st_size;
  stamp.modifiedSeconds = status.st_mtim.tv_sec;
  stamp.modifiedNanoseconds = status.st_mtim.tv_nsec;
  return stamp;
}

}  // namespace folivane
