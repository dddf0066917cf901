#include "engine/xref/TPDFOutputNumbering.h"

#include <algorithm>
#include <vector>

#include "engine/base/EngineExceptions.h"

namespace zenta {

int32_t TPDFOutputNumbering::Meet(int64_t Number) {
  if (Number < 1) return 0;
  const auto [at, added] = FNumbers.try_emplace(Number, 0);
  if (added) {
    if (FCount == INT32_MAX) {
      FNumbers.erase(at);
      throw EWriteError("Too many objects for one file");
    }
    at->second = ++FCount;
  }
  return at->second;
}

int32_t TPDFOutputNumbering::Find(int64_t Number) const {
  const auto found = FNumbers.find(Number);
  return found == FNumbers.end() ? 0 : found->second;
}

bool TPDFOutputNumbering::Dense() const {
  if (static_cast<size_t>(FCount) != FNumbers.size()) return false;
  std::vector<bool> given(FNumbers.size() + 1, false);
  for (const auto& [number, fileNumber] : FNumbers) {
    if (fileNumber < 1 || fileNumber > FCount || given[static_cast<size_t>(fileNumber)]) return false;
    given[static_cast<size_t>(fileNumber)] = true;
  }
  return true;
}

void TPDFOutputNumbering::Restore(int64_t Number, int32_t Given) {
  if (Number < 1 || Given < 1) return;
  FNumbers[Number] = Given;
  FCount = std::max(FCount, Given);
}

}  // namespace zenta
