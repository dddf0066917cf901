#pragma once
// Moving the references of an object written into a join's output, where each file's objects
// take its numbers raised by the file's offset. A reference keeps naming its object only when it
// is raised the same way; one that names no object of its file becomes null, since moved it would
// name an object of another file.
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace zenta {

class TPDFIndRef;
class TPDFObject;

using TReferenceSet = std::unordered_set<const TPDFIndRef*>;

// Every reference inside Object that names 1..Largest (and, when Present is given, one of its
// numbers, ascending), or is one of Links (nil: none), gets ObjNum + Offset; any other becomes
// null. Answers Object, or a new null when Object is itself a reference that becomes null.
TPDFObject* MoveReferences(TPDFObject* Object, int32_t Offset, int64_t Largest, const TReferenceSet* Links,
                           const std::vector<int32_t>* Present = nullptr);

// The references of Copy that stand where Original holds one of Links, Copy being Original parsed
// again from its text. None when their references do not pair up (in text order, number by number).
TReferenceSet MatchingReferences(TPDFObject& Original, TPDFObject& Copy, const TReferenceSet& Links);

}  // namespace zenta
