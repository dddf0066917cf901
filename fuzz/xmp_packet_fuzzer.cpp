// Reads arbitrary bytes as an XMP packet, sets mirrored properties (one of them empty) and writes
// the packet: nothing may crash, hang or overrun, the packet written always parses again with its
// wrapper and padding, and every property set holds its value when the packet is read back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/document/TOrlithPDFLibraryXMP.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using zenta::TOrlithPDFLibraryXMP;
  const std::string input(reinterpret_cast<const char*>(data), size);
  TOrlithPDFLibraryXMP editor;
  editor.LoadFromString(input);
  editor.SetTitle(u"Fuzz <title> & \u00E9");
  editor.SetAuthor(u"Author");
  editor.SetKeywords(u"");
  editor.SetProducer(u"Producer");
  editor.SetModDate(u"D:20240131093000+01'00'");
  editor.SetPDFAID(u"1B");
  const std::string packet = editor.SaveToString();
  const std::string tail = std::string(1023, ' ') + "\n<?xpacket end=\"w\"?>";
  if (packet.rfind("<?xpacket begin=", 0) != 0 || packet.find(tail) == std::string::npos) std::abort();
  TOrlithPDFLibraryXMP again;
  again.LoadFromString(packet);
  using enum TOrlithPDFLibraryXMP::TProperty;
  if (again.Property(Title) != u"Fuzz <title> & \u00E9" || again.Property(Author) != u"Author" ||
      !again.Property(Keywords).empty() || again.Property(Producer) != u"Producer" ||
      again.Property(ModDate) != u"2024-01-31T09:30:00+01:00" || again.Property(PDFAID) != u"1B")
    std::abort();
  if (again.SaveToString().empty()) std::abort();
  return 0;
}
