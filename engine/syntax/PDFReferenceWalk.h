#pragma once
// Walks over the parts of one PDF object without recursion, in the order the object's text lists
// them: dictionary values in entry order, array items in order, a stream's dictionary.
#include <cstdint>
#include <functional>
#include <vector>

namespace zenta {

class TPDFIndRef;
class TPDFObject;

// Appends the object number of every reference inside Object, in text order.
void CollectReferenceNumbers(const TPDFObject* Object, std::vector<int32_t>& Numbers);
// Appends every reference inside Object (Object itself when it is one), in text order.
void CollectReferences(TPDFObject* Object, std::vector<TPDFIndRef*>& References);

// Calls Visit for every container inside Object (Object itself first, then depth first in text
// order): dictionaries, arrays and stream dictionaries. Visit may change the container's own
// entries or items; what it puts there is walked as well.
void ForEachContainer(TPDFObject* Object, const std::function<void(TPDFObject& Container)>& Visit);

}  // namespace zenta
