#pragma once
// The full names of a run's outputs, from the save path, the same-name mode and, when a source is
// split every N pages, the source's name and the page range. An empty name means: write nothing.
// Names are UTF-8 paths with "/" as the separator.
#include <ctime>
#include <functional>
#include <string>

namespace folivane {

struct NamingContext {
  std::string savePath;
  int sameNameMode = -1;
  std::string defaultOutputFolder;                           // ends with "/"
  std::function<std::tm()> now;                              // the local time
  std::function<bool(const std::string&)> confirmOverwrite;  // the overwrite question; Yes is true
  // When set, names every output instead of the rules below (the command line names its own):
  // Range is empty for a join, an extract or a delete, else "first-last" of a split every N pages.
  std::function<std::string(const std::string& Range)> givenName;
};

// "yyyymmddhhnnss.pdf" of When.
std::string TimeStampFileName(const std::tm& When);

// Name itself when no file of that name exists, else the first of Name with "_1", "_2", ...
// inserted before its last four characters (before ".pdf") that does not exist.
std::string MakeUniqueFileName(const std::string& Name);

// Text inserted before the last four characters of FileName (in front of it when it is shorter).
std::string InsertBeforeExtension(const std::string& FileName, const std::string& Text);

// The output of a join, and of the split window's extract and delete modes.
std::string JoinOutputFileName(const NamingContext& Context);

// The output of one range of a split every N pages of Source; Range is "first-last".
std::string SplitEveryOutputFileName(const NamingContext& Context, const std::string& Source,
                                     const std::string& Range);

// The default output folder under the user's documents folder, with its trailing "/".
std::string DefaultOutputFolder(const std::string& DocumentsFolder);

}  // namespace folivane
