#pragma once
// The split: new files from one source, every N pages, one page range, or the source without a
// page range; each output finished. Runs on the window's worker from a snapshot, like the join.
#include <string>
#include <vector>

#include "app/core/JoinJob.h"

namespace folivane {

class TPDFLibrary;

enum class SplitMode { Every, Extract, Remove };

// A row of the window's range list: the first and last page, counted from 1.
struct PageRange {
  int from = 0, to = 0;
  bool operator==(const PageRange&) const = default;
};

struct SplitRequest {
  std::string source;
  std::string password{};  // the one the source was opened with
  SplitMode mode = SplitMode::Every;
  int everyPages = 1;               // at least 1
  std::vector<PageRange> ranges{};  // the range list of the extract and remove modes, in order
  // The source's page count as the window read it when the source was opened, so that the run
  // does not load the source once more to count; 0 when not known (counted then).
  int pages = 0;
};

// The range list of an extract: each row as "3" or "2-4", separated by commas.
std::string RangeListText(const std::vector<PageRange>& Ranges);

// Writes the outputs of Request. Every output is written beside its target, and the outputs land
// together once every one is finished, or none does: a run that fails or is cancelled replaces
// no file (what it had written aside is gone). Outputs receives the names saved, in order.
JobOutcome RunSplitJob(TPDFLibrary& Library, const SplitRequest& Request, const NamingContext& Naming,
                       const FinishSettings& Finish, const JobHooks& Hooks,
                       std::vector<std::string>* Outputs = nullptr);

}  // namespace folivane
