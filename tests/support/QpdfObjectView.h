#pragma once
// qpdf --json=2 of a file as its objects by reference and its pages in order, and the page each
// destination leads to. Destinations are followed here, from the objects, because qpdf and
// MuPDF each miss some of the forms the format allows.
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/support/JsonValue.h"

namespace pdforacle {

// The bytes of a string in qpdf's JSON object notation: "u:" text (as UTF-8), "b:" hex bytes;
// names ("/N") and anything else as they are.
std::string JsonStringBytes(const testjson::Json& value);
// A text string as UTF-8; qpdf gives PDFDocEncoding beyond ASCII as "b:" bytes.
std::string JsonStringText(const testjson::Json& value);

class QpdfObjectView {
 public:
  using Json = testjson::Json;

  // keys: the --json-key sections to ask for ("qpdf" for the objects, "pages", "acroform"...);
  // password: of a protected file.
  QpdfObjectView(const std::filesystem::path& file, const std::vector<std::string>& keys,
                 const std::string& password = "");
  QpdfObjectView(const QpdfObjectView&) = delete;
  QpdfObjectView& operator=(const QpdfObjectView&) = delete;

  const Json& Root() const { return root_; }
  // "N G R" of every page in order.
  const std::vector<std::string>& PageObjects() const { return pageObjects_; }

  // Follows references; nullptr for a missing object or a chain that does not end.
  const Json* Resolve(const Json* value) const;
  // A dictionary's entry, both resolved; nullptr when either is missing or not a dictionary.
  const Json* Get(const Json* dictionary, const std::string& key) const;
  const Json* Object(const std::string& reference) const;
  const Json* Trailer() const { return trailer_; }
  const Json* Catalog() const { return Get(trailer_, "/Root"); }

  // What the file breaks of the rules every output of the engine keeps, one line per fault (the
  // first few): every reference names a number below /Size (qpdf's largest object number too),
  // no object is an object or cross-reference stream, and (with everyReached) the trailer reaches
  // every object but null ones (which is how a free entry shows). Needs the "qpdf" key.
  std::vector<std::string> ReachFaults(bool everyReached = true) const;

  // The page (from 1) a destination leads to: an explicit array, a string of the /Names /Dests
  // tree, a name of the catalog's /Dests, a dictionary holding one under /D; 0 for none.
  int TargetPage(const Json* destination, int depth = 0) const;
  // Where an outline item or a link annotation leads: its /Dest, else its GoTo action's /D.
  int ItemTarget(const Json* item) const;

 private:
  const Json* NameTreeLookup(const Json* tree, const Json& key) const;

  Json root_;
  const Json* trailer_ = nullptr;
  std::unordered_map<std::string, const Json*> objects_;
  std::vector<std::string> pageObjects_;
  std::unordered_map<std::string, int> pageNumbers_;
};

}  // namespace pdforacle
