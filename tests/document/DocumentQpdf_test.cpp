// Loaded documents checked against qpdf: variants of a small hand-written file made by qpdf
// (object streams, classic tables, linearized, QDF), an incremental update, and damaged copies.
// The engine must see the same objects, by number and by value, with streams compared by their
// decoded data.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/QpdfJson.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

using qpdfjson::Json;

// A qpdf key such as "obj:12 0 R" becomes "12 0 R" after the four-character prefix, and stoi stops
// at the space, giving 12.
int NumberOfKey(const std::string& key) { return std::stoi(key.substr(4)); }  // "obj:N G R"

// Collects the object number of every indirect object the engine holds.
std::set<int> EngineNumbers(const TPDFDocument& doc) {
  std::set<int> numbers;
  for (int i = 0; i < doc.GetObjCount(); ++i) numbers.insert(doc.IndObj(i)->ObjNum());
  return numbers;
}

struct QpdfView {
  Json objects;  // dictionaries as stored
  Json decoded;  // stream data decoded, base64
};

QpdfView ReadWithQpdf(const std::filesystem::path& file) {
  // qpdf is run twice: once with stream data left out, and once with the data inlined.
  return {qpdfjson::QpdfObjects(file, "none"), qpdfjson::QpdfObjects(file, "inline")};
}

// The engine gives every stream a direct /Length of the bytes it cut out; qpdf keeps an
// indirect one as it was. Either way it must be the same number.
void ExpectSameStreamDictionary(const TPDFStream& stream, const Json& dict, const Json& objects,
                                const std::string& where) {
  const TPDFDictionary& engine = *stream.Dictionary();
  // The key counts must match, so the engine's dictionary has no keys beyond qpdf's.
  EXPECT_EQ(static_cast<size_t>(engine.Count()), dict.members.size()) << where;
  for (const auto& [key, value] : dict.members) {
    if (key != "/Length") {
      qpdfjson::ExpectSame(engine.FindValueByKeyName(key.substr(1), false), value, where + key);
      continue;
    }
    const Json* length = &value;
    int number = 0;
    int generation = 0;
    // An indirect /Length is looked up among qpdf's objects, and that object's value is compared
    // instead.
    if (qpdfjson::ReadReference(value.text, number, generation))
      length = objects.Find("obj:" + std::to_string(number) + " " + std::to_string(generation) + " R")
                   ->Find("value");
    EXPECT_EQ(engine.IntValue("Length", -1), std::stoi(length->text)) << where;
    // The bytes the engine holds for the stream must number exactly /Length.
    EXPECT_EQ(stream.Stream().size(), std::stoul(length->text)) << where;
  }
}

// Every object qpdf lists is the engine's object of the same number, and no other number is in
// use; Skip names objects left out of the comparison.
void ExpectSameObjects(TPDFDocument& doc, const QpdfView& qpdf, const std::string& what,
                       const std::set<int>& skip = {}) {
  ASSERT_EQ(qpdf.objects.type, Json::jObject) << what;
  std::set<int> expected;
  for (const auto& [key, value] : qpdf.objects.members)
    if (key.rfind("obj:", 0) == 0 && !skip.count(NumberOfKey(key))) expected.insert(NumberOfKey(key));
  std::set<int> actual = EngineNumbers(doc);
  // Skipped numbers are taken out of both sets, so an object that is absent or extra among them
  // does not fail the comparison.
  for (int number : skip) actual.erase(number);
  EXPECT_EQ(actual, expected) << what;

  for (const auto& [key, value] : qpdf.objects.members) {
    if (key.rfind("obj:", 0) != 0 || skip.count(NumberOfKey(key))) continue;
    const std::string where = what + " " + key;
    TPDFIndObj* indirect = doc.FindObj(NumberOfKey(key));
    ASSERT_NE(indirect, nullptr) << where;
    TPDFObject* object = indirect->Obj();
    // Streams are compared by their dictionary and their decoded data, and all other objects are
    // compared by value.
    if (const Json* stream = value.Find("stream")) {
      const auto* engineStream = PDFCast<TPDFStream>(object);
      ASSERT_NE(engineStream, nullptr) << where;
      ExpectSameStreamDictionary(*engineStream, *stream->Find("dict"), qpdf.objects, where);
      const Json* decoded = qpdf.decoded.Find(key);
      ASSERT_NE(decoded, nullptr) << where;
      const Json* data = decoded->Find("stream")->Find("data");
      ASSERT_NE(data, nullptr) << where;
      EXPECT_EQ(engineStream->GetDecodedStream(), qpdfjson::Base64Decode(data->text)) << where;
    } else {
      qpdfjson::ExpectSame(object, *value.Find("value"), where);
    }
  }
}

// The number of the object qpdf shows with the given key in its dictionary, or 0.
int ObjectWithKey(const QpdfView& qpdf, const std::string& key) {
  for (const auto& [name, value] : qpdf.objects.members) {
    const Json* dict = value.Find("value");
    // A stream's keys are in its "dict" member, not in "value". The first object found with the
    // key is returned.
    if (const Json* stream = value.Find("stream")) dict = stream->Find("dict");
    if (dict != nullptr && dict->Find(key) != nullptr) return NumberOfKey(name);
  }
  return 0;
}

// Only the last occurrence of the text is replaced. When the text is absent, it comes back
// unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.rfind(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Reads the offset after the last "startxref", 9 characters long. stoll skips the whitespace
// before the number.
int64_t StartXRef(const std::string& file) { return std::stoll(file.substr(file.rfind("startxref") + 9)); }

class DocumentQpdfTest : public ::testing::Test {
 protected:
  // Without qpdf the directory is never made. Every test then skips at REQUIRE_TOOL before it uses
  // scratch_.
  static void SetUpTestSuite() {
    if (!testenv::HaveTool("qpdf")) return;
    scratch_ = std::make_unique<testenv::ScratchDir>();
    const auto source = testenv::FixtureDir() / "document" / "sample.pdf";
    // The four variants are made once and shared by every test of the suite.
    for (const auto& [name, options] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"objstm.pdf", {"--object-streams=generate"}},
             {"plain.pdf", {"--object-streams=disable"}},
             {"linearized.pdf", {"--linearize"}},
             {"qdf.pdf", {"--qdf"}}}) {
      std::vector<std::string> argv = {"qpdf"};
      argv.insert(argv.end(), options.begin(), options.end());
      argv.push_back(source.string());
      argv.push_back((*scratch_ / name).string());
      // The source has no cross-reference table, so qpdf warns (exit 3) while it rebuilds one.
      const auto made = testenv::RunCommand(argv);
      ASSERT_TRUE(made.exitCode == 0 || made.exitCode == 3) << made.output;
    }
  }
  static void TearDownTestSuite() { scratch_.reset(); }

  static std::filesystem::path Made(const std::string& name) { return *scratch_ / name; }
  static std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    testenv::WriteFile(*scratch_ / name, bytes);
    return *scratch_ / name;
  }

  static void Load(TPDFDocument& doc, const std::filesystem::path& file) {
    ASSERT_EQ(doc.LoadFromFile(file.u16string(), u""), TVRXLoadResult::lrOkay) << file;
  }

  static std::unique_ptr<testenv::ScratchDir> scratch_;
};

std::unique_ptr<testenv::ScratchDir> DocumentQpdfTest::scratch_;

TEST_F(DocumentQpdfTest, VariantsMadeByQpdfLoadWithQpdfsObjects) {
  REQUIRE_TOOL("qpdf");
  for (const std::string name : {"objstm.pdf", "plain.pdf", "linearized.pdf", "qdf.pdf"}) {
    const auto file = Made(name);
    const auto check = testenv::RunCommand({"qpdf", "--check", file.string()});
    ASSERT_EQ(check.exitCode, 0) << check.output;
    const QpdfView qpdf = ReadWithQpdf(file);
    TPDFDocument doc;
    Load(doc, file);
    EXPECT_FALSE(doc.Repaired()) << name;

    // A linearized file's linearization dictionary is read as it stands, like every other object
    // (no save writes it: nothing reaches it).
    EXPECT_EQ(doc.Linearized(), name == "linearized.pdf");
    // Only the linearized variant has an object whose dictionary holds /Linearized.
    EXPECT_EQ(ObjectWithKey(qpdf, "/Linearized") != 0, name == "linearized.pdf");
    ExpectSameObjects(doc, qpdf, name);
    // The trailer, without the keys that only describe a cross-reference section.
    for (const auto& [key, value] : qpdf.objects.Find("trailer")->Find("value")->members) {
      // These keys belong to a cross-reference stream's dictionary or to a chained section. The
      // engine's trailer must not carry any of them.
      if (key == "/Prev" || key == "/Type" || key == "/W" || key == "/Index" || key == "/Length" ||
          key == "/Filter") {
        EXPECT_EQ(doc.Trailer()->FindValueByKeyName(key.substr(1), false), nullptr) << name << key;
        continue;
      }
      qpdfjson::ExpectSame(doc.Trailer()->FindValueByKeyName(key.substr(1), false), value,
                           name + " trailer" + key);
    }
  }
}

TEST_F(DocumentQpdfTest, IncrementalUpdateLoadsTheNewestObjects) {
  REQUIRE_TOOL("qpdf");
  std::string file = testenv::ReadFile(Made("plain.pdf"));
  const QpdfView before = ReadWithQpdf(Made("plain.pdf"));
  const Json& trailer = *before.objects.Find("trailer")->Find("value");
  int info = 0;
  int root = 0;
  int generation = 0;
  ASSERT_TRUE(qpdfjson::ReadReference(trailer.Find("/Info")->text, info, generation));
  ASSERT_TRUE(qpdfjson::ReadReference(trailer.Find("/Root")->text, root, generation));
  // The old /Size is the first unused number, so the new stream takes it.
  const int added = std::stoi(trailer.Find("/Size")->text);

  // The update replaces the information dictionary and the catalog, which names a new object.
  const Json* oldCatalog = before.objects.Find("obj:" + std::to_string(root) + " 0 R")->Find("value");
  const int64_t previous = StartXRef(file);
  const int64_t infoAt = static_cast<int64_t>(file.size());
  file += std::to_string(info) + " 0 obj\n<< /Title (Updated) /Producer (by hand) >>\nendobj\n";
  const int64_t rootAt = static_cast<int64_t>(file.size());
  // The replaced catalog keeps the old /Pages reference and adds /Extra, pointing to the new
  // stream.
  file += std::to_string(root) + " 0 obj\n<< /Type /Catalog /Pages " + oldCatalog->Find("/Pages")->text +
          " /Extra " + std::to_string(added) + " 0 R >>\nendobj\n";
  const int64_t addedAt = static_cast<int64_t>(file.size());
  file += std::to_string(added) + " 0 obj\n<< /Length 8 >>\nstream\nappended\nendstream\nendobj\n";
  // Each entry is 20 bytes: a 10-digit zero-padded offset, generation 00000, the "n" marker and a
  // space before the newline.
  const auto entry = [](int64_t offset) {
    std::string text = std::to_string(offset);
    return std::string(10 - text.size(), '0') + text + " 00000 n \n";
  };
  const int64_t xref = static_cast<int64_t>(file.size());
  std::string section = "xref\n0 1\n0000000000 65535 f \n";
  // Each changed object gets its own one-entry subsection after the free-list head "0 1".
  for (const auto& [number, offset] :
       std::vector<std::pair<int, int64_t>>{{info, infoAt}, {root, rootAt}, {added, addedAt}})
    section += std::to_string(number) + " 1\n" + entry(offset);
  // /Size grows by one for the new object. /Prev points to the old table, so objects that were not
  // replaced still resolve from it.
  file += section + "trailer\n<< /Size " + std::to_string(added + 1) + " /Root " + std::to_string(root) +
          " 0 R /Info " + std::to_string(info) + " 0 R /Prev " + std::to_string(previous) +
          " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  const auto updated = Write("updated.pdf", file);

  const auto check = testenv::RunCommand({"qpdf", "--check", updated.string()});
  ASSERT_EQ(check.exitCode, 0) << check.output;
  TPDFDocument doc;
  Load(doc, updated);
  EXPECT_FALSE(doc.Repaired());
  // Two cross-reference positions are read: the new section and the one /Prev points to.
  EXPECT_EQ(doc.XRefPosList.size(), 2u);
  ExpectSameObjects(doc, ReadWithQpdf(updated), "updated.pdf");
  EXPECT_EQ(PDFCast<TPDFStream>(doc.FindObj(added)->Obj())->Stream(), "appended");
}

TEST_F(DocumentQpdfTest, DamagedCopiesLoadTheIntactFilesObjects) {
  REQUIRE_TOOL("qpdf");
  const std::string plain = testenv::ReadFile(Made("plain.pdf"));
  const std::string objstm = testenv::ReadFile(Made("objstm.pdf"));
  const QpdfView plainView = ReadWithQpdf(Made("plain.pdf"));
  const QpdfView objstmView = ReadWithQpdf(Made("objstm.pdf"));
  // The cross-reference stream's own object goes with the cut.
  const int64_t xrefStreamAt = StartXRef(objstm);
  // The text at that offset begins with "N 0 obj", so stoi reads its number N.
  const int xrefStream = std::stoi(objstm.substr(static_cast<size_t>(xrefStreamAt)));

  const struct {
    std::string name;
    std::string bytes;
    const QpdfView& intact;
    std::set<int> gone;
    int repaired;  // -1: either way
  } cases[] = {
      {"truncated.pdf", plain.substr(0, plain.rfind("endobj") + 7), plainView, {}, 1},
      {"wrong-startxref.pdf",
       Replace(plain, "startxref\n" + std::to_string(StartXRef(plain)), "startxref\n420"),
       plainView,
       {},
       1},
      {"truncated-objstm.pdf",
       objstm.substr(0, static_cast<size_t>(xrefStreamAt)),
       objstmView,
       {xrefStream},
       1},
      {"junk-before-header.pdf", std::string(300, '#') + "\n" + objstm, objstmView, {}, -1},
      {"much-junk-before-header.pdf", std::string(3000, '#') + "\n" + objstm, objstmView, {}, 0},
  };
  for (const auto& c : cases) {
    TPDFDocument doc;
    Load(doc, Write(c.name, c.bytes));
    // A value of -1 leaves the Repaired flag unchecked.
    if (c.repaired >= 0) {
      EXPECT_EQ(doc.Repaired(), c.repaired == 1) << c.name;
    }
    ExpectSameObjects(doc, c.intact, c.name, c.gone);
    // Each object that went with the cut must be absent from the engine.
    for (int number : c.gone) EXPECT_EQ(doc.FindObj(number), nullptr) << c.name;
  }
}

}  // namespace
}  // namespace zenta
