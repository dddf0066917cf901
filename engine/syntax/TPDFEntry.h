#pragma once
// One dictionary entry. The dictionary does not own its key and value; the arena does.
namespace zenta {

class TPDFName;
class TPDFObject;

struct TPDFEntry {
  TPDFName* Key = nullptr;
  TPDFObject* Value = nullptr;
};

}  // namespace zenta
