#pragma once
// The XFA data of an interactive form: the form's /XFA, either one stream holding the whole XFA
// text or an array of packet names and streams. The "datasets" and "template" packets can be read
// and replaced as XML text; Update writes changed packets back into the streams they came from.
#include <memory>
#include <string>
#include <string_view>

#include "engine/interactive/TPDFField.h"

namespace zenta {

class TPDFStream;

class TPDFXFA {
 public:
  TPDFXFA();
  ~TPDFXFA();
  TPDFXFA(const TPDFXFA&) = delete;
  TPDFXFA& operator=(const TPDFXFA&) = delete;

  // Reads the /XFA value (references resolved through Find). False when it is neither a stream
  // nor an array naming a packet stream.
  bool Load(TPDFObject* XFAValue, const TPDFFindObjectEvent& Find);
  // The packet was found and is well-formed XML.
  bool ValidDatasetsXML() const;
  bool ValidTemplateXML() const;
  // The packet's XML text; empty when it is not valid.
  std::string DatasetsXML() const;
  std::string TemplateXML() const;
  // Replaces a valid packet by Text. False, with nothing changed, when the packet is not valid or
  // Text is not one well-formed element.
  bool SetDatasetsXML(std::string_view Text);
  bool SetTemplateXML(std::string_view Text);
  bool Changed() const;
  // Writes changed packets back: the whole XFA text into the one stream, or each changed packet
  // into its own stream (compressed when it was). Nothing when no packet changed.
  void Update();

 private:
  struct TPacket;
  struct TData;
  bool SetPacket(TPacket& Packet, std::string_view Text);
  std::unique_ptr<TData> FData;
};

}  // namespace zenta
