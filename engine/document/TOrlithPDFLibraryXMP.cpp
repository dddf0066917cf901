#include "engine/document/TOrlithPDFLibraryXMP.h"

#include <pugixml.hpp>

#include <algorithm>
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

enum TForm { fmText, fmBag, fmAlt };

struct TElement {
  std::string_view Namespace;
  std::string_view Prefix;
  std::string_view Local;
  TForm Form;
};

// Indexed by TProperty; PDFAID's second element is the conformance.
constexpr TElement kElements[] = {
    {kNsDc, "dc", "title", fmAlt},          {kNsDc, "dc", "creator", fmBag},
    {kNsDc, "dc", "description", fmAlt},    {kNsPdf, "pdf", "Keywords", fmText},
    {kNsXmp, "xmp", "CreatorTool", fmText}, {kNsPdf, "pdf", "Producer", fmText},
    {kNsXmp, "xmp", "CreateDate", fmText},  {kNsXmp, "xmp", "ModifyDate", fmText},
    {kNsPdfaid, "pdfaid", "part", fmText},
};
constexpr TElement kConformance = {kNsPdfaid, "pdfaid", "conformance", fmText};
constexpr TElement kFormat = {kNsDc, "dc", "format", fmText};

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
    const TElement& element = kElements[i];
    if (HoldsText(element.Namespace, element.Local)) continue;
    const WideString value = Information(kMirroredInfoKeys[i]);
    if (!value.empty()) SetProperty(static_cast<TProperty>(i), value);
  }
}

const WideString& TOrlithPDFLibraryXMP::Property(TProperty Property) const {
  return FValues[static_cast<int>(Property)];
}

void TOrlithPDFLibraryXMP::NewPacket() {
  FXMLDoc->reset();
  for (WideString& value : FValues) value.clear();
  pugi::xml_node meta = FXMLDoc->append_child("x:xmpmeta");
  meta.append_attribute("xmlns:x") = std::string(kNsX).c_str();
  pugi::xml_node rdf = meta.append_child("rdf:RDF");
  rdf.append_attribute("xmlns:rdf") = std::string(kNsRdf).c_str();
  EnsureWrapper();
  WriteElement(kFormat.Namespace, kFormat.Prefix, kFormat.Local, kFormat.Form, "application/pdf");
  for (TProperty property :
       {TProperty::Author, TProperty::Subject, TProperty::Title, TProperty::Creator, TProperty::CreationDate,
        TProperty::ModDate, TProperty::Keywords, TProperty::Producer}) {
    const TElement& element = kElements[static_cast<int>(property)];
    WriteElement(element.Namespace, element.Prefix, element.Local, element.Form, "");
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
  for (WideString& value : FValues) value.clear();
  FXMLDoc->reset();
  const pugi::xml_parse_result parsed =
      Source.empty() ? pugi::xml_parse_result()
                     : FXMLDoc->load_buffer(Source.data(), Source.size(),
                                            pugi::parse_default | pugi::parse_pi, pugi::encoding_auto);
  // A packet with names other readers refuse is replaced, not edited.
  pugi::xml_node meta = parsed && HasWellFormedNames(*FXMLDoc) ? XMPMeta(*FXMLDoc) : pugi::xml_node();
  if (!meta) {
    NewPacket();
    return;
  }
  if (!ChildElement(meta, kNsRdf, "RDF")) {
    pugi::xml_node rdf = meta.append_child("rdf:RDF");
    rdf.append_attribute("xmlns:rdf") = std::string(kNsRdf).c_str();
  }
  EnsureWrapper();
  // The author is read back so that setting the same one again changes nothing.
  for (pugi::xml_node description : RDFNode(*FXMLDoc).children()) {
    if (!IsElement(description, kNsRdf, "Description")) continue;
    const pugi::xml_node item =
        ChildElement(ChildElement(ChildElement(description, kNsDc, "creator"), kNsRdf, "Bag"), kNsRdf, "li");
    if (item) {
      FValues[static_cast<int>(TProperty::Author)] = WideFromUtf8(item.child_value());
      break;
    }
  }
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

std::string TOrlithPDFLibraryXMP::RDFName(std::string_view Local) const {
  return Joined(PrefixOf(RDFNode(*FXMLDoc).name()), Local);
}

void TOrlithPDFLibraryXMP::RemoveEverywhere(std::string_view Namespace, std::string_view Local) {
  for (pugi::xml_node description : RDFNode(*FXMLDoc).children()) {
    if (!IsElement(description, kNsRdf, "Description")) continue;
    for (pugi::xml_node child = description.first_child(); child;) {
      const pugi::xml_node next = child.next_sibling();
      if (IsElement(child, Namespace, Local)) description.remove_child(child);
      child = next;
    }
    for (pugi::xml_attribute attribute = description.first_attribute(); attribute;) {
      const pugi::xml_attribute next = attribute.next_attribute();
      const std::string_view name = attribute.name();
      const std::string_view prefix = PrefixOf(name);
      if (!prefix.empty() && prefix != "xmlns" && LocalOf(name) == Local &&
          NamespaceOf(description, prefix) == Namespace)
        description.remove_attribute(attribute);
      attribute = next;
    }
  }
}

bool TOrlithPDFLibraryXMP::HoldsText(std::string_view Namespace, std::string_view Local) const {
  const auto blank = [](std::string_view Text) {
    return Text.find_first_not_of(" \t\r\n") == std::string_view::npos;
  };
  for (pugi::xml_node description : RDFNode(*FXMLDoc).children()) {
    if (!IsElement(description, kNsRdf, "Description")) continue;
    for (pugi::xml_attribute attribute : description.attributes()) {
      const std::string_view name = attribute.name();
      const std::string_view prefix = PrefixOf(name);
      if (!prefix.empty() && prefix != "xmlns" && LocalOf(name) == Local &&
          NamespaceOf(description, prefix) == Namespace && !blank(attribute.value()))
        return true;
    }
    for (pugi::xml_node child : description.children()) {
      if (!IsElement(child, Namespace, Local)) continue;
      // The text anywhere inside it (an rdf:Alt or rdf:Bag holds it in its items).
      std::vector<pugi::xml_node> pending{child};
      while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        if ((node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) && !blank(node.value()))
          return true;
        for (pugi::xml_node inner : node.children()) pending.push_back(inner);
      }
    }
  }
  return false;
}

pugi::xml_node TOrlithPDFLibraryXMP::DescriptionFor(std::string_view Namespace, std::string_view Prefix,
                                                    std::string& BoundPrefix) {
  pugi::xml_node rdf = RDFNode(*FXMLDoc);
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
  pugi::xml_node description = rdf.append_child(RDFName("Description").c_str());
  description.append_attribute(RDFName("about").c_str()) = "";
  description.append_attribute(("xmlns:" + std::string(Prefix)).c_str()) = std::string(Namespace).c_str();
  BoundPrefix = std::string(Prefix);
  return description;
}

void TOrlithPDFLibraryXMP::WriteElement(std::string_view Namespace, std::string_view Prefix,
                                        std::string_view Local, int Form, const std::string& Value) {
  RemoveEverywhere(Namespace, Local);
  std::string prefix;
  pugi::xml_node description = DescriptionFor(Namespace, Prefix, prefix);
  pugi::xml_node element = description.append_child(Joined(prefix, Local).c_str());
  if (Form == fmText) {
    element.text().set(Value.c_str());
    return;
  }
  pugi::xml_node container = element.append_child(RDFName(Form == fmBag ? "Bag" : "Alt").c_str());
  pugi::xml_node item = container.append_child(RDFName("li").c_str());
  if (Form == fmAlt) item.append_attribute("xml:lang") = "x-default";
  item.text().set(Value.c_str());
}

void TOrlithPDFLibraryXMP::SetProperty(TProperty Property, const WideString& Value) {
  WideString value = Value;
  if (Property == TProperty::CreationDate || Property == TProperty::ModDate)
    value = WideFromUtf8(PDFDateToXMPDate(Utf8FromWide(Value)));
  WideString& stored = FValues[static_cast<int>(Property)];
  if (stored == value) return;
  stored = value;
  const std::string text = Utf8FromWide(value);
  if (Property == TProperty::PDFAID) {
    const TElement& part = kElements[static_cast<int>(Property)];
    WriteElement(part.Namespace, part.Prefix, part.Local, part.Form, text.substr(0, 1));
    WriteElement(kConformance.Namespace, kConformance.Prefix, kConformance.Local, kConformance.Form,
                 text.size() > 1 ? text.substr(1, 1) : std::string());
    return;
  }
  const TElement& element = kElements[static_cast<int>(Property)];
  WriteElement(element.Namespace, element.Prefix, element.Local, element.Form, text);
}

}  // namespace zenta
