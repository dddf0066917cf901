#pragma once
// The catalog of a file opened for direct access, read one way for every view of it: /Root and
// /Info from the trailers (the first trailer that names each), and the page tree's root from the
// catalog's /Pages. The information view and the document view both read it here.
#include <functional>

namespace zenta {

class TDizazPDFReader;
class TPDFDictionary;
class TPDFIndRef;
class TPDFObject;

struct TDizazPDFCatalog {
  TPDFIndRef* RootRef = nullptr;
  TPDFDictionary* RootDict = nullptr;
  TPDFIndRef* InfoRef = nullptr;
  TPDFDictionary* InfoDict = nullptr;
  TPDFIndRef* PagesRef = nullptr;       // /Pages only when given by reference
  TPDFDictionary* PagesDict = nullptr;  // what PagesRef names, when a dictionary
};

// Reads the catalog of Reader's file; Resolve fetches what a reference names (the view's own
// objects first, when it has changed some). Empty when the reader has no trailer.
TDizazPDFCatalog ReadDizazPDFCatalog(TDizazPDFReader& Reader,
                                     const std::function<TPDFObject*(TPDFIndRef& Reference)>& Resolve);

}  // namespace zenta
