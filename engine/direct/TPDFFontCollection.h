#pragma once
// The fonts a page renderer installs for the pages it draws: font files it wrote itself, named in
// ResourceList, which go with the collection. This engine draws no pages, so only a renderer's
// caller fills it; the direct-access view owns one for such a renderer.
#include <functional>

#include "engine/io/TZentaPDFStringList.h"

namespace zenta {

class TPDFIndRef;
class TPDFObject;

class TPDFFontCollection {
 public:
  TPDFFontCollection() = default;
  // Deletes every file ResourceList names (UTF-8): the collection's own font files, never a
  // user's.
  ~TPDFFontCollection();
  TPDFFontCollection(const TPDFFontCollection&) = delete;
  TPDFFontCollection& operator=(const TPDFFontCollection&) = delete;

  bool InstallFonts = false;
  bool UsingTextFunnel = false;
  TZentaPDFStringList ResourceList;
  // How the renderer finds an object of the file.
  std::function<TPDFObject*(TPDFIndRef* Ref)> OnFindObject;
};

}  // namespace zenta
