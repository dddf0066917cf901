#pragma once
// The engine API's handle table: every object it hands out as an integer handle keeps a fixed
// index here, and the handle is that index with the bits of kHandleBase set. The table holds
// pointers to objects owned elsewhere; an owner that frees one calls Forget first, so a handle
// never reaches a freed object (nor a new one made at the same address). Objects are found by a
// hashed index, so handing out the thousandth object costs what the first did.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace zenta {

template <class... Kinds>
class TEngineHandleTable {
 public:
  // One entry: nothing, or a pointer to an object of one of the kinds.
  using TEntry = std::variant<std::monostate, Kinds*...>;

  static constexpr uint32_t kHandleBase = 0x58000000;
  static constexpr uint32_t kIndexMask = 0x07FFFFFF;

  // 0 for no object. The same object always gets the same handle; a new one is appended, so the
  // handles of different objects never repeat. 0 as well once the index bits are used up.
  int32_t MakeHandle(TEntry Object) {
    if (IsEmpty(Object)) return 0;
    if (const auto found = FIndexOf.find(Object); found != FIndexOf.end()) return HandleOf(found->second);
    if (FEntries.size() > kIndexMask) return 0;
    FEntries.push_back(Object);
    FIndexOf.emplace(Object, FEntries.size() - 1);
    return HandleOf(FEntries.size() - 1);
  }

  // The object a handle names: the bits of kHandleBase must all be set and the low 27 bits give
  // the index; any other bit is not looked at. Empty for a handle that names nothing.
  TEntry ObjectFromHandle(int32_t Handle) const {
    const auto bits = static_cast<uint32_t>(Handle);
    if ((bits & kHandleBase) != kHandleBase) return {};
    const std::size_t index = bits & kIndexMask;
    return index < FEntries.size() ? FEntries[index] : TEntry{};
  }

  // The object of kind Kind a handle names, nullptr when it names none of that kind.
  template <class Kind>
  Kind* Resolve(int32_t Handle) const {
    const TEntry entry = ObjectFromHandle(Handle);
    const auto* object = std::get_if<Kind*>(&entry);
    return object != nullptr ? *object : nullptr;
  }

  // Clears the entry of Object; its handle stays used and names nothing from now on.
  void Forget(TEntry Object) {
    if (IsEmpty(Object)) return;
    const auto found = FIndexOf.find(Object);
    if (found == FIndexOf.end()) return;
    FEntries[found->second] = std::monostate{};
    FIndexOf.erase(found);
  }

  int Count() const { return static_cast<int>(FEntries.size()); }

 private:
  static bool IsEmpty(const TEntry& Object) {
    return std::visit(
        [](auto pointer) {
          if constexpr (std::is_same_v<decltype(pointer), std::monostate>) {
            return true;
          } else {
            return pointer == nullptr;
          }
        },
        Object);
  }

  static int32_t HandleOf(std::size_t Index) {
    return static_cast<int32_t>(kHandleBase + static_cast<uint32_t>(Index));
  }

  std::vector<TEntry> FEntries;
  std::unordered_map<TEntry, std::size_t> FIndexOf;  // the live entries' indices
};

}  // namespace zenta
