/*
 * Purging an object removes it from the structure that owns it.
 */
#include "engine/objects/TPDFObject.h"

#include "engine/objects/TPDFStructure.h"

namespace zenta {

void TPDFObject::PurgeAt(int Depth) { FOwner->RemoveObject(this); }

}  // namespace zenta
