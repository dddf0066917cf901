#pragma once
// Small PDF files for the split and join tests, made at test time: pages labelled with their file
// and page ("A page 3") whose drawings differ page by page, page trees flat or deep with attributes
// held by intermediate nodes, outlines and links that lead to pages through named or explicit
// destinations, and forms with filled text fields. Files are written with a classic table; the
// hybrid layout (objects in an object stream reached through /XRefStm) is made here too, other
// variants by qpdf.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace splitjoin {

// Objects by number, written into a file in number order.
class ObjectTable {
 public:
  int32_t Add(const std::string& body) {
    const int32_t number = next_++;
    objects_[number] = body;
    return number;
  }
  int32_t Reserve() { return next_++; }
  void Set(int32_t number, const std::string& body) { objects_[number] = body; }
  const std::map<int32_t, std::string>& Objects() const { return objects_; }
  int32_t Size() const { return next_; }

 private:
  std::map<int32_t, std::string> objects_;
  int32_t next_ = 1;
};

std::string Ref(int32_t number);
// A stream object body with the data as given.
std::string StreamBody(const std::string& data, const std::string& extraEntries = "");

// How a destination is given in an outline item or a link.
enum class DestKind { kExplicit, kNamedString, kNamedName, kGoToAction };

struct OutlineItem {
  std::string title;
  int targetPage = 1;  // 1-based
  DestKind kind = DestKind::kExplicit;
};

struct Field {
  std::string name;
  std::string value;
  int page = 1;
};

struct DocumentSpec {
  std::string label = "A";
  int pages = 3;
  // Pages per intermediate node; 0 hangs every page under the root. With nodes, intermediate
  // nodes carry /MediaBox, /Rotate, /CropBox and /Resources that their pages inherit (varying
  // from node to node), and the root carries a different /MediaBox and /Resources.
  int pagesPerNode = 0;
  // A second level of nodes between the root and the page groups.
  bool twoLevels = false;
  std::vector<OutlineItem> outline;
  // Each page gets a link to page (p % pages) + 1 through a named destination.
  bool namedLinks = false;
  std::vector<Field> fields;
  std::string title;  // /Info /Title; none when empty
};

// The file's objects, the catalog's number and the information dictionary's (0: none).
struct BuiltDocument {
  ObjectTable table;
  int32_t catalog = 0;
  int32_t info = 0;
};

BuiltDocument BuildDocument(const DocumentSpec& spec);
std::string DocumentFile(const DocumentSpec& spec);

// A classic file of the table's objects.
std::string ClassicFile(const BuiltDocument& document);
// A hybrid file: every object that is not a stream goes into one object stream, listed free in
// the classic table and compressed in the /XRefStm stream that the trailer names.
std::string HybridFile(const BuiltDocument& document);

}  // namespace splitjoin
