#include "engine/document/TOrlithPDFLibraryXMP.h"

#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/document/XMLNames.h"

namespace zenta {
namespace {

constexpr std::string_view kNsX = "adobe:ns:meta/";
constexpr std::string_view kNsRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::string_view kNsDc = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kNsXmp = "http://ns.adobe.com/xap/1.0/";
constexpr std::string_view kNsPdf = "http://ns.adobe.com/pdf/1.3/";
constexpr std::string_view kNsPdfaid = "http://www.aiim.org/pdfa/ns/id/";
constexpr std::string_view kNsXml = "http://www.w3.org/XML/1998/namespace";
constexpr const char* kBeginData = "begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"";
// Beyond this depth the packet is written without indentation, which would grow with the square
// of the depth.
constexpr int kMaxIndentedDepth = 64;

enum TForm { fmText, fmSeq, fmBag, fmAlt };

struct TElement {
  std::string_view Namespace;
  std::string_view Prefix;
  std::string_view Local;
  TForm Form;
};

// Indexed by TProperty; PDFAID's second element is the conformance.
constexpr TElement kElements[] = {
    {kNsDc, "dc", "title", fmAlt},          {kNsDc, "dc", "creator", fmSeq},
    {kNsDc, "dc", "description", fmAlt},    {kNsPdf, "pdf", "Keywords", fmText},
    {kNsXmp, "xmp", "CreatorTool", fmText}, {kNsPdf, "pdf", "Producer", fmText},
    {kNsXmp, "xmp", "CreateDate", fmText},  {kNsXmp, "xmp", "ModifyDate", fmText},
    {kNsPdfaid, "pdfaid", "part", fmText},
};
constexpr TElement kConformance = {kNsPdfaid, "pdfaid", "conformance", fmText};
constexpr TElement kFormat = {kNsDc, "dc", "format", fmText};

// Other properties in which packets also state a mirrored value: the keywords as the items of
// dc:subject, and the pdf: names of early packets. Where a packet holds one it is rewritten with
// the property it repeats, so that no copy keeps a value the information no longer has.
struct TAlsoKept {
  TOrlithPDFLibraryXMP::TProperty Property;
  TElement Element;
};
constexpr TAlsoKept kAlsoKept[] = {
    {TOrlithPDFLibraryXMP::TProperty::Keywords, {kNsDc, "dc", "subject", fmBag}},
    {TOrlithPDFLibraryXMP::TProperty::Title, {kNsPdf, "pdf", "Title", fmText}},
    {TOrlithPDFLibraryXMP::TProperty::Author, {kNsPdf, "pdf", "Author", fmText}},
    {TOrlithPDFLibraryXMP::TProperty::Subject, {kNsPdf, "pdf", "Subject", fmText}},
    {TOrlithPDFLibraryXMP::TProperty::Creator, {kNsPdf, "pdf", "Creator", fmText}},
    {TOrlithPDFLibraryXMP::TProperty::CreationDate, {kNsPdf, "pdf", "CreationDate", fmText}},
    {TOrlithPDFLibraryXMP::TProperty::ModDate, {kNsPdf, "pdf", "ModDate", fmText}},
};

std::string_view PrefixOf(std::string_view Name) {
  const size_t colon = Name.find(':');
  return colon == std::string_view::npos ? std::string_view() : Name.substr(0, colon);
}

std::string_view LocalOf(std::string_view Name) {
  const size_t colon = Name.find(':');
  return colon == std::string_view::npos ? Name : Name.substr(colon + 1);
}

std::string Joined(std::string_view Prefix, std::string_view Local) {
  return Prefix.empty() ? std::string(Local) : std::string(Prefix) + ":" + std::string(Local);
}

// The namespace bound to Prefix where Node stands.
std::string_view NamespaceOf(pugi::xml_node Node, std::string_view Prefix) {
  if (Prefix == "xml") return kNsXml;
  const std::string attribute = Prefix.empty() ? "xmlns" : "xmlns:" + std::string(Prefix);
  for (pugi::xml_node node = Node; node; node = node.parent())
    if (pugi::xml_attribute bound = node.attribute(attribute.c_str())) return bound.value();
  return {};
}

bool IsElement(pugi::xml_node Node, std::string_view Namespace, std::string_view Local) {
  return Node.type() == pugi::node_element && LocalOf(Node.name()) == Local &&
         NamespaceOf(Node, PrefixOf(Node.name())) == Namespace;
}

pugi::xml_node ChildElement(pugi::xml_node Parent, std::string_view Namespace, std::string_view Local) {
  for (pugi::xml_node child : Parent.children())
    if (IsElement(child, Namespace, Local)) return child;
  return {};
}

pugi::xml_node XMPMeta(const pugi::xml_document& Doc) { return ChildElement(Doc, kNsX, "xmpmeta"); }

pugi::xml_node RDFNode(const pugi::xml_document& Doc) { return ChildElement(XMPMeta(Doc), kNsRdf, "RDF"); }

bool IsXPacket(pugi::xml_node Node) {
  return Node.type() == pugi::node_pi && std::string_view(Node.name()) == "xpacket";
}

int DepthOf(const pugi::xml_document& Doc) {
  int deepest = 0;
  std::vector<std::pair<pugi::xml_node, int>> pending{{Doc.first_child(), 1}};
  while (!pending.empty()) {
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node) continue;
    deepest = std::max(deepest, depth);
    if (deepest > kMaxIndentedDepth) return deepest;
    pending.push_back({node.next_sibling(), depth});
    pending.push_back({node.first_child(), depth + 1});
  }
  return deepest;
}

bool AllDigits(std::string_view Text) {
  return std::all_of(Text.begin(), Text.end(), [](char C) { return C >= '0' && C <= '9'; });
}

std::string RDFName(const pugi::xml_document& Doc, std::string_view Local) {
  return Joined(PrefixOf(RDFNode(Doc).name()), Local);
}

// One place a property is stated: an element in an rdf:Description, or an attribute of one.
struct TCopy {
  pugi::xml_node Description;
  pugi::xml_node Element;
  pugi::xml_attribute Attribute;
};

// Every copy of the property, in every rdf:Description, in the packet's order.
std::vector<TCopy> CopiesOf(const pugi::xml_document& Doc, std::string_view Namespace,
                            std::string_view Local) {
  std::vector<TCopy> copies;
  for (pugi::xml_node description : RDFNode(Doc).children()) {
    if (!IsElement(description, kNsRdf, "Description")) continue;
    for (pugi::xml_attribute attribute : description.attributes()) {
      const std::string_view name = attribute.name();
      const std::string_view prefix = PrefixOf(name);
      if (!prefix.empty() && prefix != "xmlns" && LocalOf(name) == Local &&
          NamespaceOf(description, prefix) == Namespace)
        copies.push_back({description, {}, attribute});
    }
    for (pugi::xml_node child : description.children())
      if (IsElement(child, Namespace, Local)) copies.push_back({description, child, {}});
  }
  return copies;
}

// The first element inside Node: the container of an rdf:Seq, rdf:Bag or rdf:Alt.
pugi::xml_node InnerElement(pugi::xml_node Node) {
  return Node.find_child([](pugi::xml_node Inner) { return Inner.type() == pugi::node_element; });
}

bool IsDefaultItem(pugi::xml_node Item) {
  return std::string_view(Item.attribute("xml:lang").value()) == "x-default";
}

// The one value a copy states: an attribute's value, an element's text, the only item of an
// rdf:Seq or rdf:Bag, the default item of an rdf:Alt (or its only one). None for a list of
// several items, an rdf:Alt without a default, or an element holding other elements.
std::optional<std::string> ValueOf(const TCopy& Copy) {
  if (Copy.Attribute) return std::string(Copy.Attribute.value());
  const pugi::xml_node inner = InnerElement(Copy.Element);
  if (!inner) return std::string(Copy.Element.text().get());
  const bool alternatives = IsElement(inner, kNsRdf, "Alt");
  if (!alternatives && !IsElement(inner, kNsRdf, "Seq") && !IsElement(inner, kNsRdf, "Bag")) return {};
  std::vector<pugi::xml_node> items;
  for (pugi::xml_node item : inner.children())
    if (IsElement(item, kNsRdf, "li")) items.push_back(item);
  if (alternatives)
    for (pugi::xml_node item : items)
      if (IsDefaultItem(item)) return std::string(item.text().get());
  if (items.size() == 1) return std::string(items.front().text().get());
  return {};
}

// The value every copy of the property states; none when there is no copy or they differ.
std::optional<std::string> StatedValue(const pugi::xml_document& Doc, const TElement& Element) {
  std::optional<std::string> stated;
  for (const TCopy& copy : CopiesOf(Doc, Element.Namespace, Element.Local)) {
    std::optional<std::string> value = ValueOf(copy);
    if (!value || (stated && *stated != *value)) return {};
    stated = std::move(value);
  }
  return stated;
}

// Every copy of the property states Value, and no rdf:Alt of it holds an item in another language
// besides: such an item would go on translating another value.
bool InStep(const pugi::xml_document& Doc, const TElement& Element, const std::string& Value) {
  if (StatedValue(Doc, Element) != Value) return false;
  for (const TCopy& copy : CopiesOf(Doc, Element.Namespace, Element.Local)) {
    const pugi::xml_node inner = InnerElement(copy.Element);
    if (!IsElement(inner, kNsRdf, "Alt")) continue;
    for (pugi::xml_node item : inner.children())
      if (IsElement(item, kNsRdf, "li") && !IsDefaultItem(item)) return false;
  }
  return true;
}

// Some copy of the property holds text that is not all blanks (an rdf:Alt or rdf:Bag holds it in
// its items).
bool HoldsText(const pugi::xml_document& Doc, const TElement& Element) {
  const auto blank = [](std::string_view Text) {
    return Text.find_first_not_of(" \t\r\n") == std::string_view::npos;
  };
  for (const TCopy& copy : CopiesOf(Doc, Element.Namespace, Element.Local)) {
    if (copy.Attribute && !blank(copy.Attribute.value())) return true;
    std::vector<pugi::xml_node> pending{copy.Element};
    while (!pending.empty()) {
      const pugi::xml_node node = pending.back();
      pending.pop_back();
      if ((node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) && !blank(node.value()))
        return true;
      for (pugi::xml_node inner : node.children()) pending.push_back(inner);
    }
  }
  return false;
}

// The last rdf:Description where Namespace is bound, and its prefix there; a new one binding Prefix
// when none.
pugi::xml_node DescriptionFor(pugi::xml_document& Doc, std::string_view Namespace, std::string_view Prefix,
                              std::string& BoundPrefix) {
  pugi::xml_node rdf = RDFNode(Doc);
  pugi::xml_node found;
  for (pugi::xml_node description : rdf.children()) {
    if (!IsElement(description, kNsRdf, "Description")) continue;
    // A prefix bound to the namespace here or above, and not bound to another one in between.
    for (pugi::xml_node node = description; node; node = node.parent()) {
      bool bound = false;
      for (pugi::xml_attribute attribute : node.attributes()) {
        const std::string_view name = attribute.name();
        if (name.substr(0, 6) == "xmlns:" && attribute.value() == Namespace &&
            NamespaceOf(description, name.substr(6)) == Namespace) {
          found = description;
          BoundPrefix = std::string(name.substr(6));
          bound = true;
          break;
        }
      }
      if (bound) break;
    }
  }
  if (found) return found;
  pugi::xml_node description = rdf.append_child(RDFName(Doc, "Description").c_str());
  description.append_attribute(RDFName(Doc, "about").c_str()) = "";
  description.append_attribute(("xmlns:" + std::string(Prefix)).c_str()) = std::string(Namespace).c_str();
  BoundPrefix = std::string(Prefix);
  return description;
}

// The property stated once, in its own form, by an element at the end of the last rdf:Description
// binding its namespace: every earlier copy goes first.
void WriteElement(pugi::xml_document& Doc, const TElement& Element, const std::string& Value) {
  for (TCopy copy : CopiesOf(Doc, Element.Namespace, Element.Local)) {
    if (copy.Attribute) copy.Description.remove_attribute(copy.Attribute);
    if (copy.Element) copy.Description.remove_child(copy.Element);
  }
  std::string prefix;
  pugi::xml_node description = DescriptionFor(Doc, Element.Namespace, Element.Prefix, prefix);
  pugi::xml_node element = description.append_child(Joined(prefix, Element.Local).c_str());
  if (Element.Form == fmText) {
    element.text().set(Value.c_str());
    return;
  }
  const char* container = Element.Form == fmSeq ? "Seq" : Element.Form == fmBag ? "Bag" : "Alt";
  pugi::xml_node item =
      element.append_child(RDFName(Doc, container).c_str()).append_child(RDFName(Doc, "li").c_str());
  if (Element.Form == fmAlt) item.append_attribute("xml:lang") = "x-default";
  item.text().set(Value.c_str());
}

// WriteElement unless every copy of the property already states Value.
void StateValue(pugi::xml_document& Doc, const TElement& Element, const std::string& Value) {
  if (StatedValue(Doc, Element) != Value) WriteElement(Doc, Element, Value);
}

}  // namespace

std::string PDFDateToXMPDate(std::string_view Date) {
  if (Date.substr(0, 2) != "D:") return std::string(Date);
  std::string_view rest = Date.substr(2);
  size_t digits = 0;
  while (digits < rest.size() && digits < 14 && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
  const std::string_view fields = rest.substr(0, digits);
  std::string_view zone = rest.substr(digits);
  if (fields.size() < 4) return std::string(Date);
  std::string result(fields.substr(0, 4));
  if (fields.size() >= 6) result += "-" + std::string(fields.substr(4, 2));
  if (fields.size() >= 8) result += "-" + std::string(fields.substr(6, 2));
  // A time needs hours and minutes; a date alone carries no zone.
  if (fields.size() < 12) return result;
  result += "T" + std::string(fields.substr(8, 2)) + ":" + std::string(fields.substr(10, 2));
  if (fields.size() >= 14) result += ":" + std::string(fields.substr(12, 2));
  if (!zone.empty() && zone[0] == 'Z') {
    result += "Z";
  } else if (!zone.empty() && (zone[0] == '+' || zone[0] == '-')) {
    const std::string_view hours = zone.substr(1, 2);
    std::string_view minutes =
        zone.size() > 4 && zone[3] == '\'' ? zone.substr(4, 2) : std::string_view("00");
    if (minutes.size() != 2 || !AllDigits(minutes)) minutes = "00";
    if (hours.size() == 2 && AllDigits(hours))
      result += std::string(1, zone[0]) + std::string(hours) + ":" + std::string(minutes);
  }
  return result;
}

TOrlithPDFLibraryXMP::TOrlithPDFLibraryXMP() : FXMLDoc(std::make_unique<pugi::xml_document>()) {
  NewPacket();
}

TOrlithPDFLibraryXMP::~TOrlithPDFLibraryXMP() = default;

bool TOrlithPDFLibraryXMP::PropertyOfInfoKey(std::string_view Key, TProperty& Property) {
  for (size_t i = 0; i < kMirroredInfoKeys.size(); ++i)
    if (kMirroredInfoKeys[i] == Key) {
      Property = static_cast<TProperty>(i);
      return true;
    }
  return false;
}

void TOrlithPDFLibraryXMP::MirrorInfo(std::string_view Key, const WideString& Value) {
  TProperty property{};
  if (PropertyOfInfoKey(Key, property)) SetProperty(property, Value);
}

void TOrlithPDFLibraryXMP::FillFromInfo(const std::function<WideString(std::string_view Key)>& Information) {
  for (size_t i = 0; i < kMirroredInfoKeys.size(); ++i) {
    if (HoldsText(*FXMLDoc, kElements[i])) continue;
    const WideString value = Information(kMirroredInfoKeys[i]);
    if (!value.empty()) SetProperty(static_cast<TProperty>(i), value);
  }
}

WideString TOrlithPDFLibraryXMP::Property(TProperty Property) const {
  std::optional<std::string> value = StatedValue(*FXMLDoc, kElements[static_cast<int>(Property)]);
  if (Property == TProperty::PDFAID && value) *value += StatedValue(*FXMLDoc, kConformance).value_or("");
  return WideFromUtf8(value.value_or(""));
}

void TOrlithPDFLibraryXMP::NewPacket() {
  FXMLDoc->reset();
  pugi::xml_node meta = FXMLDoc->append_child("x:xmpmeta");
  meta.append_attribute("xmlns:x") = std::string(kNsX).c_str();
  pugi::xml_node rdf = meta.append_child("rdf:RDF");
  rdf.append_attribute("xmlns:rdf") = std::string(kNsRdf).c_str();
  EnsureWrapper();
  WriteElement(*FXMLDoc, kFormat, "application/pdf");
  for (TProperty property :
       {TProperty::Author, TProperty::Subject, TProperty::Title, TProperty::Creator, TProperty::CreationDate,
        TProperty::ModDate, TProperty::Keywords, TProperty::Producer}) {
    WriteElement(*FXMLDoc, kElements[static_cast<int>(property)], "");
  }
}

void TOrlithPDFLibraryXMP::EnsureWrapper() {
  for (pugi::xml_node node = FXMLDoc->first_child(); node;) {
    const pugi::xml_node next = node.next_sibling();
    if (IsXPacket(node)) FXMLDoc->remove_child(node);
    node = next;
  }
  pugi::xml_node begin = FXMLDoc->prepend_child(pugi::node_pi);
  begin.set_name("xpacket");
  begin.set_value(kBeginData);
  pugi::xml_node end = FXMLDoc->append_child(pugi::node_pi);
  end.set_name("xpacket");
  end.set_value("end=\"w\"");
}

void TOrlithPDFLibraryXMP::LoadFromString(std::string_view Source) {
  FXMLDoc->reset();
  const pugi::xml_parse_result parsed =
      Source.empty() ? pugi::xml_parse_result()
                     : FXMLDoc->load_buffer(Source.data(), Source.size(),
                                            pugi::parse_default | pugi::parse_pi, pugi::encoding_auto);
  // A packet with names other readers refuse is replaced, not edited.
  const bool usable = parsed && HasWellFormedNames(*FXMLDoc);
  pugi::xml_node meta = usable ? XMPMeta(*FXMLDoc) : pugi::xml_node();
  // x:xmpmeta is optional around rdf:RDF (early producers leave it out): such a packet is kept
  // inside a new one.
  if (const pugi::xml_node bare = ChildElement(*FXMLDoc, kNsRdf, "RDF"); usable && !meta && bare) {
    meta = FXMLDoc->insert_child_before("x:xmpmeta", bare);
    meta.append_attribute("xmlns:x") = std::string(kNsX).c_str();
    meta.append_move(bare);
  }
  if (!meta) {
    NewPacket();
    return;
  }
  if (!ChildElement(meta, kNsRdf, "RDF")) {
    pugi::xml_node rdf = meta.append_child("rdf:RDF");
    rdf.append_attribute("xmlns:rdf") = std::string(kNsRdf).c_str();
  }
  EnsureWrapper();
}

std::string TOrlithPDFLibraryXMP::SaveToString() const {
  struct TWriter : pugi::xml_writer {
    std::string Text;
    void write(const void* Data, size_t Size) override { Text.append(static_cast<const char*>(Data), Size); }
  } writer;
  const unsigned flags = pugi::format_no_declaration |
                         (DepthOf(*FXMLDoc) > kMaxIndentedDepth ? pugi::format_raw : pugi::format_indent);
  FXMLDoc->save(writer, " ", flags, pugi::encoding_utf8);
  std::string& text = writer.Text;
  const size_t end = text.rfind("<?xpacket end=");
  if (end != std::string::npos && end > 0) {
    std::string padding(1023, ' ');
    padding += '\n';
    // The raw form puts the instruction right after the packet; the padding needs its own line.
    if (text[end - 1] != '\n') padding.insert(padding.begin(), '\n');
    text.insert(end, padding);
  }
  return text;
}

void TOrlithPDFLibraryXMP::SetProperty(TProperty Property, const WideString& Value) {
  std::string text = Utf8FromWide(Value);
  if (Property == TProperty::CreationDate || Property == TProperty::ModDate) text = PDFDateToXMPDate(text);
  const TElement& element = kElements[static_cast<int>(Property)];
  if (Property == TProperty::PDFAID) {
    StateValue(*FXMLDoc, element, text.substr(0, 1));
    StateValue(*FXMLDoc, kConformance, text.size() > 1 ? text.substr(1, 1) : std::string());
    return;
  }
  // The property's own element, and the others repeating it where the packet has them: all are
  // rewritten unless every one of them is in step, even when the own element already is.
  std::vector<const TElement*> stating{&element};
  for (const TAlsoKept& also : kAlsoKept)
    if (also.Property == Property && !CopiesOf(*FXMLDoc, also.Element.Namespace, also.Element.Local).empty())
      stating.push_back(&also.Element);
  if (std::all_of(stating.begin(), stating.end(),
                  [&](const TElement* Stating) { return InStep(*FXMLDoc, *Stating, text); }))
    return;
  for (const TElement* stated : stating) WriteElement(*FXMLDoc, *stated, text);
}

}  // namespace zenta
