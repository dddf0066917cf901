// The engine's one output writer: its cross-reference policy (first write of a number counts, one
// subsection per run of written numbers, /Size the largest number + 1) as one table of cases, each
// also a whole file that qpdf must read without a warning; offsets a classic table cannot hold;
// the per-object encryption step; the rule that drops object and cross-reference streams.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/EngineExceptions.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/xref/TPDFOutputWriter.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

std::string Padded(int64_t value, int width) {
  std::string digits = std::to_string(value);
  return std::string(static_cast<size_t>(width) - digits.size(), '0') + digits;
}

std::string Entry(int64_t first, int second, char kind) {
  return Padded(first, 10) + " " + Padded(second, 5) + " " + kind + " \n";
}

// Where the first "n g obj" line starts in Bytes, found in the text rather than asked of the writer.
int64_t FoundAt(const std::string& bytes, int64_t number, int generation) {
  const std::string header = "\n" + std::to_string(number) + " " + std::to_string(generation) + " obj\n";
  const size_t at = bytes.find(header);
  return at == std::string::npos ? -1 : static_cast<int64_t>(at) + 1;
}

TEST(TPDFOutputWriter, CrossReferencePolicy) {
  struct Write {
    int32_t number;
    int32_t generation;
  };
  struct Case {
    std::string name;
    std::vector<Write> writes;  // the first three distinct numbers: catalog, page tree, page
    // The expected table, "@n" standing for the in-use entry of the first write of n.
    std::vector<std::string> lines;
    int64_t size;
  };
  const std::string head = Entry(0, 65535, 'f');
  const std::vector<Case> cases = {
      {"in order, no gaps", {{1, 0}, {2, 0}, {3, 0}}, {"0 4", head, "@1", "@2", "@3"}, 4},
      {"any order, one gap", {{5, 0}, {2, 0}, {1, 0}}, {"0 3", head, "@1", "@2", "5 1", "@5"}, 6},
      {"number written twice: the first write counts",
       {{3, 0}, {2, 0}, {1, 0}, {3, 0}},
       {"0 4", head, "@1", "@2", "@3"},
       4},
      {"no number 1, three runs",
       {{4, 0}, {6, 0}, {7, 0}, {9, 2}},
       {"0 1", head, "4 1", "@4", "6 2", "@6", "@7", "9 1", "@9"},
       10},
      {"a lone number in the billions costs one entry",
       {{1, 0}, {2, 0}, {3, 0}, {1000000000, 0}},
       {"0 4", head, "@1", "@2", "@3", "1000000000 1", "@1000000000"},
       1000000001},
      {"generations outside 0..65535 are clamped",
       {{1, 0}, {2, -4}, {3, 70000}},
       {"0 4", head, "@1", "@2", "@3"},
       4},
      {"number 0 is never an object of the table", {{0, 0}}, {"0 1", head}, 1},
      {"nothing written", {}, {"0 1", head}, 1},
  };
  testenv::ScratchDir dir;
  int index = 0;
  for (const Case& c : cases) {
    TMemoryStream out;
    TPDFOutputWriter writer(out);
    writer.WriteHeader("1.4");
    std::vector<int32_t> roles;  // catalog, page tree, page
    std::set<int32_t> seen;
    for (const Write& w : c.writes) {
      if (w.number > 0 && seen.insert(w.number).second && roles.size() < 3) roles.push_back(w.number);
    }
    // A reference names the generation the file gives its object.
    const auto ref = [&c](int32_t number) {
      for (const Write& w : c.writes)
        if (w.number == number)
          return std::to_string(number) + " " + std::to_string(std::clamp(w.generation, 0, 65535)) + " R";
      return std::string("null");
    };
    seen.clear();
    for (const Write& w : c.writes) {
      const bool first = seen.insert(w.number).second;
      const auto role = std::find(roles.begin(), roles.end(), w.number) - roles.begin();
      std::string body = "(later " + std::to_string(w.number) + ")";
      if (first && role == 0 && roles.size() == 3)
        body = "<< /Type /Catalog /Pages " + ref(roles[1]) + " >>";
      else if (first && role == 1)
        body = "<< /Type /Pages /Kids [" + ref(roles[2]) + "] /Count 1 >>";
      else if (first && role == 2)
        body = "<< /Type /Page /Parent " + ref(roles[1]) + " /MediaBox [0 0 200 200] >>";
      else if (first)
        body = "(object " + std::to_string(w.number) + ")";
      writer.AddObjectText(w.number, w.generation, body);
    }
    TPDFStructure arena;
    TPDFDictionary* trailer = arena.NewDictionary();
    trailer->Add("Size", arena.NewNumeric(3));  // replaced
    if (roles.size() == 3)
      trailer->Add("Root", arena.NewIndirectRef(roles[0], 0));  // catalogs are generation 0 here
    EXPECT_EQ(writer.WriteTrailer(trailer, 0, true), c.size) << c.name;
    const std::string& bytes = out.DataString();

    std::string table = "xref\n";
    for (const std::string& line : c.lines) {
      if (line[0] == '@') {
        const int64_t number = std::stoll(line.substr(1));
        int generation = 0;
        for (const Write& w : c.writes) {
          if (w.number == number) {
            generation = std::clamp(w.generation, 0, 65535);
            break;
          }
        }
        table += Entry(FoundAt(bytes, number, generation), generation, 'n');
      } else {
        table += line;
        if (line.back() != '\n') table += '\n';
      }
    }
    const size_t tableAt = bytes.find("xref\n");
    ASSERT_NE(tableAt, std::string::npos) << c.name;
    EXPECT_EQ(bytes.substr(tableAt, table.size()), table) << c.name;
    const std::string tail = bytes.substr(tableAt + table.size());
    EXPECT_EQ(tail.substr(0, 10), "trailer\n<<") << c.name;
    EXPECT_TRUE(tail.ends_with(">>\nstartxref\n" + std::to_string(tableAt) + "\n%%EOF\n")) << tail;
    EXPECT_EQ(trailer->IntValue("Size", -1), c.size) << c.name;
    EXPECT_LT(bytes.size(), 1000u) << c.name;

    if (roles.size() == 3 && testenv::HaveTool("qpdf")) {
      const auto path = dir / ("case" + std::to_string(index) + ".pdf");
      testenv::WriteFile(path, bytes);
      const auto check = pdforacle::QpdfCheck(path);
      EXPECT_TRUE(check.ok) << c.name << "\n" << check.output;
    }
    ++index;
  }
}

// Positions are the stream's plus Offset; one that ten digits cannot hold is refused before the
// table starts, not written cut.
TEST(TPDFOutputWriter, OffsetsBeyondTenDigitsAreRefused) {
  for (const int64_t offset : {int64_t{0}, int64_t{9999999000}, int64_t{9999999999}}) {
    TMemoryStream out;
    out.WriteString("PREFIX");
    TPDFOutputWriter writer(out);
    writer.WriteHeader("1.7");
    writer.AddObjectText(1, 0, "<< >>");
    writer.Flush();
    const int64_t at = FoundAt("\n" + out.DataString(), 1, 0) - 1;
    EXPECT_EQ(writer.FirstWrite(1)->Position, at);
    if (at + offset > TPDFOutputWriter::kMaxTableOffset) {
      EXPECT_THROW(writer.WriteTrailer(nullptr, offset, true), EWriteError) << offset;
      EXPECT_EQ(out.DataString().find("xref"), std::string::npos) << offset;
      continue;
    }
    writer.WriteTrailer(nullptr, offset, true);
    EXPECT_NE(out.DataString().find("0 2\n" + Entry(0, 65535, 'f') + Entry(at + offset, 0, 'n')),
              std::string::npos)
        << offset;
  }
}

// Objects handed in as objects go through the step, each with its own number and generation;
// objects handed in as text or as stored data never do.
TEST(TPDFOutputWriter, EncryptionStepPerObject) {
  TMemoryStream source("<stored>");
  TMemoryStream out;
  TPDFOutputWriter writer(out);
  std::vector<std::pair<int32_t, int32_t>> steps;
  writer.SetObjectEncryption([&steps](TPDFObject& object, int32_t number, int32_t generation) {
    steps.emplace_back(number, generation);
    if (auto* text = PDFCast<TPDFString>(&object)) text->SetTo("sealed " + std::to_string(number));
  });
  writer.WriteHeader("1.4");
  TPDFStructure arena;
  writer.AddObject(4, 0, *arena.NewString("open"));
  writer.AddObject(7, 70000, *arena.NewString("open"));
  writer.AddObjectText(5, 0, "(as text)");
  TPDFDictionary* dict = arena.NewDictionary();
  dict->Add("Length", arena.NewNumeric(8));
  writer.AddStoredStream(6, 0, *arena.NewStreamWithDict("", dict), source, TPDFStoredRange{0, 8});
  writer.WriteTrailer(nullptr, 0, true);
  EXPECT_EQ(steps, (std::vector<std::pair<int32_t, int32_t>>{{4, 0}, {7, 65535}}));
  const std::string& bytes = out.DataString();
  EXPECT_NE(bytes.find("4 0 obj\n(sealed 4)\nendobj\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("7 65535 obj\n(sealed 7)\nendobj\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("5 0 obj\n(as text)\nendobj\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("stream\n<stored>\nendstream\nendobj\n"), std::string::npos) << bytes;
  EXPECT_EQ(bytes.find("open"), std::string::npos) << bytes;
}

TEST(TPDFOutputWriter, ObjectAndCrossReferenceStreamsAreDropped) {
  TPDFStructure arena;
  auto stream = [&arena](const char* type) {
    TPDFDictionary* dict = arena.NewDictionary();
    if (type != nullptr) dict->Add("Type", arena.NewName(type));
    return arena.NewStreamWithDict("", dict);
  };
  TPDFDictionary* typedDict = arena.NewDictionary();
  typedDict->Add("Type", arena.NewName("ObjStm"));
  EXPECT_TRUE(IsObjectOrXRefStream(stream("ObjStm")));
  EXPECT_TRUE(IsObjectOrXRefStream(stream("XRef")));
  EXPECT_FALSE(IsObjectOrXRefStream(stream("XObject")));
  EXPECT_FALSE(IsObjectOrXRefStream(stream(nullptr)));
  EXPECT_FALSE(IsObjectOrXRefStream(typedDict));  // a dictionary is no stream
  EXPECT_FALSE(IsObjectOrXRefStream(nullptr));
}

}  // namespace
}  // namespace zenta
