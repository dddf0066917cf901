#pragma once
// A few facts about an object's text read without building objects: what kind of value it is, and
// for a dictionary the values of some keys, as far as a page-tree walk or a destination check
// needs them (a name, a reference, an array's first item). A walk over thousands of objects that
// only asks what each one is then parses none of them.
//
// It answers only for text in the plain form: every value read as the parser reads it, nothing
// that the parser would read in its tolerant ways (an unreadable item that ends a container, an
// unbalanced string, a repeated key, a name with "#" escapes where it matters, a dictionary
// followed by stream data). For anything else it answers nothing and the caller parses the text:
// an answer is always what the parse would show.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zenta {

struct TPDFSkimValue {
  enum class TKind : uint8_t { kAbsent, kDictionary, kArray, kName, kReference, kOther };
  TKind Kind = TKind::kAbsent;
  std::string_view Name;  // kName: the name without its "/"
  int32_t ObjNum = 0;     // kReference: the object number
  // kArray: its first item (kAbsent when the array is empty); FirstObjNum when a reference.
  TKind FirstKind = TKind::kAbsent;
  int32_t FirstObjNum = 0;
};

struct TPDFSkim {
  TPDFSkimValue Value;                 // the object itself (only Kind and, for an array, its first item)
  std::vector<TPDFSkimValue> Entries;  // for a dictionary: the value of each key asked, in order
};

// Body is an object's text after its "obj" keyword (as ParseIndirectObjectBody takes it); Keys the
// dictionary keys whose values are wanted. Nothing when the text is not in the plain form.
std::optional<TPDFSkim> SkimObjectBody(std::string_view Body, std::span<const std::string_view> Keys);

}  // namespace zenta
