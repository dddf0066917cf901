// The file writer of the split and the join: exact header, object and table bytes (objects
// numbered afresh), positions that do not assume a start at 0, write errors that raise, a stored
// table taken up again, and files that real readers accept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/EngineExceptions.h"
#include "engine/direct/TDizazPDFWriter.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/syntax/PDFObjects.h"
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

// Where "n g obj" starts in Bytes, found by searching the text rather than asking the writer.
int64_t FoundAt(const std::string& bytes, int number, int generation = 0) {
  const std::string header = "\n" + std::to_string(number) + " " + std::to_string(generation) + " obj\n";
  const size_t at = bytes.find(header);
  return at == std::string::npos ? -1 : static_cast<int64_t>(at) + 1;
}

TEST(TDizazPDFWriter, HeaderAndObjectBytes) {
  struct Case {
    std::string data;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"<< >>", "1 0 obj\n<<>>\nendobj\n"},
      {"<< >>\n", "1 0 obj\n<<>>\nendobj\n"},  // no second line feed
      {"", "1 0 obj\n\nendobj\n"},             // empty data becomes one line feed
      {"(a)\r", "1 0 obj\n(a)\nendobj\n"},
      // Dictionaries written one entry a line come out on one line, without needless blanks, and
      // object 5 is the file's first: 1, and the object it names the second.
      {"<<\n/Type /Page\n/Contents 4 0 R\n/MediaBox [ 0 0 612 792 ]\n>>\n",
       "1 0 obj\n<</Type/Page/Contents 2 0 R/MediaBox[0 0 612 792]>>\nendobj\n"},
      // A stream's data stays as it was.
      {"<<\n/Length 9\n>>\nstream\n<< /A 5 0 R >>\nendstream\n",
       "1 0 obj\n<</Length 9>>\nstream\n<< /A 5 0 R >>\nendstream\nendobj\n"},
  };
  for (const Case& c : cases) {
    TMemoryStream out;
    TDizazPDFWriter writer(out);
    writer.New("1.4");
    writer.AddObject(5, 0, c.data);
    writer.Flush();
    const std::string header = std::string("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n", 15);
    EXPECT_EQ(out.DataString(), header + c.expected) << c.data;
    EXPECT_EQ(writer.GetObjectPosition(5), 15);
    EXPECT_EQ(writer.GetObjectLength(5), static_cast<int64_t>(c.expected.size()));
    EXPECT_EQ(writer.GetObjectPosition(6), 0);
    EXPECT_EQ(writer.GetObjectLength(6), 0);
  }
}

// The table is the output writer's (its rule is tested there): the caller's numbers 5, 2, 1 are
// the file's 1, 2, 3, the writer sets /Size, and the look-ups answer by the caller's numbers.
TEST(TDizazPDFWriter, TableAndSizeAreTheWritersOwn) {
  TMemoryStream out;
  TDizazPDFWriter writer(out);
  writer.New("1.4");
  for (int n : {5, 2, 1, 2}) writer.AddObject(n, 0, "(object " + std::to_string(n) + ")");
  TPDFStructure arena;
  TPDFDictionary* trailer = arena.NewDictionary();
  trailer->Add("Size", arena.NewNumeric(99));
  writer.AddTrailer(trailer, 0);
  const std::string& bytes = out.DataString();
  EXPECT_NE(bytes.find("\n1 0 obj\n(object 5)\nendobj\n2 0 obj\n(object 2)\nendobj\n3 0 obj\n(object 1)\n"),
            std::string::npos)
      << bytes;
  const std::string table = "xref\n0 4\n" + Entry(0, 65535, 'f') + Entry(FoundAt(bytes, 1), 0, 'n') +
                            Entry(FoundAt(bytes, 2), 0, 'n') + Entry(FoundAt(bytes, 3), 0, 'n');
  const size_t tableAt = bytes.find("xref\n");
  ASSERT_NE(tableAt, std::string::npos);
  EXPECT_EQ(bytes.substr(tableAt),
            table + "trailer\n<</Size 4>>\nstartxref\n" + std::to_string(tableAt) + "\n%%EOF\n");
  // Of two writes of one number the first one counts, in the table and for the look-ups.
  EXPECT_EQ(writer.GetObjectPosition(2), FoundAt(bytes, 2));
  EXPECT_EQ(writer.GetObjectPosition(5), FoundAt(bytes, 1));
  EXPECT_EQ(writer.WrittenCount(), 4);
  EXPECT_EQ(writer.FileNumber(1), 3);
  TMemoryStream other;
  TDizazPDFWriter refusing(other);
  EXPECT_THROW(refusing.AddObject(-1, 0, "null"), EListError);
}

// Positions are absolute positions of the stream plus Offset, also when the writer starts
// behind other data; 64-bit offsets up to ten digits are written whole.
TEST(TDizazPDFWriter, OffsetsAndStartPosition) {
  for (int64_t offset : {int64_t{0}, int64_t{100}, int64_t{9999999000}}) {
    TMemoryStream out;
    out.WriteString("PREFIX-BYTES");
    TDizazPDFWriter writer(out);
    writer.New("1.7");
    writer.AddObject(1, 0, "<< /Type /Catalog >>");
    writer.AddObject(2, 3, "42");
    TPDFStructure arena;
    writer.AddTrailer(arena.NewDictionary(), offset);
    const std::string& bytes = out.DataString();
    ASSERT_EQ(bytes.substr(0, 17), "PREFIX-BYTES%PDF-");
    EXPECT_EQ(writer.GetObjectPosition(1), 12 + 15);
    const int64_t xrefAt = static_cast<int64_t>(bytes.find("xref\n"));
    const std::string expected = "xref\n0 3\n" + Entry(0, 65535, 'f') +
                                 Entry(FoundAt(bytes, 1) + offset, 0, 'n') +
                                 Entry(FoundAt(bytes, 2, 3) + offset, 3, 'n');
    EXPECT_EQ(bytes.substr(static_cast<size_t>(xrefAt), expected.size()), expected) << offset;
    EXPECT_NE(bytes.find("startxref\n" + std::to_string(xrefAt + offset) + "\n%%EOF\n"), std::string::npos);
  }
  // Eleven digits cannot stand in a classic table: that is an error, not a damaged table.
  TMemoryStream out;
  TDizazPDFWriter writer(out);
  writer.New("1.4");
  writer.AddObject(1, 0, "null");
  TPDFStructure arena;
  EXPECT_THROW(writer.AddTrailer(arena.NewDictionary(), 10000000000), EWriteError);
}

TEST(TDizazPDFWriter, FullDiskRaises) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TZentaPDFWideFileStream out(u"/dev/full", 0xFF00);
  TDizazPDFWriter writer(out);
  writer.New("1.4");
  TPDFStructure arena;
  // Small writes wait in the buffer; the error surfaces at the latest when the file is finished.
  writer.AddObject(1, 0, "<< >>");
  EXPECT_THROW(writer.AddTrailer(arena.NewDictionary(), 0), EWriteError);
  // A piece larger than the buffer goes out at once and fails at once.
  TDizazPDFWriter direct(out);
  EXPECT_THROW(direct.AddObject(1, 0, std::string(3 << 20, 'x')), EWriteError);
}

// The stored table takes up the numbers given too, those met in a reference and not yet written
// among them: written after the resume, such an object is the one the reference names.
TEST(TDizazPDFWriter, StoredTableResumesWriting) {
  TMemoryStream out;
  TMemoryStream store;
  {
    TDizazPDFWriter writer(out);
    writer.New("1.4");
    writer.AddObject(3, 0, "[7 0 R]");
    writer.AddObject(1, 2, "(one)");
    writer.Serialize(store);
    writer.AddObject(9, 0, "(dropped)");  // written after the store: the resumed writer overwrites it
    writer.Flush();
  }
  store.SetPosition(0);
  TDizazPDFWriter resumed(out);
  resumed.Unserialize(store);
  EXPECT_EQ(resumed.GetObjectPosition(3), 15);
  EXPECT_EQ(resumed.GetObjectPosition(9), 0);
  resumed.AddObject(2, 0, "(two)");
  resumed.AddObject(7, 0, "(seven)");
  TPDFStructure arena;
  resumed.AddTrailer(arena.NewDictionary(), 0);
  const std::string& bytes = out.DataString();
  EXPECT_EQ(bytes.find("(dropped)"), std::string::npos);
  EXPECT_NE(bytes.find("1 0 obj\n[2 0 R]\nendobj\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("2 0 obj\n(seven)\nendobj\n"), std::string::npos) << bytes;
  const std::string expected = "xref\n0 5\n" + Entry(0, 65535, 'f') + Entry(FoundAt(bytes, 1), 0, 'n') +
                               Entry(FoundAt(bytes, 2), 0, 'n') + Entry(FoundAt(bytes, 3, 2), 2, 'n') +
                               Entry(FoundAt(bytes, 4), 0, 'n');
  EXPECT_NE(bytes.find(expected), std::string::npos) << bytes;

  // Damaged stores: a count beyond the store's bytes; numbers 1 and 5 given, 2 to 4 not.
  const std::string gaps = std::string("\0\0\0\0\0\0\0\0\2\0\0\0", 12) +
                           std::string("\x0f\0\0\0\1\0\0\0\1\0\0\0\0\0\0\0", 16) +
                           std::string("\x20\0\0\0\2\0\0\0\5\0\0\0\0\0\0\0", 16) + std::string(4, '\0');
  for (const std::string& bad : {std::string("\0\0\0\0\0\0\0\0\xff\xff\xff\x7f", 12), gaps}) {
    TMemoryStream damaged(bad);
    TDizazPDFWriter victim(out);
    EXPECT_THROW(victim.Unserialize(damaged), EReadError);
  }
}

// A whole file from the writer, its numbers scattered and in any order, reads cleanly in qpdf
// and poppler.
TEST(TDizazPDFWriter, WrittenFilesPassQpdf) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftotext");
  testenv::ScratchDir dir;
  const auto path = dir / "scattered.pdf";
  TMemoryStream out;
  TDizazPDFWriter writer(out);
  writer.New("1.4");
  const std::string content = "BT /F1 24 Tf 72 700 Td (Hello writer) Tj ET";
  writer.AddObject(
      70, 0, "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  writer.AddObject(20, 0, "<< /Type /Pages /Kids [40 0 R] /Count 1 >>");
  writer.AddObject(40, 0,
                   "<< /Type /Page /Parent 20 0 R /MediaBox [0 0 612 792] /Contents 70 0 R "
                   "/Resources << /Font << /F1 5 0 R >> >> >>");
  writer.AddObject(5, 0, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  writer.AddObject(1000, 0, "<< /Type /Catalog /Pages 20 0 R >>");
  TPDFStructure arena;
  TPDFDictionary* trailer = arena.NewDictionary();
  trailer->Add("Root", arena.NewIndirectRef(1000, 0));
  writer.AddTrailer(trailer, 0);
  testenv::WriteFile(path, out.DataString());
  const auto check = testenv::RunCommand({"qpdf", "--check", path.string()});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
  const auto text = testenv::RunCommand({"pdftotext", path.string(), "-"});
  EXPECT_NE(text.output.find("Hello writer"), std::string::npos) << text.output;
  EXPECT_NE(out.DataString().find("xref\n0 6\n"), std::string::npos);
}

}  // namespace
}  // namespace zenta
