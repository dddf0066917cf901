// Files of real producers, made at test time, loaded and saved anew: qpdf checks the saved file
// without a warning and finds a classic table only; poppler sees the same pages and renders each
// as it renders the source. Damaged copies save into clean files with the source's pages.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfJson.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using pdffixture::Variant;

// The keys ("obj:N G R") of the objects the trailer of Objects (qpdf's JSON) reaches. A stream's
// own /Length is not followed: a save writes lengths in place.
std::set<std::string> ReachedKeys(const qpdfjson::Json& Objects) {
  std::set<std::string> reached;
  std::vector<const qpdfjson::Json*> pending;
  if (const qpdfjson::Json* trailer = Objects.Find("trailer")) pending.push_back(trailer);
  while (!pending.empty()) {
    const qpdfjson::Json* value = pending.back();
    pending.pop_back();
    if (value->type == qpdfjson::Json::jString && value->text.ends_with(" R")) {
      const std::string key = "obj:" + value->text;
      if (const qpdfjson::Json* object = Objects.Find(key); object != nullptr && reached.insert(key).second)
        pending.push_back(object);
      continue;
    }
    for (const qpdfjson::Json& item : value->items) pending.push_back(&item);
    const qpdfjson::Json* stream = value->Find("stream");
    const qpdfjson::Json* streamDict = stream != nullptr ? stream->Find("dict") : nullptr;
    if (streamDict != nullptr) {
      for (const auto& [name, member] : streamDict->members)
        if (name != "/Length") pending.push_back(&member);
      continue;
    }
    for (const auto& [name, member] : value->members) pending.push_back(&member);
  }
  return reached;
}

// Every object of Input the trailer reaches is in Saved with the same value (stream data compared
// decoded, /Length aside), but for the object and cross-reference streams, which are left out, and
// the linearization dictionary, which is emptied; no other object of Input is written. Saved
// numbers its objects afresh: objects are paired by where they stand (qpdfjson::PairObjects).
void ExpectSameObjects(const fs::path& input, const fs::path& saved, const std::string& what) {
  const qpdfjson::Json before = qpdfjson::QpdfObjects(input, "inline");
  const qpdfjson::Json after = qpdfjson::QpdfObjects(saved, "inline");
  const std::set<std::string> reached = ReachedKeys(before);
  const qpdfjson::ObjectPairs pairs = qpdfjson::PairObjects(before, after);
  EXPECT_EQ(pairs.Conflicts, 0) << what;
  std::set<std::string> written;
  size_t compared = 0;
  for (const auto& [key, object] : before.members) {
    if (key.rfind("obj:", 0) != 0 || !reached.contains(key)) continue;
    const qpdfjson::Json* stream = object.Find("stream");
    const qpdfjson::Json* dict = stream != nullptr ? stream->Find("dict") : object.Find("value");
    const qpdfjson::Json* type = dict != nullptr ? dict->Find("/Type") : nullptr;
    if (type != nullptr && (type->text == "/ObjStm" || type->text == "/XRef")) continue;
    if (dict != nullptr && dict->Find("/Linearized") != nullptr) continue;
    const auto pair = pairs.Pairs.find(key);
    ASSERT_NE(pair, pairs.Pairs.end()) << what << " " << key;
    const qpdfjson::Json* other = after.Find(pair->second);
    ASSERT_NE(other, nullptr) << what << " " << key << " as " << pair->second;
    written.insert(pair->second);
    EXPECT_TRUE(qpdfjson::SameUpToNumbers(object, *other, pairs))
        << what << " " << key << " as " << pair->second;
    ++compared;
  }
  EXPECT_GT(compared, 3u) << what;
  // Nothing else: every object of Saved is the counterpart of one reached in Input.
  for (const auto& [key, object] : after.members)
    if (key.rfind("obj:", 0) == 0) {
      EXPECT_TRUE(written.contains(key)) << what << " " << key << " is reached by nothing";
    }
}

void ExpectResavesLike(const fs::path& input, const fs::path& reference, const fs::path& saved,
                       const std::string& what) {
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromFile(input.u16string(), u""), TVRXLoadResult::lrOkay) << what;
  ASSERT_TRUE(doc.SaveToFile(saved.u16string())) << what;
  const auto check = pdforacle::QpdfCheck(saved);
  EXPECT_TRUE(check.ok) << what << ": " << check.output;
  const auto xref = testenv::RunCommand({"qpdf", "--show-xref", saved.string()});
  EXPECT_EQ(xref.output.find(": compressed"), std::string::npos) << what;
  const std::string bytes = testenv::ReadFile(saved);
  EXPECT_EQ(bytes.find("/ObjStm"), std::string::npos) << what;
  EXPECT_EQ(bytes.find("/XRefStm"), std::string::npos) << what;
  if (reference == input) ExpectSameObjects(input, saved, what);
  const int pages = pdforacle::PageCount(reference);
  ASSERT_EQ(pdforacle::PageCount(saved), pages) << what;
  const auto expected = pdforacle::RenderPages(reference, 1, pages);
  const auto actual = pdforacle::RenderPages(saved, 1, pages);
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(pdforacle::SameRaster(expected[i], actual[i])) << what << " page " << i + 1;
}

TEST(DocumentResaveTest, FilesOfRealProducersSaveCleanWithTheSamePages) {
  REQUIRE_FIXTURE_TOOLS();
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("pdfinfo");
  testenv::ScratchDir dir;
  const fs::path source = dir / "source.pdf";
  pdffixture::WritePdf(
      {.name = "Resave", .pages = 4, .mixedSizes = true, .outlines = 2, .linksPerPage = 1, .compress = true},
      source);
  for (Variant variant : {Variant::ObjectStreams, Variant::Linearized, Variant::Qdf, Variant::NoObjectStreams,
                          Variant::Hybrid, Variant::Ghostscript, Variant::Cairo, Variant::MutoolClean,
                          Variant::DamagedNoXref, Variant::DamagedShifted}) {
    const std::string name = pdffixture::VariantName(variant);
    const fs::path input = dir / (name + ".pdf");
    pdffixture::MakeVariant(source, variant, input);
    // A damaged copy must come out with the pages of the file it was damaged from.
    const bool damaged = variant == Variant::DamagedNoXref || variant == Variant::DamagedShifted;
    ExpectResavesLike(input, damaged ? source : input, dir / (name + "-saved.pdf"), name);
    if (variant == Variant::Linearized) {
      const auto info = testenv::RunCommand({"pdfinfo", (dir / (name + "-saved.pdf")).string()});
      const size_t line = info.output.find("Optimized:");
      ASSERT_NE(line, std::string::npos) << info.output;
      EXPECT_EQ(info.output.substr(line, info.output.find('\n', line) - line).find("yes"), std::string::npos)
          << info.output;
    }
  }
  // Pages drawn by Ghostscript and by MuPDF from sources of our own.
  pdffixture::GhostscriptPages("GS", 3, dir / "gs.pdf");
  ExpectResavesLike(dir / "gs.pdf", dir / "gs.pdf", dir / "gs-saved.pdf", "ghostscript pages");
  pdffixture::MutoolPages("MU", 3, dir / "mu.pdf");
  ExpectResavesLike(dir / "mu.pdf", dir / "mu.pdf", dir / "mu-saved.pdf", "mutool pages");
  // Junk before the header, and startxref a few bytes short of the table.
  const std::string bytes = testenv::ReadFile(source);
  testenv::WriteFile(dir / "junk.pdf", std::string(700, 'j') + "\n" + bytes);
  ExpectResavesLike(dir / "junk.pdf", source, dir / "junk-saved.pdf", "junk before the header");
  const size_t at = bytes.rfind("startxref\n") + 10;
  testenv::WriteFile(dir / "short.pdf",
                     bytes.substr(0, at) + std::to_string(std::stoul(bytes.substr(at)) - 7) + "\n%%EOF\n");
  ExpectResavesLike(dir / "short.pdf", source, dir / "short-saved.pdf", "startxref short");
}

}  // namespace
}  // namespace zenta
