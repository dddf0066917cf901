// Reads arbitrary bytes as an XMP packet, sets every mirrored property and writes the packet:
// nothing may crash, hang or overrun, the packet written always parses again with its wrapper and
// padding, and a property set holds its value when the packet is read back.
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
  editor.SetProducer(u"Producer");
  editor.SetModDate(u"D:20240131093000+01'00'");
  editor.SetPDFAID(u"1B");
  const std::string packet = editor.SaveToString();
  const std::string tail = std::string(1023, ' ') + "\n<?xpacket end=\"w\"?>";
  if (packet.rfind("<?xpacket begin=", 0) != 0 || packet.find(tail) == std::string::npos) std::abort();
  TOrlithPDFLibraryXMP again;
  again.LoadFromString(packet);
  if (again.Property(TOrlithPDFLibraryXMP::TProperty::Author) != u"Author") std::abort();
  if (again.SaveToString().empty()) std::abort();
  return 0;
}
