// A change of the document information reaches every copy of the mirrored value in a producer's
// packet, whatever its form (an element's text, an rdf:Seq, rdf:Bag or rdf:Alt, an attribute, two
// copies in two rdf:Description blocks, copies that disagree): exiftool reads in the saved packet
// what qpdf reads in /Info, and the rest of the packet stays as the producer wrote it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/WideText.h"
#include "engine/document/TPDFDocument.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using doctest::Obj;
using doctest::Plain;

// exiftool's own tags of the two dates in /Info.
const std::map<std::string, std::string> kInfoDateTags = {{"CreationDate", "[PDF] CreateDate"},
                                                          {"ModDate", "[PDF] ModifyDate"}};

const char* const kRDF = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>";
// What every packet also holds, which no change of the information touches.
const char* const kOthers =
    "<rdf:Description rdf:about='' xmlns:xmpMM='http://ns.adobe.com/xap/1.0/mm/' "
    "xmpMM:DocumentID='uuid:1234'/>"
    "<rdf:Description rdf:about='' xmlns:pdfaid='http://www.aiim.org/pdfa/ns/id/' pdfaid:part='2' "
    "pdfaid:conformance='B'/>"
    "<rdf:Description rdf:about='' xmlns:e='http://example.com/own/'><e:Note>kept as it was</e:Note>"
    "</rdf:Description>";

// The source's information: what every packet below states, each value starting with "Old".
const char* const kSourceInfo =
    "/Title (Old title) /Author (Old author) /Subject (Old subject) /Keywords (Old k1, Old k2) "
    "/Creator (Old tool) /Producer (Old producer) /CreationDate (D:20200101100000+02'00') "
    "/ModDate (D:20200102100000Z)";

struct TForm {
  const char* what;
  std::string descriptions;
  bool inXMPMeta = true;  // rdf:RDF inside x:xmpmeta, which early producers leave out
  // Every copy states what the source's /Info says, and no rdf:Alt holds another language: setting
  // the values it has changes nothing.
  bool inStep = true;
};

// The mirrored properties as producers write them, in three rdf:Description blocks: the title
// goes between these two pieces, first in the third block.
const std::string kPdfAndXmpElements =
    "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
    "<pdf:Keywords>Old k1, Old k2</pdf:Keywords><pdf:Producer>Old producer</pdf:Producer>"
    "</rdf:Description>"
    "<rdf:Description rdf:about='' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
    "<xmp:CreatorTool>Old tool</xmp:CreatorTool><xmp:CreateDate>2020-01-01T10:00:00+02:00</xmp:CreateDate>"
    "<xmp:ModifyDate>2020-01-02T10:00:00Z</xmp:ModifyDate></rdf:Description>"
    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>";
const std::string kDcElementsBesideTheTitle =
    "<dc:creator><rdf:Seq><rdf:li>Old author</rdf:li></rdf:Seq></dc:creator>"
    "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Old subject</rdf:li></rdf:Alt></dc:description>"
    "<dc:subject><rdf:Bag><rdf:li>Old k1</rdf:li><rdf:li>Old k2</rdf:li></rdf:Bag></dc:subject>"
    "</rdf:Description>";
// A title whose default already is the title the "set" change gives.
const std::string kSetTitleDefault = "<rdf:li xml:lang='x-default'>New title \xC3\xA9</rdf:li>";

const TForm kForms[] = {
    {"elements as producers write them",
     kPdfAndXmpElements +
         "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Old title</rdf:li></rdf:Alt></dc:title>" +
         kDcElementsBesideTheTitle},
    {"attributes under prefixes of the producer's own, a Bag of authors, a title in two languages",
     "<rdf:Description rdf:about='' xmlns:P='http://ns.adobe.com/pdf/1.3/' "
     "xmlns:X='http://ns.adobe.com/xap/1.0/' P:Keywords='Old k1, Old k2' P:Producer='Old producer' "
     "X:CreatorTool='Old tool' X:CreateDate='2020-01-01T10:00:00+02:00' "
     "X:ModifyDate='2020-01-02T10:00:00Z'/>"
     "<rdf:Description rdf:about='' xmlns:D='http://purl.org/dc/elements/1.1/'>"
     "<D:creator><rdf:Bag><rdf:li>Old author</rdf:li></rdf:Bag></D:creator>"
     "<D:title><rdf:Alt><rdf:li xml:lang='de'>Old German title</rdf:li>"
     "<rdf:li xml:lang='x-default'>Old title</rdf:li></rdf:Alt></D:title>"
     "<D:description><rdf:Alt><rdf:li xml:lang='x-default'>Old subject</rdf:li></rdf:Alt></D:description>"
     "</rdf:Description>",
     // The German title is an item a set title leaves behind, even one set to the value it had.
     true, false},
    {"copies in two places, and the pdf: names of early packets",
     "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/' pdf:Producer='Old producer' "
     "pdf:Title='Old title' pdf:Author='Old author' pdf:Subject='Old subject' pdf:Creator='Old tool' "
     "pdf:CreationDate='2020-01-01T10:00:00+02:00' pdf:ModDate='2020-01-02T10:00:00Z'>"
     "<pdf:Keywords>Old k1, Old k2</pdf:Keywords></rdf:Description>"
     "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/' "
     "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:dc='http://purl.org/dc/elements/1.1/' "
     "xmp:CreatorTool='Old tool'><pdf:Producer>Old producer</pdf:Producer>"
     "<xmp:CreatorTool>Old tool</xmp:CreatorTool>"
     "<xmp:CreateDate>2020-01-01T10:00:00+02:00</xmp:CreateDate>"
     "<xmp:ModifyDate>2020-01-02T10:00:00Z</xmp:ModifyDate>"
     "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Old title</rdf:li></rdf:Alt></dc:title>"
     "<dc:creator><rdf:Seq><rdf:li>Old author</rdf:li></rdf:Seq></dc:creator>"
     "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Old subject</rdf:li></rdf:Alt></dc:description>"
     "</rdf:Description>"
     "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
     "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Old title</rdf:li></rdf:Alt></dc:title>"
     "</rdf:Description>"},
    {"no x:xmpmeta, and the xap: prefix",
     "<rdf:Description about='' xmlns='http://ns.adobe.com/pdf/1.3/' "
     "xmlns:pdf='http://ns.adobe.com/pdf/1.3/'>"
     "<pdf:Producer>Old producer</pdf:Producer><pdf:Keywords>Old k1, Old k2</pdf:Keywords></rdf:Description>"
     "<rdf:Description about='' xmlns:xap='http://ns.adobe.com/xap/1.0/'>"
     "<xap:CreatorTool>Old tool</xap:CreatorTool><xap:CreateDate>2020-01-01T10:00:00+02:00</xap:CreateDate>"
     "<xap:ModifyDate>2020-01-02T10:00:00Z</xap:ModifyDate></rdf:Description>"
     "<rdf:Description about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
     "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Old title</rdf:li></rdf:Alt></dc:title>"
     "<dc:creator><rdf:Seq><rdf:li>Old author</rdf:li></rdf:Seq></dc:creator>"
     "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Old subject</rdf:li></rdf:Alt></dc:description>"
     "</rdf:Description>",
     false},
    // Copies out of step with /Info, and with each other, where the title's default already says
    // the value a change sets: every copy is brought into step all the same.
    {"the title's default the value set, beside an old title in another language",
     kPdfAndXmpElements + "<dc:title><rdf:Alt>" + kSetTitleDefault +
         "<rdf:li xml:lang='de'>Alter Titel</rdf:li></rdf:Alt></dc:title>" + kDcElementsBesideTheTitle,
     true, false},
    {"the title's default the value set, and an old pdf:Title attribute in another rdf:Description",
     kPdfAndXmpElements + "<dc:title><rdf:Alt>" + kSetTitleDefault + "</rdf:Alt></dc:title>" +
         kDcElementsBesideTheTitle +
         "<rdf:Description rdf:about='' xmlns:pdf='http://ns.adobe.com/pdf/1.3/' pdf:Title='Old title'/>",
     true, false},
};

std::string PacketOf(const TForm& Form) {
  const std::string rdf = kRDF + Form.descriptions + kOthers + "</rdf:RDF>";
  return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n" +
         (Form.inXMPMeta
              ? "<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='Own toolkit 1.0'>" + rdf + "</x:xmpmeta>"
              : rdf) +
         "\n<?xpacket end='w'?>";
}

// The changes: every key set to a new value, set empty, or set to the value it has.
const struct {
  const char* what;
  std::map<std::string, std::u16string> values;
} kChanges[] = {
    {"set",
     {{"Title", u"New title \u00E9"},
      {"Author", u"New <author> & co"},
      {"Subject", u"New subject"},
      {"Keywords", u"n1, n2"},
      {"Creator", u"New tool"},
      {"Producer", u"New producer"},
      {"CreationDate", u"D:20240131093000+01'00'"},
      {"ModDate", u"D:20240201120000Z"}}},
    {"set empty",
     {{"Title", u""},
      {"Author", u""},
      {"Subject", u""},
      {"Keywords", u""},
      {"Creator", u""},
      {"Producer", u""},
      {"CreationDate", u""},
      {"ModDate", u""}}},
    {"set as it was",
     {{"Title", u"Old title"},
      {"Author", u"Old author"},
      {"Subject", u"Old subject"},
      {"Keywords", u"Old k1, Old k2"},
      {"Creator", u"Old tool"},
      {"Producer", u"Old producer"},
      {"CreationDate", u"D:20200101100000+02'00'"},
      {"ModDate", u"D:20200102100000Z"}}},
};

std::string PdfWithPacket(const std::string& Packet) {
  return doctest::ClassicPdf(
      {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>")),
       Plain(2, Obj(2, "<< /Type /Pages /Kids [ ] /Count 0 >>")),
       Plain(3, Obj(3, std::string("<< ") + kSourceInfo + " >>")),
       Plain(4, Obj(4, "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(Packet.size()) +
                           " >>\nstream\n" + Packet + "\nendstream"))},
      "/Root 1 0 R /Info 3 0 R");
}

TEST(PacketFormsTest, EveryCopyOfAChangedKeySaysWhatTheInformationSays) {
  REQUIRE_TOOL("exiftool");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("xmllint");
  testenv::ScratchDir dir;
  for (const auto& form : kForms) {
    SCOPED_TRACE(form.what);
    const fs::path source = dir / "source.pdf";
    testenv::WriteFile(source, PdfWithPacket(PacketOf(form)));
    const auto sourceTags = pdforacle::ExifToolTags(source, {"-XMP:all"});
    for (const auto& change : kChanges) {
      SCOPED_TRACE(change.what);
      const bool changed = std::string(change.what) != "set as it was";
      // A packet out of step is rewritten even where the information keeps its value.
      const bool rewritten = changed || !form.inStep;
      TPDFDocument doc;
      ASSERT_EQ(doc.LoadFromFile(source.u16string(), u""), TVRXLoadResult::lrOkay);
      for (const auto& [key, value] : change.values) doc.SetInfo(key, value);
      const fs::path saved = dir / "saved.pdf";
      ASSERT_TRUE(doc.SaveToFile(saved.u16string()));

      const std::string packet = pdforacle::RunExpecting({"exiftool", "-b", "-XMP", saved.string()}, {0}).out;
      testenv::WriteFile(dir / "packet.xml", packet);
      const auto lint = testenv::RunCommand({"xmllint", "--noout", "--nonet", (dir / "packet.xml").string()});
      EXPECT_TRUE(lint.exitCode == 0 && lint.output.empty()) << lint.output << packet;
      EXPECT_EQ(packet.rfind("<?xpacket begin=", 0), 0u) << packet;

      const auto tags = pdforacle::ExifToolTags(saved, {"-XMP:all", "-PDF:all"});
      const auto info = pdforacle::InformationEntries(saved);
      const auto infoTag = [&tags](const std::string& Tag) {
        for (const auto& [name, value] : tags)
          if (name == Tag) return value;
        return std::string();  // exiftool leaves out some empty entries
      };
      for (const auto& mirror : pdforacle::PacketMirrors()) {
        ASSERT_TRUE(info.contains(mirror.key)) << mirror.key;
        EXPECT_EQ(info.at(mirror.key), Utf8FromWide(change.values.at(mirror.key))) << mirror.key;
        // A date as exiftool gives /Info's and the packet's alike (but an empty one, which it
        // gives from /Info as 0000:01:01).
        const bool date = kInfoDateTags.contains(mirror.key) && !info.at(mirror.key).empty();
        const std::string expected = date ? infoTag(kInfoDateTags.at(mirror.key)) : info.at(mirror.key);
        // Copies in several places all say it; a rewritten value keeps no other language either.
        size_t stated = 0;
        for (const auto& [name, value] : tags) {
          if (name == mirror.tags.front()) ++stated;
          for (const std::string& tag : mirror.tags) {
            if (name == tag || (rewritten && pdforacle::StatesMirror(name, tag))) {
              EXPECT_EQ(value, expected)
                  << name << " where /Info's " << mirror.key << " says \"" << expected << "\"\n"
                  << packet;
            }
          }
        }
        EXPECT_GE(stated, 1u) << mirror.tags.front() << "\n" << packet;
      }
      if (changed) {
        EXPECT_EQ(packet.find("Old"), std::string::npos) << packet;
      }
      // What mirrors nothing is as the producer wrote it; a change to the value a packet in step
      // states leaves it all so.
      std::vector<std::pair<std::string, std::string>> kept, keptNow;
      for (const auto& tag : sourceTags)
        if (!rewritten || !pdforacle::MirrorsInformation(tag.first)) kept.push_back(tag);
      for (const auto& tag : tags)
        if (tag.first.rfind("[XMP", 0) == 0 && (!rewritten || !pdforacle::MirrorsInformation(tag.first)))
          keptNow.push_back(tag);
      std::sort(kept.begin(), kept.end());
      std::sort(keptNow.begin(), keptNow.end());
      EXPECT_EQ(keptNow, kept) << packet;
    }
  }
}

}  // namespace
}  // namespace zenta
