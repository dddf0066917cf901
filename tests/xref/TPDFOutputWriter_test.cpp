// The engine's one output writer: its numbering (the caller's numbers become 1..N in the order
// planned or met, references follow) and its one cross-reference rule (one subsection from 0,
// the first write of a number counts, a number met but never written a free entry, /Size the
// largest number + 1) as one table of cases, each also a whole file that qpdf must read without a
// warning; offsets a classic table cannot hold; the per-object encryption step; the rule that
// drops object and cross-reference streams.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(TPDFOutputWriter, NumberingAndCrossReferenceRule) {
  struct Write {
    int32_t number;  // the caller's
    int32_t generation;
    std::string text;
  };
  struct Case {
    std::string name;
    std::vector<int32_t> plan;
    std::vector<Write> writes;
    std::string trailer;  // entries besides /Size, in the caller's numbers
    // What the file must hold: whole object lines ("n g obj" and its text, in the file's numbers)
    // and the table, "@n g" standing for the in-use entry of file number n with generation g.
    std::vector<std::string> objects;
    std::vector<std::string> table;
    std::string trailerOut;
    bool wholeFile = true;  // a file qpdf must read without a warning
  };
  const std::string catalog = "<< /Type /Catalog /Pages 20 0 R >>";
  const std::string pages = "<< /Type /Pages /Kids [ 30 0 R ] /Count 1 >>";
  const std::string page = "<< /Type /Page /Parent 20 0 R /MediaBox [ 0 0 200 200 ] >>";
  const std::string head = Entry(0, 65535, 'f');
  const std::vector<Case> cases = {
      {"scattered numbers become 1..N in the order met",
       {},
       {{10, 0, catalog}, {20, 0, pages}, {30, 0, page}},
       "/Root 10 0 R",
       {"1 0 obj\n<</Type/Catalog/Pages 2 0 R>>\nendobj\n",
        "2 0 obj\n<</Type/Pages/Kids[3 0 R]/Count 1>>\nendobj\n",
        "3 0 obj\n<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>\nendobj\n"},
       {"0 4", head, "@1 0", "@2 0", "@3 0"},
       "<</Root 1 0 R/Size 4>>"},
      {"a number referenced before it is written takes its number when met",
       {},
       {{30, 0, page}, {20, 0, pages}, {10, 0, catalog}},
       "/Root 10 0 R",
       {"1 0 obj\n<</Type/Page/Parent 2 0 R", "2 0 obj\n<</Type/Pages/Kids[1 0 R]",
        "3 0 obj\n<</Type/Catalog/Pages 2 0 R>>"},
       {"0 4", head, "@1 0", "@2 0", "@3 0"},
       "<</Root 3 0 R/Size 4>>"},
      {"a plan numbers in ascending order, whatever the order planned and written",
       {30, 10, 20},
       {{30, 0, page}, {20, 0, pages}, {10, 0, catalog}},
       "/Root 10 0 R",
       {"1 0 obj\n<</Type/Catalog/Pages 2 0 R>>", "3 0 obj\n<</Type/Page/Parent 2 0 R"},
       {"0 4", head, "@1 0", "@2 0", "@3 0"},
       "<</Root 1 0 R/Size 4>>"},
      {"number written twice: the first write counts",
       {},
       {{10, 0, catalog}, {20, 0, pages}, {30, 0, page}, {10, 0, "(later)"}},
       "/Root 10 0 R",
       {"1 0 obj\n<</Type/Catalog", "1 0 obj\n(later)\nendobj\n"},
       {"0 4", head, "@1 0", "@2 0", "@3 0"},
       "<</Root 1 0 R/Size 4>>"},
      {"references to numbers never written: free entries on the free list, null in the trailer",
       {},
       {{10, 0, "<< /Type /Catalog /Pages 20 0 R /A 77 0 R /B [ 88 0 R 77 3 R ] >>"},
        {20, 0, pages},
        {30, 0, page}},
       "/Root 10 0 R /Info 99 0 R /X 88 0 R",
       {"1 0 obj\n<</Type/Catalog/Pages 2 0 R/A 3 0 R/B[4 0 R 3 3 R]>>"},
       {"0 6", Entry(3, 65535, 'f'), "@1 0", "@2 0", Entry(4, 1, 'f'), Entry(0, 1, 'f'), "@5 0"},
       "<</Root 1 0 R/Info null/X null/Size 6>>"},
      {"references met in the last object written: free entries within /Size",
       {10, 20, 30},
       {{10, 0, catalog},
        {20, 0, pages},
        {30, 0, "<< /Type /Page /Parent 20 0 R /Contents 40 0 R /Resources << /Font 50 0 R >> >>"}},
       "/Root 10 0 R",
       {"3 0 obj\n<</Type/Page/Parent 2 0 R/Contents 4 0 R/Resources<</Font 5 0 R>>>>"},
       {"0 6", Entry(4, 65535, 'f'), "@1 0", "@2 0", "@3 0", Entry(5, 1, 'f'), Entry(0, 1, 'f')},
       "<</Root 1 0 R/Size 6>>"},
      {"a lone number in the billions costs one entry",
       {},
       {{10, 0, catalog}, {20, 0, pages}, {30, 0, page}, {1000000000, 0, "(far)"}},
       "/Root 10 0 R /Far 1000000000 0 R",
       {"4 0 obj\n(far)\n"},
       {"0 5", head, "@1 0", "@2 0", "@3 0", "@4 0"},
       "<</Root 1 0 R/Far 4 0 R/Size 5>>"},
      {"generations stay, clamped to 0..65535; a reference keeps its own",
       {},
       {{10, 0, catalog}, {20, -4, "<< /Type /Pages /Kids [ 30 65535 R ] /Count 1 >>"}, {30, 70000, page}},
       "/Root 10 0 R",
       {"2 0 obj\n<</Type/Pages/Kids[3 65535 R]", "3 65535 obj\n"},
       {"0 4", head, "@1 0", "@2 0", "@3 65535"},
       "<</Root 1 0 R/Size 4>>"},
      {"reference forms the parser reads (comments between the parts stay), and text that only looks like "
       "one",
       {},
       {{10, 0, catalog},
        {20, 0, pages},
        {30, 0,
         "<< /Type /Page /Parent 20 %c\n0 %d\nR /MediaBox [ 0 0 200 200 ] /S (20 0 R) /H <20> /N /R /F [ 1.5 "
         "0 R 20 0 Rx ] >>"}},
       "/Root 10 0 R",
       {"3 0 obj\n<</Type/Page/Parent 2%c\n0%d\nR/MediaBox[0 0 200 200]/S(20 0 R)/H<20>/N/R/F[1.5 0 R 2 0 "
        "Rx]>>"},
       {"0 4", head, "@1 0", "@2 0", "@3 0"},
       "<</Root 1 0 R/Size 4>>",
       false},
      {"nothing written", {}, {}, "", {}, {"0 1", head}, "<</Size 1>>", false},
  };
  testenv::ScratchDir dir;
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream out;
    TPDFOutputWriter writer(out);
    writer.WriteHeader("1.4");
    writer.Plan(c.plan);
    for (const Write& w : c.writes) writer.AddObjectText(w.number, w.generation, w.text);
    TPDFStructure arena;
    auto* trailer = PDFCast<TPDFDictionary>(arena.Decode("<< " + c.trailer + " /Size 3 >>"));
    ASSERT_NE(trailer, nullptr);
    const auto size = static_cast<int64_t>(c.table.size() - 1);
    EXPECT_EQ(writer.WriteTrailer(trailer, 0), size);
    const std::string& bytes = out.DataString();
    for (const std::string& object : c.objects)
      EXPECT_NE(bytes.find("\n" + object), std::string::npos) << object << "\n" << bytes;

    std::string table = "xref\n";
    for (const std::string& line : c.table) {
      if (line[0] == '@') {
        const int64_t number = std::stoll(line.substr(1));
        const int generation = std::stoi(line.substr(line.find(' ') + 1));
        table += Entry(FoundAt(bytes, number, generation), generation, 'n');
      } else {
        table += line;
        if (line.back() != '\n') table += '\n';
      }
    }
    const size_t tableAt = bytes.find("xref\n");
    ASSERT_NE(tableAt, std::string::npos);
    EXPECT_EQ(bytes.substr(tableAt, table.size()), table);
    EXPECT_EQ(bytes.substr(tableAt + table.size()),
              "trailer\n" + c.trailerOut + "\nstartxref\n" + std::to_string(tableAt) + "\n%%EOF\n");
    EXPECT_EQ(trailer->IntValue("Size", -1), size);

    if (c.wholeFile && testenv::HaveTool("qpdf")) {
      const auto path = dir / ("case" + std::to_string(index) + ".pdf");
      testenv::WriteFile(path, bytes);
      const auto check = pdforacle::QpdfCheck(path);
      EXPECT_TRUE(check.ok) << check.output;
    }
    ++index;
  }
  // Number 0 and below name no object.
  TMemoryStream out;
  TPDFOutputWriter writer(out);
  EXPECT_THROW(writer.AddObjectText(0, 0, "null"), EListError);
  EXPECT_THROW(writer.AddObjectText(-3, 0, "null"), EListError);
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
      EXPECT_THROW(writer.WriteTrailer(nullptr, offset), EWriteError) << offset;
      EXPECT_EQ(out.DataString().find("xref"), std::string::npos) << offset;
      continue;
    }
    writer.WriteTrailer(nullptr, offset);
    EXPECT_NE(out.DataString().find("0 2\n" + Entry(0, 65535, 'f') + Entry(at + offset, 0, 'n')),
              std::string::npos)
        << offset;
  }
}

// Objects handed in as objects go through the step, each with the file's number for it and its
// own generation; objects handed in as text or as stored data never do.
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
  writer.Plan({40, 70});
  TPDFStructure arena;
  writer.AddObject(40, 0, *arena.NewString("open"));
  writer.AddObject(70, 70000, *arena.NewString("open"));
  writer.AddObjectText(50, 0, "(as text)");
  TPDFDictionary* dict = arena.NewDictionary();
  dict->Add("Length", arena.NewNumeric(8));
  writer.AddStoredStream(60, 0, *arena.NewStreamWithDict("", dict), source, TPDFStoredRange{0, 8});
  writer.WriteTrailer(nullptr, 0);
  EXPECT_EQ(steps, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 65535}}));
  const std::string& bytes = out.DataString();
  EXPECT_NE(bytes.find("1 0 obj\n(sealed 1)\nendobj\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("2 65535 obj\n(sealed 2)\nendobj\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("3 0 obj\n(as text)\nendobj\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("4 0 obj\n<</Length 8>>\nstream\n<stored>\nendstream\nendobj\n"), std::string::npos)
      << bytes;
  EXPECT_EQ(bytes.find("open"), std::string::npos) << bytes;
  EXPECT_EQ(writer.FileNumber(70), 2);
  EXPECT_EQ(writer.FirstWrite(60)->FileNumber, 4);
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
