#pragma once
// What a load and save of an output stamps on it, read back by qpdf: its information with the
// date of the change, its XMP packet and its protection. An output written once, straight into
// place, is compared with the same output written and then loaded and saved again.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <chrono>
#include <ctime>
#include <regex>
#include <string>

#include "tests/support/PdfOracles.h"

namespace folivane::savedoutputs {

using pdforacle::RunExpecting;

// The encryption lines qpdf shows for File, without those that name keys of this one file.
inline std::string EncryptionOf(const std::string& File, const std::string& Password) {
  const std::string shown =
      RunExpecting({"qpdf", "--show-encryption", "--password=" + Password, File}, {0}).out;
  std::string kept;
  size_t at = 0;
  while (at < shown.size()) {
    const size_t end = std::min(shown.find('\n', at), shown.size());
    const std::string line = shown.substr(at, end - at);
    if (line.rfind("User password", 0) != 0 && line.rfind("Supplied password", 0) != 0) kept += line + "\n";
    at = end + 1;
  }
  return kept;
}

// File's /Info dictionary as qpdf shows it (strings decrypted), with /ModDate cut out and
// its value in ModDate; "none" without one.
inline std::string InfoOf(const std::string& File, const std::string& Password, std::string& ModDate) {
  const std::string trailer =
      RunExpecting({"qpdf", "--password=" + Password, "--show-object=trailer", File}, {0}).out;
  std::smatch found;
  if (!std::regex_search(trailer, found, std::regex("/Info ([0-9]+) 0 R"))) return "none";
  std::string info =
      RunExpecting({"qpdf", "--password=" + Password, "--show-object=" + found[1].str(), File}, {0}).out;
  const std::regex date(R"(/ModDate \((D:[0-9]{14}[^)]*)\))");
  if (std::regex_search(info, found, date)) ModDate = found[1].str();
  return std::regex_replace(info, date, "");
}

// The object of File that Holder's entry Key names, as qpdf reads it with Password; 0 when none.
inline std::string NamedObject(const std::string& File, const std::string& Password,
                               const std::string& Holder, const std::string& Key) {
  const std::string shown =
      RunExpecting({"qpdf", "--password=" + Password, "--show-object=" + Holder, File}, {0}).out;
  std::smatch found;
  return std::regex_search(shown, found, std::regex("/" + Key + " ([0-9]+) 0 R")) ? found[1].str() : "0";
}

// The XMP packet of File (the catalog's metadata stream) as qpdf decodes it. (Poppler decrypts a
// packet that /EncryptMetadata false leaves plain.)
inline std::string PacketOf(const std::string& File, const std::string& Password) {
  const std::string metadata =
      NamedObject(File, Password, NamedObject(File, Password, "trailer", "Root"), "Metadata");
  return RunExpecting(
             {"qpdf", "--password=" + Password, "--show-object=" + metadata, "--filtered-stream-data", File},
             {0})
      .out;
}

inline std::string WithoutXMPDates(const std::string& Packet) {
  return std::regex_replace(Packet, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d)?)"),
                            "DATE");
}

// The text of the packet's xmp:ModifyDate, whatever prefix the packet binds to its namespace.
inline std::string XMPModifyDate(const std::string& Packet) {
  pugi::xml_document xml;
  EXPECT_TRUE(xml.load_string(Packet.c_str(), pugi::parse_default | pugi::parse_pi)) << Packet;
  std::string date;
  bool found = false;
  for (const pugi::xpath_node& node : xml.select_nodes("//*[local-name()='ModifyDate']")) {
    const std::string name = node.node().name();
    const std::string prefix = name.substr(0, name.find(':'));
    for (pugi::xml_node up = node.node(); up && !found; up = up.parent())
      if (std::string(up.attribute(("xmlns:" + prefix).c_str()).value()) == "http://ns.adobe.com/xap/1.0/") {
        date = node.node().text().get();
        found = true;
      }
  }
  return date;
}

// Now as the information writes it, to the second.
inline std::string PDFDateNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%S", &utc);
  return text;
}

// Once, written in one go, holds what Saved, the same output loaded and saved again, holds: the
// same information with /ModDate made no earlier than NotBefore (PDFDateNow), the same XMP packet
// with its xmp:ModifyDate that date, and the same protection.
inline void ExpectWrittenAsSaved(const std::string& Once, const std::string& Saved,
                                 const std::string& Password, const std::string& NotBefore) {
  std::string onceDate, savedDate;
  EXPECT_EQ(InfoOf(Once, Password, onceDate), InfoOf(Saved, Password, savedDate));
  ASSERT_FALSE(onceDate.empty());
  EXPECT_GE(onceDate.substr(0, 16), NotBefore);
  const std::string packet = PacketOf(Once, Password);
  EXPECT_EQ(WithoutXMPDates(packet), WithoutXMPDates(PacketOf(Saved, Password)));
  EXPECT_EQ(XMPModifyDate(packet),
            std::regex_replace(onceDate, std::regex(R"(D:(\d{4})(\d\d)(\d\d)(\d\d)(\d\d)(\d\d)Z)"),
                               "$1-$2-$3T$4:$5:$6Z"));
  EXPECT_EQ(EncryptionOf(Once, "own"), EncryptionOf(Saved, "own"));
}

}  // namespace folivane::savedoutputs
