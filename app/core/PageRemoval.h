#pragma once
// The split's delete mode removes its ranges one after another, each counted in the pages the
// ones before it left. A removal that would leave no page is refused before anything is written:
// a PDF file without pages is one readers refuse.
#include <string>
#include <vector>

#include "app/core/SplitJob.h"

namespace folivane {

// The pages left after Ranges are removed, in order, from a document of Pages pages (rows with
// a first page below 1 or after their last are passed over, as the delete mode passes them).
int PagesLeftAfterRemoval(const std::vector<PageRange>& Ranges, int Pages);

// Why the removal cannot run, for the user; empty when it can.
std::string RemovalProblem(const std::string& Source, const std::vector<PageRange>& Ranges, int Pages);

}  // namespace folivane
