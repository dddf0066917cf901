#pragma once
// A document's XMP metadata packet, kept in step with its document information: setting a
// property to a value not every copy of it states (nor of the properties repeating it) rewrites
// its element (every earlier copy, element or attribute, in any rdf:Description goes first, and
// the other properties that repeat it where the packet has them are rewritten too), and the
// packet is written with its xpacket wrapper and 1023 blanks of padding.
// Descriptions and properties are found by namespace name, whatever prefix a producer chose; no
// entity or DTD is expanded; processing instructions are kept.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/WideText.h"

namespace pugi {
class xml_document;
}  // namespace pugi

namespace zenta {

// The XMP date of a PDF date ("D:20240131093000+01'00'" gives "2024-01-31T09:30:00+01:00"; "Z"
// stays "Z"; a short date gives its valid prefix, "D:2024" gives "2024"). Text not starting with
// "D:" is returned unchanged.
std::string PDFDateToXMPDate(std::string_view Date);

// The information keys the packet mirrors, in the order of TOrlithPDFLibraryXMP::TProperty.
inline constexpr std::array<std::string_view, 8> kMirroredInfoKeys = {
    "Title", "Author", "Subject", "Keywords", "Creator", "Producer", "CreationDate", "ModDate"};

class TOrlithPDFLibraryXMP {
 public:
  enum class TProperty { Title, Author, Subject, Keywords, Creator, Producer, CreationDate, ModDate, PDFAID };

  // Starts with a new packet.
  TOrlithPDFLibraryXMP();
  ~TOrlithPDFLibraryXMP();
  TOrlithPDFLibraryXMP(const TOrlithPDFLibraryXMP&) = delete;
  TOrlithPDFLibraryXMP& operator=(const TOrlithPDFLibraryXMP&) = delete;

  // Takes a UTF-8 (or UTF-16) packet. Empty text, text that is not XML (names included, see
  // HasWellFormedNames) or has neither x:xmpmeta nor rdf:RDF at its top gives a new packet; a
  // packet without the xpacket wrapper or without x:xmpmeta keeps its content and gets them.
  void LoadFromString(std::string_view Source);
  // The packet: the begin instruction, x:xmpmeta, 1023 blanks and a line feed, the end
  // instruction; UTF-8 without an XML declaration.
  std::string SaveToString() const;

  // Rewrites the property's element, and the others repeating it, unless every copy of them
  // already states Value, whatever its form (an element's text, the one item of an rdf:Seq or
  // rdf:Bag, the default of an rdf:Alt, an attribute), and no rdf:Alt of them holds an item in
  // another language; an empty Value is stated in the property's form too. Dates in PDF form are
  // stored in XMP form; PDFAID's two characters are the part and the conformance.
  void SetProperty(TProperty Property, const WideString& Value);
  // The value every copy of the property states; empty when there is none or they differ.
  WideString Property(TProperty Property) const;

  void SetTitle(const WideString& Value) { SetProperty(TProperty::Title, Value); }
  void SetAuthor(const WideString& Value) { SetProperty(TProperty::Author, Value); }
  void SetSubject(const WideString& Value) { SetProperty(TProperty::Subject, Value); }
  void SetKeywords(const WideString& Value) { SetProperty(TProperty::Keywords, Value); }
  void SetCreator(const WideString& Value) { SetProperty(TProperty::Creator, Value); }
  void SetProducer(const WideString& Value) { SetProperty(TProperty::Producer, Value); }
  void SetCreationDate(const WideString& Value) { SetProperty(TProperty::CreationDate, Value); }
  void SetModDate(const WideString& Value) { SetProperty(TProperty::ModDate, Value); }
  void SetPDFAID(const WideString& Value) { SetProperty(TProperty::PDFAID, Value); }

  // The property an information key mirrors; false for keys the packet does not hold.
  static bool PropertyOfInfoKey(std::string_view Key, TProperty& Property);
  // Information entry Key := Value, mirrored: sets the property Key mirrors, nothing for others.
  void MirrorInfo(std::string_view Key, const WideString& Value);
  // Every mirrored property the packet holds no text for takes the value Information gives for
  // its key, unless that is empty: a packet made anew, or one silent on a key, then says what the
  // document information says. Values the packet holds are left as they are.
  void FillFromInfo(const std::function<WideString(std::string_view Key)>& Information);

 private:
  void NewPacket();
  // The xpacket instructions around the packet, made anew.
  void EnsureWrapper();

  std::unique_ptr<pugi::xml_document> FXMLDoc;
};

}  // namespace zenta
