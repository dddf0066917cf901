// Document information, identifiers and the metadata packet: values stored as the text-string
// rules say, read back by poppler and by the engine after a reload; the packet in step with /Info
// for exiftool; the identifier cases; and packets that must not cost unbounded time or memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/WideText.h"
#include "engine/document/TOrlithPDFLibraryXMP.h"
#include "engine/document/TPDFDocument.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using doctest::Obj;
using doctest::Plain;
using doctest::WithCatalog;

// Counts matches that may overlap, since each search restarts one byte past the last hit: "aa"
// occurs twice in "aaa".
size_t Occurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// A failing command is recorded as a test failure, but its output is still returned. The checks
// after it therefore still run and print what the tool said.
std::string ToolOutput(const std::vector<std::string>& argv) {
  const auto run = testenv::RunCommand(argv);
  EXPECT_EQ(run.exitCode, 0) << run.output;
  return run.output;
}

// The value of "Key: value" in pdfinfo's or exiftool's lines.
std::string LineValue(const std::string& output, const std::string& key) {
  for (size_t at = 0; at < output.size();) {
    const size_t end = output.find('\n', at);
    const std::string line = output.substr(at, end - at);
    if (line.compare(0, key.size() + 1, key + ":") == 0) {
      const size_t value = line.find_first_not_of(' ', key.size() + 1);
      return value == std::string::npos ? "" : line.substr(value);
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "<none>";
}

// Each title is set, saved and reloaded in turn. The flag says whether its raw bytes must start
// with FE FF: the euro sign and the German letters are expected without that mark, the CJK title
// and the emoji with it. The parentheses, backslash and empty cases check that the written string
// reads back unchanged.
TEST(DocumentInfoTest, TextValuesAreStoredAsTextStringsAndReadBack) {
  REQUIRE_TOOL("pdfinfo");
  struct Case {
    std::u16string text;
    bool utf16;
  };
  const Case cases[] = {
      {u"Plain ASCII", false},     {u"Price 10 \u20AC", false},
      {u"Gr\u00FC\u00DFe", false}, {u"\u4E2D\u6587\u6A19\u984C", true},
      {u"Smile \U0001F600", true}, {u"a (b) c)", false},
      {u"back\\slash", false},     {u"", false},
  };
  testenv::ScratchDir dir;
  for (const Case& c : cases) {
    TPDFDocument doc;
    ASSERT_TRUE(doc.CreateBlank());
    doc.SetInfo("Title", c.text);
    const std::string raw = doc.GetRawInfo("Title");
    EXPECT_EQ(raw.compare(0, 2, "\xFE\xFF") == 0, c.utf16) << Utf8FromWide(c.text);
    const fs::path file = dir / "info.pdf";
    ASSERT_TRUE(doc.SaveToFile(file.u16string()));
    TPDFDocument reloaded;
    ASSERT_EQ(reloaded.LoadFromFile(file.u16string(), u""), TVRXLoadResult::lrOkay);
    // Both the decoded text and the raw bytes must survive the save, so the reload neither
    // re-encodes the value nor loses the mark.
    EXPECT_EQ(reloaded.GetInfo("Title"), c.text);
    EXPECT_EQ(reloaded.GetRawInfo("Title"), raw);
    // pdfinfo's Title line must equal the same text converted by Utf8FromWide.
    const std::string title = LineValue(ToolOutput({"pdfinfo", file.string()}), "Title");
    EXPECT_EQ(title, Utf8FromWide(c.text));
  }
}

// The /Info values come in forms other than plain literal strings: a stream for /Subject, hex
// strings with byte-order marks for /Keywords and /Author, and a number for /Creator.
TEST(DocumentInfoTest, RawValuesStreamsAndOtherTextForms) {
  const std::string file = doctest::ClassicPdf(
      WithCatalog({Plain(3, Obj(3,
                                "<< /Title (old) /Subject 4 0 R /Keywords <EFBBBF4772C3BC>"
                                " /Author <FFFE41004200> /Creator 5 >>")),
                   Plain(4, Obj(4, "<< /Length 6 >>\nstream\nStream\nendstream"))}),
      "/Root 1 0 R /Info 3 0 R");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
  // The raw value of a stream is its content, the six bytes "Stream".
  EXPECT_EQ(doc.GetRawInfo("Subject"), "Stream");
  EXPECT_EQ(doc.GetInfo("Keywords"), u"Gr\u00FC");  // UTF-8 behind its mark
  EXPECT_EQ(doc.GetInfo("Author"), u"AB");          // UTF-16LE behind FF FE
  EXPECT_EQ(doc.GetRawInfo("Creator"), "");         // a number is no text
  EXPECT_EQ(doc.GetRawInfo("Missing"), "");
  // SetRawInfo stores the bytes as given, and SetInfo turns the stream-valued /Subject into a
  // string. /Custom goes only into /Info: after the reload the packet lacks it but has the new
  // subject.
  doc.SetRawInfo("Title", "new");
  doc.SetInfo("Subject", u"Now a string");
  doc.SetInfo("Custom", u"Only in /Info");
  TPDFDocument reloaded;
  ASSERT_EQ(reloaded.LoadFromString(doc.SaveToString(), u""), TVRXLoadResult::lrOkay);
  EXPECT_EQ(reloaded.GetRawInfo("Title"), "new");
  EXPECT_NE(PDFCast<TPDFString>(reloaded.GetInfoDict()->FindValueByKeyName("Subject", true)), nullptr);
  EXPECT_EQ(reloaded.GetInfo("Subject"), u"Now a string");
  EXPECT_EQ(reloaded.GetInfo("Custom"), u"Only in /Info");
  EXPECT_EQ(reloaded.GetMetadata().find("Only in /Info"), std::string::npos);
  EXPECT_NE(reloaded.GetMetadata().find("Now a string"), std::string::npos);
}

// In the first case /Info is an object referring to itself; in the second, /Title is such an
// object; the third has no /Info. In each case the load succeeds, the title reads empty, and
// GetInfoDict still gives a dictionary that keeps a new title through a save and a reload.
TEST(DocumentInfoTest, InfoReferenceCyclesAndMissingInfoGiveANewDictionary) {
  for (const std::string& info : {std::string("/Info 3 0 R"), std::string("/Info 4 0 R"), std::string("")}) {
    const std::string file =
        doctest::ClassicPdf(WithCatalog({Plain(3, Obj(3, "3 0 R")), Plain(4, Obj(4, "<< /Title 5 0 R >>")),
                                         Plain(5, Obj(5, "5 0 R"))}),
                            "/Root 1 0 R " + info);
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
    EXPECT_EQ(doc.GetInfo("Title"), u"") << info;
    ASSERT_NE(doc.GetInfoDict(), nullptr) << info;
    doc.SetInfo("Title", u"Set");
    TPDFDocument reloaded;
    ASSERT_EQ(reloaded.LoadFromString(doc.SaveToString(), u""), TVRXLoadResult::lrOkay);
    EXPECT_EQ(reloaded.GetInfo("Title"), u"Set") << info;
  }
}

// A missing /ID, or one that is no array, is replaced by a new two-item array. A reference to an
// array (object 3) is followed and kept, as are arrays of one or two strings.
TEST(DocumentInfoTest, IdentifierCases) {
  struct Case {
    std::string id;  // trailer text
    bool replaced;
    std::string first;  // the first item's bytes when kept
  };
  const Case cases[] = {
      {"", true, ""},
      {"/ID (not an array)", true, ""},
      {"/ID 3 0 R", false, "ref"},
      {"/ID [<0102>]", false, "\x01\x02"},
      {"/ID [(one) (two)]", false, "one"},
  };
  for (const Case& c : cases) {
    const std::string file =
        doctest::ClassicPdf(WithCatalog({Plain(3, Obj(3, "[(ref) (ref2)]"))}), "/Root 1 0 R " + c.id);
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
    const TPDFArray* id = doc.GetID();
    ASSERT_NE(id, nullptr) << c.id;
    if (c.replaced) {
      EXPECT_EQ(id->Count(), 2) << c.id;
      // A new identifier is 16 bytes. With 1 as the second argument it comes as 32 upper-case hex
      // digits, and both items are the same.
      EXPECT_EQ(doc.GetDocID(0, 0).size(), 16u) << c.id;
      const std::string hex = doc.GetDocID(0, 1);
      EXPECT_EQ(hex.size(), 32u);
      EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos) << hex;
      EXPECT_EQ(doc.GetDocID(1, 1), hex);
    } else {
      EXPECT_EQ(doc.GetDocID(0, 0), c.first) << c.id;
    }
    // Index 2 and index -1 give an empty string in every case.
    EXPECT_EQ(doc.GetDocID(2, 0), "");
    EXPECT_EQ(doc.GetDocID(-1, 0), "");
    // The identifier, kept or new, is in the saved file.
    TPDFDocument reloaded;
    ASSERT_EQ(reloaded.LoadFromString(doc.SaveToString(), u""), TVRXLoadResult::lrOkay);
    // Comparing the hex form covers kept and new identifiers alike.
    EXPECT_EQ(reloaded.GetDocID(0, 1), doc.GetDocID(0, 1)) << c.id;
  }
  // Two made at once differ.
  TPDFDocument first;
  TPDFDocument second;
  ASSERT_TRUE(first.CreateBlank());
  ASSERT_TRUE(second.CreateBlank());
  EXPECT_NE(first.GetDocID(0, 0), second.GetDocID(0, 0));
  // An encrypted document's identifier is part of its keys: never replaced, nor made up.
  for (const std::string& id : {std::string(""), std::string("/ID (x)")}) {
    TPDFDocument encrypted;
    // Any password is taken as the user password, so the load succeeds without a real key.
    encrypted.OnTryPassword = [](const WideString&, bool& User, bool&) { User = true; };
    ASSERT_EQ(
        encrypted.LoadFromString(
            doctest::ClassicPdf(WithCatalog({}), "/Root 1 0 R /Encrypt << /Filter /Standard /V 1 >> " + id),
            u""),
        TVRXLoadResult::lrOkay);
    // With no /ID, and with an /ID that is no array, the encrypted document reports no identifier
    // at all. The trailer keeps /ID exactly when the file had one.
    EXPECT_EQ(encrypted.GetID(), nullptr) << id;
    EXPECT_EQ(encrypted.GetDocID(0, 0), "") << id;
    EXPECT_EQ(encrypted.Trailer()->FindIndexByKeyName("ID") >= 0, !id.empty()) << id;
  }
}

// The packet of a saved file, as the file's catalog holds it.
std::string SavedPacket(const fs::path& file) {
  TPDFDocument doc;
  EXPECT_EQ(doc.LoadFromFile(file.u16string(), u""), TVRXLoadResult::lrOkay);
  return doc.GetMetadata();
}

// Each pass sets one more key, saves over the same file and checks the whole packet. It must be
// well-formed for xmllint and wrapped and padded exactly, every XMP tag must be set or empty as
// exiftool reads it, and the /Info entries must agree.
TEST(DocumentMetadataTest, PacketFollowsEveryMirroredKeyForExiftool) {
  REQUIRE_TOOL("exiftool");
  REQUIRE_TOOL("xmllint");
  testenv::ScratchDir dir;
  const fs::path file = dir / "xmp.pdf";
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  const struct {
    const char* key;
    std::u16string value;
    const char* xmpTag;    // exiftool's XMP tag
    std::string xmpValue;  // as exiftool gives it, for XMP and /Info alike
    const char* infoTag;   // exiftool's tag of the /Info entry
  } keys[] = {
      {"Title", u"T\u00EDtulo \u4E2D", "XMP-dc:Title", "T\xC3\xADtulo \xE4\xB8\xAD", "Title"},
      {"Author", u"Ann <&> Author", "XMP-dc:Creator", "Ann <&> Author", "Author"},
      {"Subject", u"Sub", "XMP-dc:Description", "Sub", "Subject"},
      {"Keywords", u"k1, k2", "XMP-pdf:Keywords", "k1, k2", "Keywords"},
      {"Creator", u"Tool", "XMP-xmp:CreatorTool", "Tool", "Creator"},
      {"Producer", u"Prod", "XMP-pdf:Producer", "Prod", "Producer"},
      {"CreationDate", u"D:20240131093000+01'00'", "XMP-xmp:CreateDate", "2024:01:31 09:30:00+01:00",
       "CreateDate"},
      {"ModDate", u"D:20240201120000Z", "XMP-xmp:ModifyDate", "2024:02:01 12:00:00Z", "ModifyDate"},
  };
  for (const auto& key : keys) {
    doc.SetInfo(key.key, key.value);
    ASSERT_TRUE(doc.SaveToFile(file.u16string()));
    const std::string packet = SavedPacket(file);
    testenv::WriteFile(dir / "packet.xml", packet);
    EXPECT_EQ(testenv::RunCommand({"xmllint", "--noout", "--nonet", (dir / "packet.xml").string()}).exitCode,
              0)
        << packet;
    // The wrapper and the padding, exactly.
    EXPECT_EQ(packet.compare(0, 53, "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"), 0);
    // The packet ends with a newline, 1023 spaces, another newline, the closing processing
    // instruction and a final newline.
    const std::string tail = std::string(1023, ' ') + "\n<?xpacket end=\"w\"?>";
    EXPECT_EQ(packet.substr(packet.rfind(tail)), tail + "\n");
    EXPECT_EQ(packet[packet.rfind(tail) - 1], '\n');
    const std::string tags = ToolOutput({"exiftool", "-a", "-s", "-s", "-G1", "-XMP:all", file.string()});
    for (const auto& done : keys) {
      // Splits "XMP-dc:Title" into group and tag to build exiftool's "[XMP-dc] Title" key.
      const std::string tag = std::string(done.xmpTag).substr(std::string(done.xmpTag).find(':') + 1);
      const std::string value = LineValue(
          tags, "[" + std::string(done.xmpTag).substr(0, std::string(done.xmpTag).find(':')) + "] " + tag);
      // Compares positions in the keys array: entries at or before the current one have been set
      // by now.
      if (&done <= &key)
        EXPECT_EQ(value, done.xmpValue) << key.key << " then " << done.key << "\n" << tags;
      else  // a new packet holds every element, empty until set
        EXPECT_EQ(value, "") << key.key << " then " << done.key << "\n" << tags;
    }
    EXPECT_EQ(LineValue(tags, "[XMP-dc] Format"), "application/pdf");
    // /Info says the same for every key set so far.
    const std::string info = ToolOutput({"exiftool", "-a", "-s", "-s", "-G1", "-PDF:all", file.string()});
    for (const auto& done : keys) {
      if (&done > &key) break;
      EXPECT_EQ(LineValue(info, std::string("[PDF] ") + done.infoTag), done.xmpValue) << done.key << "\n"
                                                                                      << info;
    }
  }
}

// Both inputs start with packets of their own. After five keys are set, each property must appear
// exactly as one element. Its opening and closing tags give two ":Producer>" hits; a leftover
// attribute such as P:Producer='Old' would add a ":Producer=" hit and make three.
TEST(DocumentMetadataTest, ProducersPacketsEndWithNoPropertyTwice) {
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("exiftool");
  testenv::ScratchDir dir;
  // Ghostscript writes pdf:Producer as an attribute and declares namespaces its own way.
  pdffixture::GhostscriptPages("GS", 1, dir / "gs.pdf");
  const std::string bare =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:P='http://ns.adobe.com/pdf/1.3/' P:Producer='Old'>"
      "<P:Keywords>old</P:Keywords></rdf:Description>"
      "<rdf:Description rdf:about='' xmlns:e='http://example.com/e/'><e:Own>kept</e:Own></rdf:Description>"
      "</rdf:RDF></x:xmpmeta>";
  const std::string withMetadata = doctest::ClassicPdf(
      {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 3 0 R >>")),
       Plain(2, Obj(2, "<< /Type /Pages /Kids [ ] /Count 0 >>")),
       Plain(3, Obj(3, "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(bare.size()) +
                           " >>\nstream\n" + bare + "\nendstream"))},
      "/Root 1 0 R");
  for (const auto& [name, input] : std::vector<std::pair<std::string, std::string>>{
           {"ghostscript", testenv::ReadFile(dir / "gs.pdf")}, {"bare", withMetadata}}) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(input, u""), TVRXLoadResult::lrOkay) << name;
    for (const char* key : {"Title", "Producer", "Keywords", "Creator", "ModDate"}) doc.SetInfo(key, u"New");
    const fs::path saved = dir / (name + "-saved.pdf");
    ASSERT_TRUE(doc.SaveToFile(saved.u16string())) << name;
    const std::string packet = SavedPacket(saved);
    for (const char* property : {"Producer", "Keywords", "CreatorTool", "ModifyDate", "title"})
      EXPECT_EQ(Occurrences(packet, std::string(":") + property + ">") +
                    Occurrences(packet, std::string(":") + property + "="),
                2u)  // the opening and the closing tag of one element
          << name << " " << property << "\n"
          << packet;
    const std::string tags = ToolOutput({"exiftool", "-a", "-s", "-s", "-G1", "-XMP:all", saved.string()});
    EXPECT_EQ(LineValue(tags, "[XMP-pdf] Producer"), "New") << tags;
    EXPECT_EQ(Occurrences(tags, "[XMP-pdf] Producer"), 1u) << tags;
    // The hand-made packet's element in a namespace of its own must survive the edit.
    if (name == "bare") {
      EXPECT_NE(packet.find("<e:Own>kept</e:Own>"), std::string::npos) << packet;
    }
  }
}

// The packet a save writes says what the information says where the source's packet says
// nothing: a packet made anew, or one whose elements are empty, takes every mirrored entry; a
// value a producer's packet holds stays.
TEST(DocumentMetadataTest, WhatThePacketDoesNotSayIsTakenFromTheInformation) {
  REQUIRE_TOOL("exiftool");
  testenv::ScratchDir dir;
  // This packet states a title and a producer but holds only a blank item for dc:creator. Every
  // case expects the author from /Info there, so a blank value counts as saying nothing.
  const std::string own =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:P='http://ns.adobe.com/pdf/1.3/' P:Producer='Own producer'/>"
      "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title><rdf:Alt>"
      "<rdf:li xml:lang='x-default'>Own title</rdf:li></rdf:Alt></dc:title><dc:creator><rdf:Bag>"
      "<rdf:li> </rdf:li></rdf:Bag></dc:creator></rdf:Description></rdf:RDF></x:xmpmeta>";
  const struct {
    const char* what;
    std::string packet;  // empty: none
    std::string title, producer;
  } cases[] = {
      {"no packet", "", "Info title", "Info producer"},
      {"a new packet's empty elements", TOrlithPDFLibraryXMP().SaveToString(), "Info title", "Info producer"},
      {"a producer's packet", own, "Own title", "Own producer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<doctest::Entry> entries{
        Plain(1, Obj(1, std::string("<< /Type /Catalog /Pages 2 0 R") +
                            (c.packet.empty() ? "" : " /Metadata 4 0 R") + " >>")),
        Plain(2, Obj(2, "<< /Type /Pages /Kids [ ] /Count 0 >>")),
        Plain(3,
              Obj(3,
                  "<< /Title (Info title) /Author (Info author) /Subject (Info subject) /Keywords (a, b) "
                  "/Creator (Info creator) /Producer (Info producer) /CreationDate (D:20240131093000+01'00') "
                  "/ModDate (D:20240201120000Z) >>"))};
    if (!c.packet.empty())
      entries.push_back(
          Plain(4, Obj(4, "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(c.packet.size()) +
                              " >>\nstream\n" + c.packet + "\nendstream")));
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(doctest::ClassicPdf(entries, "/Root 1 0 R /Info 3 0 R"), u""),
              TVRXLoadResult::lrOkay);
    // An entry set afterwards is mirrored over what was taken.
    doc.SetInfo("Keywords", u"c, d");
    const fs::path saved = dir / "saved.pdf";
    ASSERT_TRUE(doc.SaveToFile(saved.u16string()));
    const std::string tags = ToolOutput({"exiftool", "-a", "-s", "-s", "-G1", "-XMP:all", saved.string()});
    EXPECT_EQ(LineValue(tags, "[XMP-dc] Title"), c.title) << tags;
    EXPECT_EQ(LineValue(tags, "[XMP-pdf] Producer"), c.producer) << tags;
    EXPECT_EQ(LineValue(tags, "[XMP-dc] Creator"), "Info author") << tags;
    EXPECT_EQ(LineValue(tags, "[XMP-dc] Description"), "Info subject") << tags;
    EXPECT_EQ(LineValue(tags, "[XMP-pdf] Keywords"), "c, d") << tags;
    EXPECT_EQ(LineValue(tags, "[XMP-xmp] CreatorTool"), "Info creator") << tags;
    EXPECT_EQ(LineValue(tags, "[XMP-xmp] CreateDate"), "2024:01:31 09:30:00+01:00") << tags;
    EXPECT_EQ(LineValue(tags, "[XMP-xmp] ModifyDate"), "2024:02:01 12:00:00Z") << tags;
    // The title taken from /Info must not be added next to one already there.
    EXPECT_EQ(Occurrences(tags, "[XMP-dc] Title"), 1u) << tags;
  }
}

// Shorter dates keep only the parts they have, and an hour without minutes is dropped. A Z
// followed by an offset becomes Z, the one value already in XMP form passes through, and "D:20",
// shorter than a year, is returned as given.
TEST(DocumentMetadataTest, PDFDatesBecomeXMPDates) {
  const std::pair<std::string, std::string> cases[] = {
      {"D:20240131093000+01'00'", "2024-01-31T09:30:00+01:00"},
      {"D:20240131093000-05'00'", "2024-01-31T09:30:00-05:00"},
      {"D:20240131093000Z", "2024-01-31T09:30:00Z"},
      {"D:20240131093000Z00'00'", "2024-01-31T09:30:00Z"},
      {"D:2024", "2024"},
      {"D:202401", "2024-01"},
      {"D:2024013109", "2024-01-31"},
      {"D:202401310930", "2024-01-31T09:30"},
      {"D:20240131093000", "2024-01-31T09:30:00"},
      {"2024-01-31", "2024-01-31"},
      {"D:20", "D:20"},
  };
  for (const auto& [pdf, xmp] : cases) EXPECT_EQ(PDFDateToXMPDate(pdf), xmp) << pdf;
}

TEST(DocumentMetadataTest, HostilePacketsStayBounded) {
  // 100,000 nested elements: read, edited and written without recursion or indentation growing
  // with the square of the depth.
  std::string deep =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description>";
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  deep += "</rdf:Description></rdf:RDF></x:xmpmeta>";
  TOrlithPDFLibraryXMP editor;
  editor.LoadFromString(deep);
  editor.SetTitle(u"Deep");
  const std::string saved = editor.SaveToString();
  // Bounding the output by twice the input rules out indentation that grows with the depth.
  EXPECT_LT(saved.size(), deep.size() * 2);
  EXPECT_NE(saved.find("Deep"), std::string::npos);
  // Entity declarations are not expanded.
  const std::string entities =
      "<!DOCTYPE x [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
      "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'>]>"
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description><t>&c;&c;&c;</t></rdf:Description></rdf:RDF></x:xmpmeta>";
  editor.LoadFromString(entities);
  // Expanded, &c; is 1,000 characters (10 × 10 × 10), so the three references would give 3,000.
  // The saved packet must be smaller than that and hold no run of ten a's, not even the
  // declaration's.
  EXPECT_LT(editor.SaveToString().size(), 3000u);
  EXPECT_EQ(editor.SaveToString().find("aaaaaaaaaa"), std::string::npos);
  // Not XML at all, or no x:xmpmeta: a new packet.
  for (const std::string& text : {std::string("not xml <"), std::string("<rdf:RDF/>")}) {
    editor.LoadFromString(text);
    // A new packet is recognised by its dc:format element.
    EXPECT_NE(editor.SaveToString().find("<dc:format>application/pdf</dc:format>"), std::string::npos)
        << text;
  }
}

// Each packet but the last holds a name or namespace binding that a namespace-aware reader
// rejects. Such a packet must be replaced by a new one, so the saved result passes xmllint
// silently and its "Own" element disappears. Only the last packet, whose names are valid, keeps
// its element.
TEST(DocumentMetadataTest, PacketsWithNamesOtherReadersRefuseAreReplaced) {
  REQUIRE_TOOL("xmllint");
  testenv::ScratchDir dir;
  const std::string open =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>";
  const std::string close = "</rdf:RDF></x:xmpmeta>";
  const struct {
    std::string description;
    bool kept;  // the packet's own element survives the edit
  } cases[] = {
      // A prefix that is no name, bound to the namespace the title is written in.
      {"<rdf:Description xmlns::='http://purl.org/dc/elements/1.1/'><e:Own "
       "xmlns:e='urn:e'/></rdf:Description>",
       false},
      {"<rdf:Description><e:a:b xmlns:e='urn:e'/></rdf:Description>", false},
      {"<rdf:Description xmlns:e='urn:e'><e:Own e:a='1' e:a='2'/></rdf:Description>", false},
      {"<rdf:Description xmlns:e='urn:e'><e:\xC3\x97Own/></rdf:Description>",
       false},  // U+00D7 starts no name
      {"<rdf:Description xmlns:xmlns='urn:e'><e:Own xmlns:e='urn:e'/></rdf:Description>", false},
      {"<rdf:Description xmlns:e=''><e:Own/></rdf:Description>", false},
      {"<rdf:Description xmlns:e='urn:e'><e:\xC3\xAFOwn e:a='1'/></rdf:Description>", true},
  };
  for (const auto& c : cases) {
    TOrlithPDFLibraryXMP editor;
    editor.LoadFromString(open + c.description + close);
    editor.SetTitle(u"Title");
    editor.SetAuthor(u"Author");
    const std::string saved = editor.SaveToString();
    testenv::WriteFile(dir / "packet.xml", saved);
    const auto lint = testenv::RunCommand({"xmllint", "--noout", "--nonet", (dir / "packet.xml").string()});
    EXPECT_EQ(lint.exitCode, 0) << c.description << "\n" << saved;
    EXPECT_EQ(lint.output, "") << c.description << "\n" << saved;  // namespace errors do not fail xmllint
    EXPECT_EQ(saved.find("Own") != std::string::npos, c.kept) << c.description << "\n" << saved;
    // Reading the saved packet again must still give the author set above.
    TOrlithPDFLibraryXMP again;
    again.LoadFromString(saved);
    EXPECT_EQ(again.Property(TOrlithPDFLibraryXMP::TProperty::Author), u"Author") << c.description;
  }
}

// A blank document refuses mode 1 and accepts mode 2, which the saved packet records as part 1,
// conformance B. A document loaded from a file refuses the mode and reports 0.
TEST(DocumentMetadataTest, PDFAModeOnlyForNewDocuments) {
  TPDFDocument blank;
  ASSERT_TRUE(blank.CreateBlank());
  EXPECT_FALSE(blank.SetPDFAMode(1));
  EXPECT_TRUE(blank.SetPDFAMode(2));
  EXPECT_EQ(blank.PDFAMode(), 2);
  TPDFDocument reloaded;
  ASSERT_EQ(reloaded.LoadFromString(blank.SaveToString(), u""), TVRXLoadResult::lrOkay);
  const std::string packet = reloaded.GetMetadata();
  EXPECT_NE(packet.find("<pdfaid:part>1</pdfaid:part>"), std::string::npos) << packet;
  EXPECT_NE(packet.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos) << packet;
  EXPECT_FALSE(reloaded.SetPDFAMode(2));
  EXPECT_EQ(reloaded.PDFAMode(), 0);
}

}  // namespace
}  // namespace zenta
