// The real-world packets of the corpus through a change of the information as the finishing makes
// it (a title set, the author, subject and keywords emptied, the date of the change): exiftool reads
// in the saved packet what qpdf reads in /Info for every key changed, the packet stays well-formed,
// and what it says of anything else is what the source's said.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/WideText.h"
#include "engine/document/TPDFDocument.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

// The keys the change sets.
const std::set<std::string> kChanged = {"Title", "Author", "Subject", "Keywords", "ModDate"};

// exiftool's tags of the catalog's packet alone (a file may hold others, of pages or pictures).
std::vector<std::pair<std::string, std::string>> PacketTags(const std::string& Packet,
                                                            const fs::path& Scratch) {
  testenv::WriteFile(Scratch, Packet);
  return pdforacle::ExifToolTags(Scratch, {"-XMP:all"});
}

TEST(PacketCorpusTest, ChangedInformationIsWhatEveryPacketSays) {
  REQUIRE_CORPUS();
  REQUIRE_TOOL("exiftool");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("xmllint");
  testenv::ScratchDir dir;
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(testenv::CorpusDir() / "qpdf-qtest"))
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  int swept = 0;
  for (const fs::path& file : files) {
    TPDFDocument doc;
    std::string sourcePacket;
    try {
      // Protected files stay out: each needs its own password.
      if (doc.LoadFromFile(file.u16string(), u"") != TVRXLoadResult::lrOkay || doc.IsEncrypted()) continue;
      sourcePacket = doc.GetMetadata();
    } catch (const std::exception&) {
      continue;  // what the loader refuses is the other sweeps' matter
    }
    if (sourcePacket.empty()) continue;
    SCOPED_TRACE(file.filename().string());
    const auto sourceTags = PacketTags(sourcePacket, dir / "source.xmp");
    if (sourceTags.empty()) continue;  // a packet exiftool does not read
    doc.SetInfo("Title", u"T");
    for (const char* key : {"Author", "Subject", "Keywords"}) doc.SetInfo(key, u"");
    doc.SetInfo("ModDate", u"D:20240201120000Z");
    const fs::path saved = dir / "saved.pdf";
    ASSERT_TRUE(doc.SaveToFile(saved.u16string()));
    ++swept;

    TPDFDocument reloaded;
    ASSERT_EQ(reloaded.LoadFromFile(saved.u16string(), u""), TVRXLoadResult::lrOkay);
    const std::string packet = reloaded.GetMetadata();
    const auto tags = PacketTags(packet, dir / "saved.xmp");
    const auto lint = testenv::RunCommand({"xmllint", "--noout", "--nonet", (dir / "saved.xmp").string()});
    EXPECT_TRUE(lint.exitCode == 0 && lint.output.empty()) << lint.output;

    auto info = pdforacle::InformationEntries(saved);
    info["ModDate"] =
        pdforacle::ExifToolTags(saved, {"-PDF:ModifyDate"}).at(0).second;  // as exiftool gives dates
    for (const auto& mirror : pdforacle::PacketMirrors()) {
      if (!kChanged.contains(mirror.key)) continue;
      size_t stated = 0;
      for (const auto& [name, value] : tags)
        for (const std::string& tag : mirror.tags)
          if (pdforacle::StatesMirror(name, tag)) {
            EXPECT_EQ(value, info.at(mirror.key)) << name << "\n" << packet;
            stated += tag == mirror.tags.front() ? 1 : 0;
          }
      EXPECT_EQ(stated, 1u) << mirror.tags.front() << "\n" << packet;
    }
    std::vector<std::pair<std::string, std::string>> kept, keptNow;
    for (const auto& tag : sourceTags)
      if (!pdforacle::MirrorsInformation(tag.first)) kept.push_back(tag);
    for (const auto& tag : tags)
      if (!pdforacle::MirrorsInformation(tag.first)) keptNow.push_back(tag);
    std::sort(kept.begin(), kept.end());
    std::sort(keptNow.begin(), keptNow.end());
    EXPECT_EQ(keptNow, kept) << packet;
  }
  // 17 files of the corpus hold a packet exiftool reads.
  EXPECT_GT(swept, 10);
}

}  // namespace
}  // namespace zenta
