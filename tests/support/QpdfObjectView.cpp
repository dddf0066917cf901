/*
 * Runs qpdf --json=2 on a file and indexes its answer: the constructor parses the output once into
 * root_, then keeps pointers into it for the trailer, for each object's value under its "N G R"
 * key, and for each page's reference with its number from 1. Resolve and Get follow references
 * through that index, and ReachFaults, TargetPage, ItemTarget and NameTreeLookup are built on
 * them. Every answer therefore comes from the objects as qpdf parsed them plus qpdf's page list.
 */
#include "tests/support/QpdfObjectView.h"

#include <charconv>
#include <unordered_set>

#include "engine/base/WideText.h"
#include "engine/filters/PDFTextString.h"
#include "tests/support/PdfOracles.h"

namespace pdforacle {
namespace {

using testjson::Json;

// "N G R", as qpdf writes references.
bool IsReference(const Json& value) {
  // Accepts exactly two runs of digits, each followed by one space, then a lone R. "12 0 R"
  // passes, while "12 0 R x", "-1 0 R" and a name such as "/R" do not.
  if (value.type != Json::jString) return false;
  const std::string& text = value.text;
  size_t pos = 0;
  for (int part = 0; part < 2; ++part) {
    const size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    if (pos == start || pos >= text.size() || text[pos] != ' ') return false;
    ++pos;
  }
  return text.size() == pos + 1 && text[pos] == 'R';
}

}  // namespace

std::string JsonStringBytes(const Json& value) {
  if (value.type != Json::jString) return "";
  const std::string& text = value.text;
  if (text.rfind("u:", 0) == 0) return text.substr(2);
  // "u:" text is already UTF-8 and comes back without its prefix. A string with neither prefix,
  // such as a name "/Fit", comes back whole.
  if (text.rfind("b:", 0) != 0) return text;
  std::string bytes;
  // Each hex pair after "b:" becomes one byte, so "b:4142" gives "AB". A lone trailing digit is
  // dropped by the i + 1 bound.
  for (size_t i = 2; i + 1 < text.size(); i += 2) {
    unsigned byte = 0;
    std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

std::string JsonStringText(const Json& value) {
  // Only "b:" strings go through DecodeTextString as PDF text strings before conversion to UTF-8.
  // Every other form gives the same result as JsonStringBytes.
  if (value.type != Json::jString || value.text.rfind("b:", 0) != 0) return JsonStringBytes(value);
  return zenta::Utf8FromWide(zenta::DecodeTextString(JsonStringBytes(value)));
}

QpdfObjectView::QpdfObjectView(const std::filesystem::path& file, const std::vector<std::string>& keys,
                               const std::string& password) {
  std::vector<std::string> argv = {"qpdf", "--json=2", "--json-stream-data=none"};
  if (!password.empty()) argv.push_back("--password=" + password);
  for (const auto& key : keys) argv.push_back("--json-key=" + key);
  argv.push_back(file.string());
  const ToolRun run = RunExpecting(argv, {0, 3});  // 3: qpdf warned about the file
  try {
    root_ = testjson::JsonReader(run.out).Read();
  } catch (const std::exception& error) {
    throw OracleError("cannot read qpdf --json of " + file.string() + ": " + error.what());
  }
  // Under the "qpdf" key qpdf gives a two-item array: a header, read by ReachFaults, and the
  // object map. Any other shape leaves the view with no objects and no trailer. trailer_ and
  // objects_ point into root_, so the view must not be copied.
  if (const Json* qpdf = root_.Find("qpdf"); qpdf != nullptr && qpdf->items.size() == 2) {
    for (const auto& [key, entry] : qpdf->items[1].members) {
      const Json* value = entry.Find("value");
      // A stream's dictionary stands in for its value, so references in stream dictionaries are
      // walked and resolved like any others. Entries with neither form are skipped.
      if (const Json* stream = entry.Find("stream"); stream != nullptr) value = stream->Find("dict");
      if (value == nullptr) continue;
      if (key == "trailer")
        trailer_ = value;
      else if (key.rfind("obj:", 0) == 0)
        objects_[key.substr(4)] = value;
    }
  }
  // Pages come only from the "pages" key. Without that key pageNumbers_ stays empty, and every
  // TargetPage call gives 0.
  if (const Json* pages = root_.Find("pages"); pages != nullptr)
    for (const auto& page : pages->items)
      if (const Json* object = page.Find("object"); object != nullptr) {
        pageObjects_.push_back(object->text);
        // Numbers count from 1 in qpdf's order. A reference listed twice keeps its first number,
        // because emplace does not overwrite.
        pageNumbers_.emplace(object->text, static_cast<int>(pageObjects_.size()));
      }
}

std::vector<std::string> QpdfObjectView::ReachFaults(bool everyReached) const {
  std::vector<std::string> faults;
  const auto fault = [&faults](const std::string& Text) {
    if (faults.size() < 8) faults.push_back(Text);
  };
  const Json* size = trailer_ == nullptr ? nullptr : trailer_->Find("/Size");
  if (size == nullptr || size->type != Json::jNumber) {
    fault("the trailer has no /Size");
    return faults;
  }
  const long long limit = std::stoll(size->text);
  const auto number = [](const std::string& Reference) { return std::stoll(Reference); };
  const Json* qpdf = root_.Find("qpdf");
  // Item 0 of the "qpdf" array is qpdf's header. A maxobjectid at or past /Size means qpdf met an
  // object numbered beyond what /Size allows. Each fault line is kept only while fewer than eight
  // are stored.
  const Json* header = qpdf != nullptr && !qpdf->items.empty() ? &qpdf->items[0] : nullptr;
  if (const Json* largest = header == nullptr ? nullptr : header->Find("maxobjectid");
      largest != nullptr && std::stoll(largest->text) >= limit)
    fault("qpdf meets object " + largest->text + ", /Size is " + size->text);
  // Every reference met from the trailer, and every reference any object holds.
  std::unordered_set<std::string> reached;
  // Depth-first from the trailer. A reference is followed only when reached takes it in for the
  // first time, so cycles end. References to absent objects still land in reached and are checked
  // against /Size below.
  std::vector<const Json*> pending{trailer_};
  while (!pending.empty()) {
    const Json* value = pending.back();
    pending.pop_back();
    if (IsReference(*value)) {
      if (reached.insert(value->text).second)
        if (auto object = objects_.find(value->text); object != objects_.end())
          pending.push_back(object->second);
      continue;
    }
    for (const Json& item : value->items) pending.push_back(&item);
    for (const auto& [key, member] : value->members) pending.push_back(&member);
  }
  for (const auto& [reference, value] : objects_) {
    if (number(reference) >= limit) fault("object " + reference + " at or past /Size " + size->text);
    if (const Json* type = value->Find("/Type");
        type != nullptr && (type->text == "/ObjStm" || type->text == "/XRef"))
      fault("object " + reference + " is " + type->text);
    // A free entry that a dictionary names shows as a null object named nowhere (qpdf leaves out
    // a dictionary's null values): a null object is no fault.
    if (everyReached && !reached.contains(reference) && value->type != Json::jNull)
      fault("object " + reference + " is not reached from the trailer");
  }
  // This loop is needed because a reference to an object that does not exist never appears in
  // objects_, so the loop over objects cannot catch it. number() reads the leading object number,
  // e.g. 12 from "12 0 R".
  for (const std::string& reference : reached)
    if (number(reference) >= limit) fault("reference " + reference + " at or past /Size " + size->text);
  return faults;
}

// Allows at most 65 lookups. A chain still pointing on after that, such as an object whose value
// refers to itself, gives nullptr. So does a reference to an absent object, since Object returns
// nullptr for it.
const Json* QpdfObjectView::Resolve(const Json* value) const {
  for (int hops = 0; value != nullptr && IsReference(*value); ++hops) {
    if (hops > 64) return nullptr;
    value = Object(value->text);
  }
  return value;
}

const Json* QpdfObjectView::Get(const Json* dictionary, const std::string& key) const {
  dictionary = Resolve(dictionary);
  return dictionary != nullptr && dictionary->type == Json::jObject ? Resolve(dictionary->Find(key))
                                                                    : nullptr;
}

const Json* QpdfObjectView::Object(const std::string& reference) const {
  const auto found = objects_.find(reference);
  return found == objects_.end() ? nullptr : found->second;
}

int QpdfObjectView::TargetPage(const Json* destination, int depth) const {
  if (depth > 8) return 0;
  const Json* value = Resolve(destination);
  if (value == nullptr) return 0;
  switch (value->type) {
    case Json::jString:
      // A name such as "/p3" is looked up in the catalog's /Dests dictionary, and any other string
      // in the /Names /Dests tree. Each hop adds one to depth, so destinations that lead to each
      // other stop at 0 past depth 8.
      if (!value->text.empty() && value->text[0] == '/')
        return TargetPage(Get(Get(Catalog(), "/Dests"), value->text), depth + 1);
      return TargetPage(NameTreeLookup(Get(Get(Catalog(), "/Names"), "/Dests"), *value), depth + 1);
    case Json::jObject:
      return TargetPage(value->Find("/D"), depth + 1);
    case Json::jArray: {
      // A page number in place of the reference belongs to a remote destination.
      if (value->items.empty() || !IsReference(value->items[0])) return 0;
      // The first item must be a page qpdf listed. For example, [5 0 R /XYZ 0 300 0] gives 3 when
      // "5 0 R" is the third page. A reference to anything else gives 0.
      const auto found = pageNumbers_.find(value->items[0].text);
      return found == pageNumbers_.end() ? 0 : found->second;
    }
    default:
      return 0;
  }
}

int QpdfObjectView::ItemTarget(const Json* item) const {
  // /Dest wins over /A when both are present. A missing /A makes Get return nullptr, so kind is
  // null and the result is 0. An action other than GoTo also gives 0.
  if (const Json* destination = Get(item, "/Dest"); destination != nullptr) return TargetPage(destination);
  const Json* action = Get(item, "/A");
  const Json* kind = Get(action, "/S");
  return kind != nullptr && kind->text == "/GoTo" ? TargetPage(Get(action, "/D")) : 0;
}

// Looks a key up as a viewer does: only into kids whose /Limits hold it (every kid when a node has
// none), then along a leaf's /Names pairs. A merged tree with wrong /Limits or unsorted kids thus
// loses names here as it does in viewers.
const Json* QpdfObjectView::NameTreeLookup(const Json* tree, const Json& key) const {
  // Keys compare as bytes, so the "u:" and "b:" forms of the same ASCII key match. seen keeps a
  // node shared by several parents, or met again in a cycle, from being searched twice.
  const std::string wanted = JsonStringBytes(key);
  const Json* root = Resolve(tree);
  std::vector<const Json*> pending = {root};
  std::unordered_set<const Json*> seen;
  while (!pending.empty()) {
    const Json* node = Resolve(pending.back());
    pending.pop_back();
    if (node == nullptr || node->type != Json::jObject || !seen.insert(node).second) continue;
    // The root's /Limits are ignored. A kid is skipped when wanted falls outside its limits,
    // compared as std::string. With limits (p1) (p12), the key "p2" is skipped because "p12" <
    // "p2".
    if (const Json* limits = Get(node, "/Limits");
        node != root && limits != nullptr && limits->type == Json::jArray && limits->items.size() == 2) {
      const Json* low = Resolve(&limits->items[0]);
      const Json* high = Resolve(&limits->items[1]);
      if (low != nullptr && high != nullptr &&
          (wanted < JsonStringBytes(*low) || JsonStringBytes(*high) < wanted))
        continue;
    }
    if (const Json* names = Get(node, "/Names"); names != nullptr && names->type == Json::jArray)
      for (size_t i = 0; i + 1 < names->items.size(); i += 2) {
        const Json* name = Resolve(&names->items[i]);
        if (name != nullptr && name->type == Json::jString && JsonStringBytes(*name) == wanted)
          return &names->items[i + 1];
      }
    if (const Json* kids = Get(node, "/Kids"); kids != nullptr && kids->type == Json::jArray)
      for (auto kid = kids->items.rbegin(); kid != kids->items.rend(); ++kid) pending.push_back(&*kid);
  }
  return nullptr;
}

}  // namespace pdforacle
