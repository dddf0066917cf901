#pragma once
#include <vector>

namespace zenta {

// Page numbers (1-based) in the order a page-range list produced them.
using TZentaPDFPageList = std::vector<int>;

}  // namespace zenta
