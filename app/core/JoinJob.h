#pragma once
// The join: the listed files, in order, into one output, which is then finished. Runs on the
// window's worker; it reads only the snapshot it is given and speaks to the user through hooks
// that the window answers on its own thread.
#include <functional>
#include <string>
#include <vector>

#include "app/core/OutputFinishing.h"
#include "app/core/OutputNaming.h"

namespace folivane {

class TPDFLibrary;

struct JobHooks {
  std::function<bool()> cancelled;
  // A message box; returns when the user has closed it.
  std::function<void(const std::string& Title, const std::string& Text)> message;
  // Percent of the run done, when the job can tell; optional.
  std::function<void(int Percent)> progress;
};

enum class JobOutcome {
  Done,       // every output written and finished
  Stopped,    // nothing (more) written: the user was told why, or there was nothing to write
  Cancelled,  // the user cancelled; nothing of the run is saved
};

struct JoinRow {
  std::string path;
  std::string password;  // the one the file was opened with when it was listed
};

// Joins Rows into the file Naming names. The output is written once, aside and then renamed over
// its target, so a failed run leaves the target as it was; a symbolic link is written through and
// a replaced file's mode is kept. Protected inputs are joined through plain copies in a private
// folder that is gone afterwards.
JobOutcome RunJoinJob(TPDFLibrary& Library, const std::vector<JoinRow>& Rows, const NamingContext& Naming,
                      const FinishSettings& Finish, const JobHooks& Hooks, std::string* Output = nullptr);

// What a run checks of its output before it writes anything: that it names none of Inputs (under
// any name: a link, a hard link, another spelling) and that it can be written now (its folder is
// there and takes files, what is there is no folder and may be replaced).
// Writable false leaves the second check out (a run's further outputs in the same folder).
enum class OutputCheck { Fine, NamesInput, CannotBeWritten };
OutputCheck CheckOutput(const std::string& Output, const std::vector<std::string>& Inputs,
                        bool Writable = true);
std::string CannotBeWrittenText(const std::string& Output);

}  // namespace folivane
