// Real object text through the parser and back out, checked against qpdf: every object of a
// QDF file is parsed by the engine and compared by value with qpdf's JSON view of the same file;
// then a file written from the engine's own Output must read back in qpdf as the same objects.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/syntax/PDFNumberText.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/QpdfJson.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

using qpdfjson::ExpectSame;
using qpdfjson::Json;
using qpdfjson::QpdfObjects;

struct ParsedFile {
  std::map<int, TPDFObject*> objects;  // number -> object (streams as TPDFStream)
  TPDFObject* trailer = nullptr;
};

// Splits a QDF file (one "N G obj" line per object) into engine objects.
ParsedFile ParseQdf(TPDFStructure& arena, const std::string& text) {
  ParsedFile file;
  std::map<int, std::pair<TPDFObject*, size_t>> pendingStreams;  // number -> dictionary, data start
  for (size_t line = 0, next = 0; line < text.size(); line = next) {
    const size_t lineEnd = text.find('\n', line);
    if (lineEnd == std::string::npos) break;
    next = lineEnd + 1;
    const std::string header = text.substr(line, lineEnd - line);
    int number = 0;
    int consumed = 0;
    if (std::sscanf(header.c_str(), "%d 0 obj%n", &number, &consumed) != 1 ||
        static_cast<size_t>(consumed) != header.size())
      continue;
    const size_t start = next;
    size_t length = 0;
    TPDFObject* object = arena.DecodeWithLength(std::string_view(text).substr(start), length);
    size_t after = start + length;
    while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after]))) ++after;
    if (text.compare(after, 7, "stream\n") == 0)
      pendingStreams[number] = {object, after + 7};
    else
      file.objects[number] = object;
  }
  for (const auto& [number, pending] : pendingStreams) {
    auto* dictionary = PDFCast<TPDFDictionary>(pending.first);
    EXPECT_NE(dictionary, nullptr);
    if (dictionary == nullptr) continue;
    TPDFObject* lengthValue = dictionary->FindValueByKeyName("Length", false);
    if (auto* reference = PDFCast<TPDFIndRef>(lengthValue)) lengthValue = file.objects[reference->ObjNum];
    auto* length = PDFCast<TPDFNumeric>(lengthValue);
    EXPECT_NE(length, nullptr);
    if (length == nullptr) continue;
    file.objects[number] = arena.NewStreamWithDict(
        text.substr(pending.second, static_cast<size_t>(length->AsInteger())), dictionary);
  }
  const size_t trailer = text.rfind("trailer");
  if (trailer != std::string::npos) file.trailer = arena.Decode(std::string_view(text).substr(trailer + 7));
  return file;
}

TEST(PDFObjectsQpdfTest, ParsedObjectsMatchQpdfAndOutputReadsBackTheSame) {
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir scratch;
  const auto qdf = scratch / "zoo-qdf.pdf";
  const auto converted =
      testenv::RunCommand({"qpdf", "--qdf", "--object-streams=disable",
                           (testenv::FixtureDir() / "objects" / "object-zoo.pdf").string(), qdf.string()});
  // The fixture has no cross-reference table, so qpdf warns (exit 3) while rebuilding it.
  ASSERT_TRUE(converted.exitCode == 0 || converted.exitCode == 3) << converted.output;

  const std::string text = testenv::ReadFile(qdf);
  TPDFStructure arena;
  const ParsedFile file = ParseQdf(arena, text);
  const Json expected = QpdfObjects(qdf);
  ASSERT_EQ(expected.type, Json::jObject);
  ASSERT_EQ(file.objects.size() + 1, expected.members.size());  // every object and the trailer
  for (const auto& [key, value] : expected.members) {
    if (key == "trailer") {
      ExpectSame(file.trailer, *value.Find("value"), key);
      continue;
    }
    const int number = std::stoi(key.substr(4));
    ASSERT_TRUE(file.objects.count(number)) << key;
    TPDFObject* object = file.objects.at(number);
    if (const Json* stream = value.Find("stream")) {
      ASSERT_EQ(object->SpyType(), 'S') << key;
      ExpectSame(PDFCast<TPDFStream>(object)->Dictionary(), *stream->Find("dict"), key);
    } else {
      ExpectSame(object, *value.Find("value"), key);
    }
  }

  // Write the objects back with the engine's own text and a cross-reference table.
  std::string rewritten = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  std::vector<size_t> offsets;
  for (const auto& [number, object] : file.objects) {
    ASSERT_EQ(number, static_cast<int>(offsets.size()) + 1);
    offsets.push_back(rewritten.size());
    rewritten += std::to_string(number) + " 0 obj\n";
    object->OutputTo(rewritten);
    rewritten += "\nendobj\n";
  }
  const size_t xref = rewritten.size();
  rewritten += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets)
    rewritten += IntToStrPadA(static_cast<int64_t>(offset), 10) + " " + IntToStrPadA(0, 5) + " n \n";
  rewritten += "trailer\n" + file.trailer->Output() + "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  const auto output = scratch / "rewritten.pdf";
  testenv::WriteFile(output, rewritten);

  const auto check = testenv::RunCommand({"qpdf", "--check", output.string()});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  // Same values, and the same number texts (qpdf reports reals as written: "5.", "0.00048828125").
  EXPECT_TRUE(QpdfObjects(output) == expected);
  EXPECT_NE(rewritten.find("[ 0.00048828125 0 0 0.00048828125 0 0 ]"), std::string::npos);
  EXPECT_NE(rewritten.find("[ -.5 5. 7 1.50 ]"), std::string::npos);
}

// The shared real-world corpus, swept for robustness: every "obj" body parses without harm.
TEST(PDFObjectsQpdfTest, CorpusObjectBodiesParseSafely) {
  REQUIRE_CORPUS();
  size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testenv::CorpusDir())) {
    if (!entry.is_regular_file() || entry.path().extension() != ".pdf") continue;
    ++files;
    const std::string text = testenv::ReadFile(entry.path());
    TPDFStructure arena;
    for (size_t at = text.find("obj"); at != std::string::npos; at = text.find("obj", at + 3)) {
      const std::string_view body = std::string_view(text).substr(at + 3, 1 << 16);
      size_t length = 0;
      TPDFObject* object = arena.DecodeWithLength(body, length);
      ASSERT_NE(object, nullptr);
      ASSERT_LE(length, body.size());
      std::string written;
      object->OutputTo(written);
      if (arena.ObjectCount() > 100000) arena.Clear();
    }
  }
  EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace zenta
