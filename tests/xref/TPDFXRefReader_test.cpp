// The cross-reference reader on small files built in memory: the end-of-file rules, classic
// tables in their several line-end forms, cross-reference stream layouts, hybrid order, chains
// with failures and cycles, hostile counts, and offsets past 4 GiB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/filters/FlateCodec.h"
#include "tests/xref/XRefTestSupport.h"

namespace zenta {
namespace {

using xreftest::FileBuilder;
using xreftest::Item;
using xreftest::Record;

// Every built file starts with this header and one catalog object, so no offset in these tests is
// ever 0 and each table or stream begins after it.
const std::string kBody = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";

// Each case appends a tail to kBody and expects the startxref value, or 0 where no position is
// found.
TEST(XRefReaderFindPos, EndOfFileRules) {
  struct Case {
    const char* name;
    std::string tail;
    int64_t expected;
  };
  // The expectations draw fine lines. A comment on the number's own line is accepted, but a
  // separate comment line between the number and "%%EOF" yields 0. A cut "%%EO" or "%%E" still
  // counts, yet no marker at all yields 0. A startxref after the last "%%EOF" is ignored in favour
  // of the one before it.
  const std::vector<Case> cases = {
      {"plain", "startxref\n1234\n%%EOF\n", 1234},
      {"CR LF", "startxref\r\n1234\r\n%%EOF\r\n", 1234},
      {"same line", "startxref 1234 %%EOF", 1234},
      {"comment after the number", "startxref\n1234 % written by hand\n%%EOF", 1234},
      {"comment line of its own", "startxref\n1234\n% a note\n%%EOF", 0},
      {"cut end marker", "startxref\n1234\n%%EO", 1234},
      {"cut harder", "startxref\n1234\n%%E", 1234},
      {"no end marker", "startxref\n1234\n", 0},
      {"no startxref", "1234\n%%EOF\n", 0},
      {"not a number", "startxref\nabc\n%%EOF\n", 0},
      {"the last section wins", "startxref\n99\n%%EOF\nstartxref\n1234\n%%EOF\n", 1234},
      {"startxref after the last marker", "startxref\n1234\n%%EOF\nstartxref\n77\n", 1234},
      {"past 4 GiB", "startxref\n5000000000\n%%EOF", 5000000000},
  };
  for (const Case& c : cases) {
    // A fresh stream and reader per case, so no state carries from one tail to the next.
    TMemoryStream stream(kBody + c.tail);
    EXPECT_EQ(TPDFXRefReader(stream).FindXRefPos(), c.expected) << c.name;
  }
}

TEST(XRefReaderFindPos, TrailingGarbageOfAnyLength) {
  // The marker lands at every position relative to the search windows, including across them.
  for (size_t garbage : {size_t{0}, size_t{1}, size_t{9}, size_t{10}, size_t{11}, size_t{1015}, size_t{1019},
                         size_t{1020}, size_t{1021}, size_t{1024}, size_t{2040}, size_t{4096}, size_t{65533},
                         size_t{65536}, size_t{200000}}) {
    // Junk of 'x' bytes broken by a newline every 37 bytes. Index 0 is always one of them, so any
    // nonzero junk begins with a line end right after "%%EOF".
    std::string junk(garbage, 'x');
    for (size_t i = 0; i < garbage; i += 37) junk[i] = '\n';
    // The marker gets no line end of its own; when the junk is empty the file ends exactly on
    // "%%EOF".
    TMemoryStream stream(kBody + "startxref\n1234\n%%EOF" + junk);
    EXPECT_EQ(TPDFXRefReader(stream).FindXRefPos(), 1234) << garbage << " bytes of garbage";
  }
}

// A classic table: entries written with the given line end, then a second subsection.
std::string ClassicFile(const std::string& lineEnd, int entries, std::vector<Item>& expected) {
  // The table text is built in full before Add, because Add returns the offset at which it lands
  // and that offset becomes the startxref value.
  FileBuilder file(kBody);
  std::string table = "xref\n0 " + std::to_string(entries) + "\n";
  char line[32];
  for (int i = 0; i < entries; ++i) {
    // Entry 0 has offset 0 and the others have 1000 + 37 * i. For example, i = 2 gives 1074.
    const int64_t offset = i == 0 ? 0 : 1000 + 37 * i;
    // Entry 0 gets generation 65535 and the others get i % 3. For example, i = 5 gives 2.
    const int gen = i == 0 ? 65535 : i % 3;
    // Entry 0 and every multiple of 7 are free. With 50 entries that is 0, 7, 14, …, 49.
    const char kind = i == 0 || i % 7 == 0 ? 'f' : 'n';
    // Fixed widths of 10 offset digits, 5 generation digits and the kind make 18 characters. The
    // line end then brings each entry to 19, 20 or 21 bytes.
    std::snprintf(line, sizeof line, "%010lld %05d %c", static_cast<long long>(offset), gen, kind);
    // A char array plus std::string builds a std::string, so the two concatenate without a cast.
    table += line + lineEnd;
    expected.push_back({i, offset, gen, kind});
  }
  // A second subsection numbered from 100. Its first offset fills all ten digits and does not fit
  // in 32 bits.
  table += "100 2\n5000000000 00000 n" + lineEnd + "0000000017 00004 n" + lineEnd;
  expected.push_back({100, 5000000000, 0, 'n'});
  expected.push_back({101, 17, 4, 'n'});
  // The trailer's /Size 102 covers the highest number, 101.
  const int64_t start = file.Add(table + "trailer\n<< /Size 102 /Root 1 0 R >>\n");
  return file.Finish(start);
}

TEST(XRefReaderClassic, EveryEntryLineEnd) {
  // "\r\n", " \n" and " \r" give 20-byte entries, "\n" gives 19 and " \r\n" gives 21. The reader
  // must cope with all three lengths.
  for (const std::string lineEnd : {"\r\n", " \n", " \r", "\n", " \r\n"}) {
    std::vector<Item> expected;
    const xreftest::Recording rec = xreftest::Read(ClassicFile(lineEnd, 50, expected));
    EXPECT_TRUE(rec.ok);
    EXPECT_EQ(rec.items, expected) << "line end of " << lineEnd.size() << " bytes";
    // A single classic section yields exactly one trailer.
    ASSERT_EQ(rec.trailers.size(), 1u);
    EXPECT_NE(rec.trailers[0].find("/Root 1 0 R"), std::string::npos);
  }
}

TEST(XRefReaderClassic, TableEndsBeforeTheTrailer) {
  struct Case {
    const char* name;
    std::string subsections;
    std::vector<Item> expected;
  };
  // A 20-byte entry used by every case.
  const std::string entry = "0000000017 00000 n\r\n";
  // "count 0" and the comment line both hide the "7 1" subsection after them. Eleven digits do not
  // fit an int32, so nothing is read, yet the section still counts as read. Three entries from
  // 2147483646 produce only two, because the third number would be 2^31.
  const std::vector<Case> cases = {
      {"count 0 ends the table", "3 1\n" + entry + "0 0\n7 1\n" + entry, {{3, 17, 0, 'n'}}},
      {"a comment line ends it", "3 1\n" + entry + "% more below\n7 1\n" + entry, {{3, 17, 0, 'n'}}},
      {"no subsection at all", "", {}},
      {"first number too large", "99999999999 1\n" + entry, {}},
      {"numbers stop at 2^31 - 1",
       "2147483646 3\n" + entry + entry + entry,
       {{2147483646, 17, 0, 'n'}, {2147483647, 17, 0, 'n'}}},
  };
  for (const Case& c : cases) {
    FileBuilder file(kBody);
    // Every case ends in the same trailer, which is still found after the table stops early.
    const int64_t start = file.Add("xref\n" + c.subsections + "trailer\n<< /Size 8 >>\n");
    const xreftest::Recording rec = xreftest::Read(file.Finish(start));
    EXPECT_TRUE(rec.ok) << c.name;
    EXPECT_EQ(rec.items, c.expected) << c.name;
    EXPECT_EQ(rec.trailers.size(), 1u) << c.name;
  }
}

TEST(XRefReaderClassic, HugeCountsCostOnlyTheBytesThere) {
  FileBuilder file(kBody);
  // The count claims 999999999 entries, while only two real ones and the trailer follow.
  const int64_t start =
      file.Add("xref\n0 999999999\n0000000000 65535 f \n0000000017 00000 n \ntrailer\n<< /Size 2 >>\n");
  const xreftest::Recording rec = xreftest::Read(file.Finish(start));
  // The count runs into the trailer and beyond; nothing past the file is read or reported.
  ASSERT_GE(rec.items.size(), 2u);
  // The upper bound shows that entries stop with the bytes of the file, not with the count.
  EXPECT_LE(rec.items.size(), 8u);
  // The second entry ends in " \n" and is still read as number 1 at 17.
  EXPECT_EQ(rec.items[1], (Item{1, 17, 0, 'n'}));
  EXPECT_FALSE(rec.ok);  // the trailer was eaten as entries
}

// A trailer is read whole at any length, whatever a window would cut: a string that holds ">>",
// a string longer than any window, /Root after both.
TEST(XRefReaderClassic, TrailerOfAnyLength) {
  // The second note hides ">>" inside a string 2100 bytes in. The third opens "<<" inside a string
  // and then runs a 300000-byte string, so a scan that does not track strings would end early or
  // never.
  const std::vector<std::pair<std::string, std::string>> notes = {
      {"short", "(n)"},
      {"'>>' in a string past 2 KB", "(" + std::string(2100, 'x') + ">>" + std::string(900, 'x') + ")"},
      {"a string across many windows", "[(<<) (" + std::string(300000, 'x') + ")]"},
  };
  for (const auto& [name, note] : notes) {
    FileBuilder file(kBody);
    // /Root comes after the note, so finding it proves the whole trailer was kept.
    const int64_t start =
        file.Add("xref\n0 2\n0000000000 65535 f\r\n0000000009 00000 n\r\ntrailer\n<< /Size 2 /Note " + note +
                 " /Root 1 0 R >>\n");
    const xreftest::Recording rec = xreftest::Read(file.Finish(start));
    EXPECT_TRUE(rec.ok) << name;
    ASSERT_EQ(rec.trailers.size(), 1u) << name;
    EXPECT_NE(rec.trailers[0].find("/Root 1 0 R"), std::string::npos) << name;
  }
  // Without its ">>" to the end of the file the section fails, as any damaged trailer does.
  FileBuilder file(kBody);
  // The dictionary opens a string and the file ends inside it, so no closing ">>" is ever reached.
  const int64_t start = file.Add(
      "xref\n0 2\n0000000000 65535 f\r\n0000000009 00000 n\r\ntrailer\n<< /Size 2 /Root 1 0 R /Note (" +
      std::string(9000, 'x'));
  EXPECT_FALSE(xreftest::Read(file.Finish(start)).ok);
}

// The startxref value may miss the keyword by up to 10 bytes either way.
TEST(XRefReaderDispatch, StartOffByUpToTenBytes) {
  std::vector<Item> expected;
  const std::string classic = ClassicFile("\r\n", 3, expected);
  // The offset of the table's own "xref" keyword, from which the deltas below are measured.
  const int64_t tableStart = static_cast<int64_t>(classic.find("xref\n0 3"));

  FileBuilder streamFile(kBody);
  // Object 2 with /W [1 1 1] holds two 3-byte records: a free one with generation 255, and type 1
  // at offset 9.
  const int64_t streamStart = streamFile.XRefStream(
      2, "/Size 2 /W [1 1 1]", Record({{0, 1}, {0, 1}, {255, 1}}) + Record({{1, 1}, {9, 1}, {0, 1}}));
  const std::string stream = streamFile.Finish(streamStart);
  // For a stream the reference point is the blank before "obj", not the start of the object.
  const int64_t objKeyword = streamStart + 3;  // " obj" after "2 0"

  for (const auto& [text, keyword] : {std::pair{classic, tableStart}, std::pair{stream, objKeyword}}) {
    // The read from the exact keyword is the reference that every shifted start must reproduce.
    const std::vector<Item> reference = xreftest::ReadFrom(text, keyword).items;
    ASSERT_FALSE(reference.empty());
    // 21 starts, from 10 bytes before to 10 bytes after the keyword.
    for (int64_t delta = -10; delta <= 10; ++delta) {
      const xreftest::Recording rec = xreftest::ReadFrom(text, keyword + delta);
      EXPECT_TRUE(rec.ok) << delta;
      EXPECT_EQ(rec.items, reference) << delta;
    }
    // One byte beyond the reach fails outright. The expected reads hold that start and its
    // negation, and nothing else.
    const xreftest::Recording late = xreftest::ReadFrom(text, keyword + 11);
    EXPECT_FALSE(late.ok);
    EXPECT_TRUE(late.items.empty());
    EXPECT_EQ(late.reads, (std::vector<int64_t>{keyword + 11, -(keyword + 11)}));
  }
}

TEST(XRefReaderDispatch, StartxrefWordIsNotATable) {
  // Ten bytes before the value stands "startxref": its "xref" must not be taken for a table.
  const std::string text = "%PDF-1.4\nstartxref\n0123456789";
  const xreftest::Recording rec = xreftest::ReadFrom(text, 17);
  EXPECT_FALSE(rec.ok);
  EXPECT_TRUE(rec.items.empty());
}

struct StreamCase {
  const char* name;
  std::string dict;
  std::string records;
  std::vector<Item> expected;
};

// A record of type 0 is reported as 'f', type 1 as 'n' and type 2 as 'c', with the stream number
// in the offset slot. With /W [1 5 0] the generation width is 0, so it reads as 0. The 5-byte
// value needs 33 bits. /Index [-2 2 7 1] uses the first two records for -2 and -1 and drops them,
// so the third record goes to 7. Zero, oversized, negative or missing widths report nothing but
// still count as a readable section.
TEST(XRefReaderStream, RecordLayouts) {
  const std::vector<StreamCase> cases = {
      {"/W [1 2 1] without /Index starts at 0",
       "/Size 3 /W [1 2 1]",
       Record({{0, 1}, {0, 2}, {255, 1}}) + Record({{1, 1}, {300, 2}, {0, 1}}) +
           Record({{2, 1}, {7, 2}, {4, 1}}),
       {{0, 0, 255, 'f'}, {1, 300, 0, 'n'}, {2, 7, 4, 'c'}}},
      {"W0 = 0 makes every record type 1",
       "/Size 2 /W [0 2 1]",
       Record({{15, 2}, {0, 1}}) + Record({{90, 2}, {3, 1}}),
       {{0, 15, 0, 'n'}, {1, 90, 3, 'n'}}},
      {"offsets of 5 and 8 bytes keep every bit",
       "/Size 2 /W [1 5 0] /Index [4 1]",
       Record({{1, 1}, {0x0100000010ull, 5}}),
       {{4, 0x0100000010ll, 0, 'n'}}},
      {"8-byte offset",
       "/Size 9 /W [1 8 1] /Index [8 1]",
       Record({{1, 1}, {0x123456789ABull, 8}, {0, 1}}),
       {{8, 0x123456789ABll, 0, 'n'}}},
      {"unknown type", "/Size 1 /W [1 1 1]", Record({{7, 1}, {5, 1}, {6, 1}}), {{0, 0, 0, ' '}}},
      {"subsections from /Index",
       "/Size 11 /W [1 1 1] /Index [5 2 10 1]",
       Record({{1, 1}, {1, 1}, {0, 1}}) + Record({{1, 1}, {2, 1}, {0, 1}}) + Record({{1, 1}, {3, 1}, {0, 1}}),
       {{5, 1, 0, 'n'}, {6, 2, 0, 'n'}, {10, 3, 0, 'n'}}},
      {"negative numbers keep their records but are dropped",
       "/Size 8 /W [1 1 1] /Index [-2 2 7 1]",
       Record({{1, 1}, {1, 1}, {0, 1}}) + Record({{1, 1}, {2, 1}, {0, 1}}) + Record({{1, 1}, {3, 1}, {0, 1}}),
       {{7, 3, 0, 'n'}}},
      {"numbers past 2^31 - 1 are dropped",
       "/Size 1 /W [1 1 1] /Index [2147483646 5]",
       Record({{1, 1}, {1, 1}, {0, 1}}) + Record({{1, 1}, {2, 1}, {0, 1}}) + Record({{1, 1}, {3, 1}, {0, 1}}),
       {{2147483646, 1, 0, 'n'}, {2147483647, 2, 0, 'n'}}},
      {"huge /Index count stops with the data",
       "/Size 1 /W [1 1 1] /Index [0 2147483647 3 99999999999]",
       Record({{1, 1}, {1, 1}, {0, 1}}) + Record({{1, 1}, {2, 1}, {0, 1}}),
       {{0, 1, 0, 'n'}, {1, 2, 0, 'n'}}},
      {"/Size larger than the data",
       "/Size 2147483647 /W [1 1 1]",
       Record({{1, 1}, {1, 1}, {0, 1}}),
       {{0, 1, 0, 'n'}}},
      {"/W [0 0 0] reads nothing", "/Size 2147483647 /W [0 0 0]", std::string(64, '\1'), {}},
      {"width above 8 reads nothing", "/Size 1 /W [1 9 1]", std::string(11, '\1'), {}},
      {"negative width reads nothing", "/Size 1 /W [1 -1 1]", std::string(11, '\1'), {}},
      {"two widths read nothing", "/Size 1 /W [1 2]", std::string(3, '\1'), {}},
  };
  for (const StreamCase& c : cases) {
    FileBuilder file(kBody);
    // Every case uses object 9, and Finish points startxref at it.
    const int64_t start = file.XRefStream(9, c.dict, c.records);
    const xreftest::Recording rec = xreftest::Read(file.Finish(start));
    EXPECT_TRUE(rec.ok) << c.name;
    EXPECT_EQ(rec.items, c.expected) << c.name;
    ASSERT_EQ(rec.trailers.size(), 1u) << c.name;
    // The stream's dictionary serves as the section's trailer, so it contains "/XRef".
    EXPECT_NE(rec.trailers[0].find("/XRef"), std::string::npos) << c.name;
  }
}

TEST(XRefReaderStream, FilteredData) {
  // Flate with the PNG Up predictor, as writers store cross-reference streams.
  const std::string rows[] = {Record({{1, 1}, {15, 2}, {0, 1}}), Record({{1, 1}, {300, 2}, {0, 1}}),
                              Record({{2, 1}, {7, 2}, {1, 1}})};
  // Each row gets filter byte 2 (Up) and then each byte minus the byte above it. The row above the
  // first is zeros.
  std::string raw;
  std::string previous(4, '\0');
  for (const std::string& row : rows) {
    raw += '\2';
    // The char subtraction wraps modulo 256, as the predictor's sum does when decoding.
    for (size_t i = 0; i < row.size(); ++i) raw += static_cast<char>(row[i] - previous[i]);
    previous = row;
  }
  const std::string data = DeflateString(raw);
  FileBuilder file(kBody);
  // /Columns 4 matches the record width 1 + 2 + 1, and /Index [1 3] numbers the rows 1, 2 and 3.
  const int64_t start = file.Add(
      "9 0 obj\n<< /Type /XRef /Size 4 /W [1 2 1] /Index [1 3] /Filter /FlateDecode "
      "/DecodeParms << /Predictor 12 /Columns 4 >> /Length " +
      std::to_string(data.size()) + " >>\nstream\r\n" + data + "\nendstream\nendobj\n");
  const xreftest::Recording rec = xreftest::Read(file.Finish(start));
  EXPECT_TRUE(rec.ok);
  EXPECT_EQ(rec.items, (std::vector<Item>{{1, 15, 0, 'n'}, {2, 300, 0, 'n'}, {3, 7, 1, 'c'}}));
}

TEST(XRefReaderStream, UnusableDictionaryOrData) {
  const std::string records = Record({{1, 1}, {1, 1}, {0, 1}});
  // Three record bytes, with /Length 3 in every dictionary below.
  const std::string data = "\nstream\n" + records + "\nendstream\nendobj\n";
  struct Case {
    const char* name;
    std::string object;
    bool ok;
  };
  // A misspelled /Type, a missing or non-numeric /Size, or an array in place of a dictionary fails
  // the section. An indirect /Length and a missing line end or "stream" keyword still leave the
  // section readable but yield no entries.
  const std::vector<Case> cases = {
      {"not a cross-reference stream", "<< /Type /XRefs /Size 1 /W [1 1 1] /Length 3 >>" + data, false},
      {"no /Size", "<< /Type /XRef /W [1 1 1] /Length 3 >>" + data, false},
      {"/Size not a number", "<< /Type /XRef /Size (1) /W [1 1 1] /Length 3 >>" + data, false},
      {"not a dictionary", "[ /Type /XRef ]" + data, false},
      {"indirect /Length", "<< /Type /XRef /Size 1 /W [1 1 1] /Length 4 0 R >>" + data, true},
      {"no line end after stream", "<< /Type /XRef /Size 1 /W [1 1 1] /Length 3 >>\nstream" + records, true},
      {"no stream keyword", "<< /Type /XRef /Size 1 /W [1 1 1] /Length 3 >>\n" + records + "\nendobj\n",
       true},
  };
  for (const Case& c : cases) {
    FileBuilder file(kBody);
    const int64_t start = file.Add("9 0 obj\n" + c.object);
    const xreftest::Recording rec = xreftest::Read(file.Finish(start));
    EXPECT_EQ(rec.ok, c.ok) << c.name;
    EXPECT_TRUE(rec.items.empty()) << c.name;  // no usable data in any of them
    EXPECT_EQ(rec.trailers.size(), c.ok ? 1u : 0u) << c.name;
    const std::vector<int64_t> reads =
        c.ok ? std::vector<int64_t>{start} : std::vector<int64_t>{start, -start};
    EXPECT_EQ(rec.reads, reads) << c.name;
  }
}

TEST(XRefReaderStream, DictionaryLongerThanTheFirstWindow) {
  std::string keys;
  // 6000 short "/Kn n" pairs make a dictionary tens of kilobytes long before /Size and /W appear.
  for (int i = 0; i < 6000; ++i) keys += "/K" + std::to_string(i) + " " + std::to_string(i) + " ";
  // Many keys, and one string that every window up to the last one cuts (with "stream" in it).
  for (const std::string& padding : {keys, "/Note (stream\n" + std::string(100000, 'x') + ") "}) {
    FileBuilder file(kBody);
    const int64_t start =
        file.Add("9 0 obj\n<< /Type /XRef " + padding + "/Size 1 /W [1 1 1] /Length 3 >>\nstream\n" +
                 Record({{1, 1}, {42, 1}, {0, 1}}) + "\nendstream\nendobj\n");
    const xreftest::Recording rec = xreftest::Read(file.Finish(start));
    EXPECT_TRUE(rec.ok);
    EXPECT_EQ(rec.items, (std::vector<Item>{{0, 42, 0, 'n'}}));
  }
}

// 20-byte classic entry with CR LF. The buffer of 24 holds those 20 bytes and the terminating NUL.
std::string Entry(int64_t offset, int gen, char kind) {
  char line[24];
  std::snprintf(line, sizeof line, "%010lld %05d %c\r\n", static_cast<long long>(offset), gen, kind);
  return line;
}

TEST(XRefReaderChain, FailuresAlongTheChain) {
  // The newest section is fine; its /Prev points at nothing readable.
  FileBuilder file(kBody);
  // /Prev 3 points inside the "%PDF" header, where no section can be read.
  const int64_t start = file.Add("xref\n1 1\n" + Entry(17, 0, 'n') + "trailer\n<< /Size 2 /Prev 3 >>\n");
  const xreftest::Recording rec = xreftest::Read(file.Finish(start));
  EXPECT_FALSE(rec.ok);
  EXPECT_EQ(rec.items, (std::vector<Item>{{1, 17, 0, 'n'}}));  // reported entries stay reported
  // The failure at 3 is recorded first, then the newest section is marked failed too. Its entry
  // stays reported all the same.
  EXPECT_EQ(rec.reads, (std::vector<int64_t>{start, 3, -3, -start}));

  // No trailer after the table, or no dictionary after the keyword.
  for (const std::string tail : {"", "trailer\n/Size 2\n", "trailer\n<< /Size 2 >"}) {
    FileBuilder broken(kBody);
    const int64_t at = broken.Add("xref\n1 1\n" + Entry(17, 0, 'n') + tail);
    // Text() without Finish: the start is passed directly, so no startxref is needed.
    const xreftest::Recording failed = xreftest::ReadFrom(broken.Text(), at);
    EXPECT_FALSE(failed.ok) << tail;
    EXPECT_EQ(failed.items.size(), 1u) << tail;
    EXPECT_TRUE(failed.trailers.empty()) << tail;
    EXPECT_EQ(failed.reads, (std::vector<int64_t>{at, -at})) << tail;
  }

  // A failing /XRefStm stream does not fail its classic section.
  FileBuilder hybrid(kBody);
  // /XRefStm 3 points into the header, like the /Prev above.
  const int64_t classic =
      hybrid.Add("xref\n1 1\n" + Entry(17, 0, 'n') + "trailer\n<< /Size 2 /XRefStm 3 >>\n");
  const xreftest::Recording stm = xreftest::Read(hybrid.Finish(classic));
  EXPECT_TRUE(stm.ok);
  EXPECT_TRUE(stm.hybrid);
  // The stream's failure shows as 3 and -3, but the classic start is never negated, and ok stays
  // true.
  EXPECT_EQ(stm.reads, (std::vector<int64_t>{classic, 3, -3}));
}

TEST(XRefReaderChain, CyclesEndWithoutReadingTwice) {
  // A section whose /Prev is itself, and two sections pointing at each other. The digits are
  // filled in afterwards, so they are padded to a fixed width.
  auto withPrev = [](std::string text, int64_t prev) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(prev));
    const size_t at = text.find("PPPPPPPPPP");
    return text.replace(at, 10, digits);
  };
  FileBuilder self(kBody);
  // This section's /Prev will be its own start.
  const int64_t only =
      self.Add("xref\n1 1\n" + Entry(17, 0, 'n') + "trailer\n<< /Size 2 /Prev PPPPPPPPPP >>\n");
  const xreftest::Recording one = xreftest::Read(withPrev(self.Finish(only), only));
  EXPECT_TRUE(one.ok);
  // Only one read: the second visit to the same start is skipped.
  EXPECT_EQ(one.reads, (std::vector<int64_t>{only}));
  EXPECT_EQ(one.items.size(), 1u);

  FileBuilder pair(kBody);
  // The older section's /Prev is set to the newer one after Finish, closing a loop of two.
  const int64_t older =
      pair.Add("xref\n2 1\n" + Entry(40, 0, 'n') + "trailer\n<< /Size 3 /Prev PPPPPPPPPP >>\n");
  const int64_t newer = pair.Add("xref\n1 1\n" + Entry(17, 0, 'n') + "trailer\n<< /Size 3 /Prev " +
                                 std::to_string(older) + " >>\n");
  const xreftest::Recording two = xreftest::Read(withPrev(pair.Finish(newer), newer));
  EXPECT_TRUE(two.ok);
  // Each of the two sections is read once, and the loop ends without a failure.
  EXPECT_EQ(two.reads, (std::vector<int64_t>{newer, older}));
  EXPECT_EQ(two.items, (std::vector<Item>{{1, 17, 0, 'n'}, {2, 40, 0, 'n'}}));

  // Two starts a few bytes apart lead to the same table: it is read once.
  FileBuilder near(kBody);
  // The file length before Add is where the "xref" keyword of the next table will start.
  const auto table = static_cast<int64_t>(near.Text().size());
  // /Prev names table + 5, five bytes past the keyword.
  near.Add("xref\n2 1\n" + Entry(40, 0, 'n') + "trailer\n<< /Size 3 /Prev " + std::to_string(table + 5) +
           " >>\n");
  // The start table - 4 is four bytes early. Both starts land within ten bytes of the same "xref",
  // so they resolve to one table.
  const xreftest::Recording close = xreftest::Read(near.Finish(table - 4));
  EXPECT_TRUE(close.ok);
  EXPECT_EQ(close.reads, (std::vector<int64_t>{table - 4}));
  EXPECT_EQ(close.items.size(), 1u);
}

TEST(XRefReaderChain, LongChainsAreFollowedWithoutRecursion) {
  // Each section's /Prev names the one before it; the newest is read first.
  constexpr int kSections = 20000;
  FileBuilder file(kBody);
  int64_t prev = 0;
  for (int i = 1; i <= kSections; ++i) {
    // The first section has no /Prev, so the chain ends there. Every later one names the section
    // added just before it.
    const std::string link = prev > 0 ? " /Prev " + std::to_string(prev) : "";
    // Section i holds one entry for number i at offset i. "trailer<<" without a blank must still
    // be accepted.
    prev = file.Add("xref\n" + std::to_string(i) + " 1\n" + Entry(i, 0, 'n') + "trailer<< /Size 9" + link +
                    " >>\n");
  }
  const xreftest::Recording rec = xreftest::Read(file.Finish(prev));
  EXPECT_TRUE(rec.ok);
  // All 20000 sections are read. The order runs from the newest (last added) to the oldest.
  ASSERT_EQ(rec.items.size(), static_cast<size_t>(kSections));
  EXPECT_EQ(rec.items.front().O, kSections);
  EXPECT_EQ(rec.items.back().O, 1);
}

TEST(XRefReaderChain, OverlappingSectionsStopAtTheReadBudget) {
  // Every section claims the rest of the file as its data: read in full, the chain would cost
  // the file size times the number of sections. The call stops once it has read its budget.
  constexpr int kSections = 10000;
  FileBuilder file(kBody);
  int64_t prev = 0;
  for (int i = 1; i <= kSections; ++i) {
    const std::string link = prev > 0 ? " /Prev " + std::to_string(prev) : "";
    // /Length 99999999 runs far past the three data bytes, across every older section to the end
    // of the file.
    prev = file.Add(std::to_string(i) + " 0 obj\n<< /Type /XRef /Size 1 /W [1 1 1] /Index [" +
                    std::to_string(i) + " 1] /Length 99999999" + link + " >>\nstream\n" +
                    std::string("\1\0\0", 3));
  }
  const xreftest::Recording rec = xreftest::Read(file.Finish(prev));
  EXPECT_FALSE(rec.ok);
  ASSERT_FALSE(rec.items.empty());
  // Fewer items than sections: the budget ran out before the oldest ones were reached.
  EXPECT_LT(rec.items.size(), static_cast<size_t>(kSections));
  EXPECT_EQ(rec.items.front().O, kSections);  // newest first, as far as the budget reached
}

TEST(XRefReaderHybrid, StreamEntriesInUseWinOverFreeClassicOnes) {
  FileBuilder file(kBody);
  // The stream: 2 compressed, 3 free, 4 in use; and its own /Prev to an older table.
  const int64_t old = file.Add("xref\n2 3\n" + Entry(500, 0, 'n') + Entry(600, 0, 'n') + Entry(700, 0, 'n') +
                               "trailer\n<< /Size 5 >>\n");
  // The stream gives 2 as compressed in stream 7 at index 0, 3 as free with generation 1, and 4 as
  // in use at 80.
  const int64_t stm = file.XRefStream(8, "/Size 5 /W [1 2 1] /Index [2 3] /Prev " + std::to_string(old),
                                      Record({{2, 1}, {7, 2}, {0, 1}}) + Record({{0, 1}, {0, 2}, {1, 1}}) +
                                          Record({{1, 1}, {80, 2}, {0, 1}}));
  // The classic table gives 2 and 3 as free, as hybrid writers do; it repeats the stream's /Prev.
  const int64_t classic = file.Add("xref\n0 4\n" + Entry(0, 65535, 'f') + Entry(17, 0, 'n') +
                                   Entry(0, 1, 'f') + Entry(0, 1, 'f') + "trailer\n<< /Size 5 /XRefStm " +
                                   std::to_string(stm) + " /Prev " + std::to_string(old) + " >>\n");
  const xreftest::Recording rec = xreftest::Read(file.Finish(classic));
  EXPECT_TRUE(rec.ok);
  EXPECT_TRUE(rec.hybrid);
  // The classic section reports 0, 1 and 3, but not its free entry for 2, because the stream has 2
  // in use. The free 3 in both is kept. The stream follows the classic section, and the table that
  // both name in /Prev is read only once.
  const std::vector<std::string> expected = {
      "R " + std::to_string(classic), "I 0 0 65535 f", "I 1 17 0 n",  "I 3 0 1 f",   "T",
      "R " + std::to_string(stm),     "I 2 7 0 c",     "I 3 0 1 f",   "I 4 80 0 n",  "T",
      "R " + std::to_string(old),     "I 2 500 0 n",   "I 3 600 0 n", "I 4 700 0 n", "T"};
  EXPECT_EQ(rec.events, expected);
  // The classic trailer comes first, so owners keep it as the document's trailer.
  EXPECT_NE(rec.trailers[0].find("/XRefStm"), std::string::npos);
  // The view keeps the first entry for each number.
  const std::map<int32_t, std::string> view = xreftest::InUseView(rec.items);
  EXPECT_EQ(view.at(2), "0: compressed; stream = 7, index = 0");
  // 3 is absent because its first entry, from the classic section, is free, even though the oldest
  // table has it in use.
  EXPECT_EQ(view.count(3), 0u);
}

// A stream of a given size that holds zeros except where chunks are placed: a file past 4 GiB
// without the disk space.
class SparseStream : public TStream {
 public:
  // Chunks are keyed by their start offset. The file's size is given, not derived from the chunks.
  SparseStream(int64_t size, std::map<int64_t, std::string> chunks)
      : size_(size), chunks_(std::move(chunks)) {}
  int64_t Read(void* buffer, int64_t count) override {
    // The count is clamped to the bytes left, never below 0, so a read at or past the end returns
    // 0.
    const int64_t n = std::clamp<int64_t>(std::min(count, size_ - pos_), 0, count);
    auto* out = static_cast<char*>(buffer);
    // Gaps between chunks read as zero bytes. Each overlapping chunk is then copied over them.
    std::memset(out, 0, static_cast<size_t>(n));
    for (const auto& [at, text] : chunks_) {
      // The overlap of the chunk with [pos_, pos_ + n). For example, a 10-byte chunk at 100 read
      // with pos_ = 95 and n = 10 gives from = 100 and to = 105. That copies 5 bytes to out + 5
      // from the chunk's start.
      const int64_t from = std::max(at, pos_);
      const int64_t to = std::min(at + static_cast<int64_t>(text.size()), pos_ + n);
      if (from < to)
        std::memcpy(out + (from - pos_), text.data() + (from - at), static_cast<size_t>(to - from));
    }
    pos_ += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    // The position is kept at 0 or above but may go past the size. Read then answers 0.
    pos_ = std::max<int64_t>(0, (origin == TSeekOrigin::soBeginning ? 0
                                 : origin == TSeekOrigin::soCurrent ? pos_
                                                                    : size_) +
                                    offset);
    return pos_;
  }
  int64_t GetSize() override { return size_; }
  void SetSize(int64_t) override {}

 private:
  int64_t size_;
  std::map<int64_t, std::string> chunks_;
  int64_t pos_ = 0;
};

TEST(XRefReaderLargeFiles, OffsetsPastFourGiB) {
  constexpr int64_t kTable = 5000000000;   // classic table
  constexpr int64_t kStream = 4600000000;  // older cross-reference stream
  // The table's entry for 1 names 4999999000, and its /Prev names the stream at 4600000000.
  // Neither fits in 32 bits.
  const std::string table = "xref\n0 2\n" + Entry(0, 65535, 'f') + Entry(4999999000, 0, 'n') +
                            "trailer\n<< /Size 3 /Prev " + std::to_string(kStream) + " >>\n";
  // /W [1 5 1] makes one 7-byte record, matching /Length 7. Its 5-byte offset 4700000000 is for
  // object 2.
  const std::string stream =
      "3 0 obj\n<< /Type /XRef /Size 3 /W [1 5 1] /Index [2 1] /Length 7 >>\nstream\n" +
      Record({{1, 1}, {4700000000, 5}, {0, 1}}) + "\nendstream\nendobj\n";
  const std::string tail = "startxref\n" + std::to_string(kTable) + "\n%%EOF\n";
  constexpr int64_t kSize = 5000001000;
  SparseStream file(
      kSize,
      {{0, kBody}, {kStream, stream}, {kTable, table}, {kSize - static_cast<int64_t>(tail.size()), tail}});
  const xreftest::Recording rec = xreftest::ReadWith(file);
  // The startxref value past 4 GiB is found through the stream's own Seek and Read.
  EXPECT_EQ(rec.start, kTable);
  EXPECT_TRUE(rec.ok);
  // 0 and 1 come from the table and 2 from the older stream.
  EXPECT_EQ(rec.items,
            (std::vector<Item>{{0, 0, 65535, 'f'}, {1, 4999999000, 0, 'n'}, {2, 4700000000, 0, 'n'}}));
}

}  // namespace
}  // namespace zenta
