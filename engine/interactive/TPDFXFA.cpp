/*
 * Reads and rewrites the XFA packets of a form with pugixml. Load takes either one stream holding
 * the whole XFA text, whose "datasets" and "template" child elements become packet nodes, or an
 * array of name and stream pairs, each parsed into its packet's own document. SetPacket replaces a
 * packet's XML in whichever document holds it and marks it changed. Update then prints either the
 * whole document or each changed packet document back into its stream and clears the flags.
 */
#include "engine/interactive/TPDFXFA.h"

#include <pugixml.hpp>

#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// Full parsing keeps comments, processing instructions and whitespace-only text, and printing is
// raw with no declaration, so a round trip changes little of the packet text.
constexpr unsigned kParseOptions = pugi::parse_full | pugi::parse_ws_pcdata;
constexpr unsigned kPrintOptions = pugi::format_raw | pugi::format_no_declaration;

// Names are matched without their namespace prefix: "xdp:datasets" and "datasets" both give
// "datasets".
std::string_view LocalName(std::string_view Name) {
  const size_t colon = Name.find(':');
  return colon == std::string_view::npos ? Name : Name.substr(colon + 1);
}

template <typename Node>
std::string Printed(const Node& Printable) {
  struct TStringWriter : pugi::xml_writer {
    std::string Text;
    void write(const void* Data, size_t Size) override { Text.append(static_cast<const char*>(Data), Size); }
  } writer;
  Printable.print(writer, "", kPrintOptions, pugi::encoding_utf8);
  return std::move(writer.Text);
}

bool Parse(pugi::xml_document& Document, std::string_view Text) {
  // Parsing succeeds only when the text loads and has a root element, so an empty buffer fails.
  return Document.load_buffer(Text.data(), Text.size(), kParseOptions, pugi::encoding_auto) &&
         Document.document_element();
}

TPDFObject* Resolved(TPDFObject* Value, const TPDFFindObjectEvent& Find) {
  auto* reference = PDFCast<TPDFIndRef>(Value);
  if (reference == nullptr) return Value;
  return Find ? Find(*reference) : reference->Obj();
}

// New data for a stream, compressed when the old data was.
void Rewrite(TPDFStream& Stream, std::string Text) {
  // A /Filter entry of any kind makes the new data compressed.
  const bool compressed =
      Stream.Dictionary() != nullptr && Stream.Dictionary()->FindIndexByKeyName("Filter") >= 0;
  Stream.SetTo(std::move(Text), compressed);
}

}  // namespace

struct TPDFXFA::TPacket {
  explicit TPacket(std::string_view AName) : Name(AName) {}
  std::string_view Name;
  TPDFStream* Stream = nullptr;  // a packet of an array: its own stream and document
  pugi::xml_document Own;
  pugi::xml_node Node;  // the packet's element, in Own or in the whole text
  bool Changed = false;
};

struct TPDFXFA::TData {
  TPDFStream* WholeStream = nullptr;
  pugi::xml_document Whole;
  TPacket Datasets{"datasets"};
  TPacket Template{"template"};
};

TPDFXFA::TPDFXFA() : FData(std::make_unique<TData>()) {}
TPDFXFA::~TPDFXFA() = default;

bool TPDFXFA::Load(TPDFObject* XFAValue, const TPDFFindObjectEvent& Find) {
  // A fresh TData drops any packets loaded before.
  FData = std::make_unique<TData>();
  TPDFObject* value = Resolved(XFAValue, Find);
  if (auto* stream = PDFCast<TPDFStream>(value)) {
    FData->WholeStream = stream;
    // Whole text that does not parse still counts as loaded: true is returned with neither packet
    // valid.
    if (!Parse(FData->Whole, stream->GetDecodedStream())) return true;
    for (pugi::xml_node child : FData->Whole.document_element().children()) {
      if (child.type() != pugi::node_element) continue;
      // For each packet, the first child element with a matching local name wins and later ones
      // are ignored.
      for (TPacket* packet : {&FData->Datasets, &FData->Template})
        if (!packet->Node && LocalName(child.name()) == packet->Name) packet->Node = child;
    }
    return true;
  }
  auto* array = PDFCast<TPDFArray>(value);
  if (array == nullptr) return false;
  bool found = false;
  // Items are read in name, stream pairs, and a trailing odd item is ignored.
  for (int i = 0; i + 1 < array->Count(); i += 2) {
    const auto* name = PDFCast<TPDFString>(Resolved(array->GetItem(i), Find));
    auto* stream = PDFCast<TPDFStream>(Resolved(array->GetItem(i + 1), Find));
    if (name == nullptr || stream == nullptr) continue;
    // Any usable pair makes Load succeed, even one that names neither packet or holds XML that
    // does not parse.
    found = true;
    for (TPacket* packet : {&FData->Datasets, &FData->Template}) {
      // The first stream for each packet name wins.
      if (packet->Stream != nullptr || name->AsString() != packet->Name) continue;
      packet->Stream = stream;
      if (Parse(packet->Own, stream->GetDecodedStream())) packet->Node = packet->Own.document_element();
    }
  }
  return found;
}

bool TPDFXFA::ValidDatasetsXML() const { return static_cast<bool>(FData->Datasets.Node); }
bool TPDFXFA::ValidTemplateXML() const { return static_cast<bool>(FData->Template.Node); }

std::string TPDFXFA::DatasetsXML() const {
  return FData->Datasets.Node ? Printed(FData->Datasets.Node) : std::string();
}

std::string TPDFXFA::TemplateXML() const {
  return FData->Template.Node ? Printed(FData->Template.Node) : std::string();
}

bool TPDFXFA::SetDatasetsXML(std::string_view Text) { return SetPacket(FData->Datasets, Text); }
bool TPDFXFA::SetTemplateXML(std::string_view Text) { return SetPacket(FData->Template, Text); }

bool TPDFXFA::SetPacket(TPacket& Packet, std::string_view Text) {
  if (!Packet.Node) return false;
  pugi::xml_document parsed;
  if (!Parse(parsed, Text)) return false;
  if (Packet.Stream != nullptr) {
    // For an array packet, reset copies the parsed document into Own and Node is moved into it.
    Packet.Own.reset(parsed);
    Packet.Node = Packet.Own.document_element();
  } else {
    pugi::xml_node parent = Packet.Node.parent();
    // For whole text, the new element is copied in before the old one and the old one is then
    // removed, so sibling order is kept.
    pugi::xml_node replacement = parent.insert_copy_before(parsed.document_element(), Packet.Node);
    // When the copy fails, the old packet is left untouched.
    if (!replacement) return false;
    parent.remove_child(Packet.Node);
    Packet.Node = replacement;
  }
  Packet.Changed = true;
  return true;
}

bool TPDFXFA::Changed() const { return FData->Datasets.Changed || FData->Template.Changed; }

void TPDFXFA::Update() {
  if (!Changed()) return;
  if (FData->WholeStream != nullptr) {
    // The whole document is printed once, which covers both packets because their nodes live
    // inside it.
    Rewrite(*FData->WholeStream, Printed(FData->Whole));
  } else {
    for (TPacket* packet : {&FData->Datasets, &FData->Template})
      if (packet->Changed && packet->Stream != nullptr) Rewrite(*packet->Stream, Printed(packet->Own));
  }
  // The flags are cleared so that a second Update with no new changes writes nothing.
  FData->Datasets.Changed = false;
  FData->Template.Changed = false;
}

}  // namespace zenta
