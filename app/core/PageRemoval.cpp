/*
 * Counts the pages a delete would leave, and turns a removal that would empty the document into a
 * message for the user.
 */
#include "app/core/PageRemoval.h"

#include <algorithm>

namespace folivane {

int PagesLeftAfterRemoval(const std::vector<PageRange>& Ranges, int Pages) {
  int left = std::max(0, Pages);
  for (const PageRange& range : Ranges) {
    if (range.from < 1 || range.to < range.from || range.from > left) continue;
    // Each range is clipped to the pages still left: with 10 pages, removing 3-5 leaves 7, and
    // then 6-12 removes only 6-7, leaving 5.
    left -= std::min(range.to, left) - range.from + 1;
  }
  return left;
}

std::string RemovalProblem(const std::string& Source, const std::vector<PageRange>& Ranges, int Pages) {
  if (Pages > 0 && PagesLeftAfterRemoval(Ranges, Pages) == 0)
    return "Deleting pages " + RangeListText(Ranges) + " would leave \"" + Source +
           "\" without pages; nothing was written.";
  return {};
}

}  // namespace folivane
