/*
 * Gives each input object number met a file number of its own, counting up from 1 in the order
 * Meet first sees them, and keeps the pairing for Find, Entries and Dense. Small numbers sit in a
 * table indexed by number, larger ones in FOthers beside it; Slot decides which and moves entries
 * across when the table grows. Restore puts back pairs given earlier and raises the count past
 * them.
 */
#include "engine/xref/TPDFOutputNumbering.h"

#include <algorithm>

#include "engine/base/EngineExceptions.h"

namespace zenta {

int32_t& TPDFOutputNumbering::Slot(int64_t Number) {
  if (Number < static_cast<int64_t>(FByNumber.size())) return FByNumber[static_cast<size_t>(Number)];
  // The table by index grows with the numbers met: never more than twice their count beyond a
  // start, whatever numbers a caller names.
  const int64_t bound = 2 * static_cast<int64_t>(FEntries) + 4096;
  // With 10 entries the bound is 4116: number 5000 is kept aside, while 100 grows an empty table
  // to 101 slots.
  if (Number >= bound) return FOthers.try_emplace(Number, 0).first->second;
  const int64_t size = std::min(bound, std::max(Number + 1, 2 * static_cast<int64_t>(FByNumber.size())));
  FByNumber.resize(static_cast<size_t>(size), 0);
  // Numbers kept aside that the table now reaches move into it.
  for (auto other = FOthers.begin(); other != FOthers.end();) {
    if (other->first < size) {
      FByNumber[static_cast<size_t>(other->first)] = other->second;
      other = FOthers.erase(other);
    } else {
      ++other;
    }
  }
  return FByNumber[static_cast<size_t>(Number)];
}

int32_t TPDFOutputNumbering::Meet(int64_t Number) {
  if (Number < 1) return 0;
  int32_t& slot = Slot(Number);
  if (slot == 0) {
    // Zero marks an unset slot, so the count has to stop before it wraps past the largest int32.
    if (FCount == INT32_MAX) throw EWriteError("Too many objects for one file");
    slot = ++FCount;
    ++FEntries;
  }
  return slot;
}

int32_t TPDFOutputNumbering::Find(int64_t Number) const {
  if (Number < 1) return 0;
  if (Number < static_cast<int64_t>(FByNumber.size())) return FByNumber[static_cast<size_t>(Number)];
  const auto found = FOthers.find(Number);
  return found == FOthers.end() ? 0 : found->second;
}

std::vector<std::pair<int64_t, int32_t>> TPDFOutputNumbering::Entries() const {
  std::vector<std::pair<int64_t, int32_t>> entries;
  entries.reserve(FEntries);
  for (size_t number = 1; number < FByNumber.size(); ++number)
    if (FByNumber[number] != 0) entries.emplace_back(static_cast<int64_t>(number), FByNumber[number]);
  for (const auto& [number, given] : FOthers)
    if (given != 0) entries.emplace_back(number, given);
  return entries;
}

bool TPDFOutputNumbering::Dense() const {
  const std::vector<std::pair<int64_t, int32_t>> entries = Entries();
  // Dense holds only when the file numbers are exactly 1 to FCount, each once; a gap left by
  // Restore fails it.
  if (static_cast<size_t>(FCount) != entries.size()) return false;
  std::vector<bool> given(entries.size() + 1, false);
  for (const auto& [number, fileNumber] : entries) {
    if (fileNumber < 1 || fileNumber > FCount || given[static_cast<size_t>(fileNumber)]) return false;
    given[static_cast<size_t>(fileNumber)] = true;
  }
  return true;
}

void TPDFOutputNumbering::Restore(int64_t Number, int32_t Given) {
  if (Number < 1 || Given < 1) return;
  int32_t& slot = Slot(Number);
  if (slot == 0) ++FEntries;
  slot = Given;
  FCount = std::max(FCount, Given);
}

}  // namespace zenta
