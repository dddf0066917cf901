// The repair scan on small files built in memory: which "n g obj" headers it accepts, where it
// puts them, headers across its read blocks, and the trailer dictionary it keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/TStream.h"
#include "engine/xref/TVRXRawAnalyser.h"

namespace zenta {
namespace {

// One header as the scan reports it: object number, generation, and byte offset.
struct Found {
  int32_t num;
  int32_t gen;
  int64_t loc;
  bool operator==(const Found&) const = default;
};

// Lets gtest print Found values when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Found& f) {
  return out << "(" << f.num << " " << f.gen << " @" << f.loc << ")";
}

// Copies every header the analyser found, in its own order, and optionally its trailer text.
std::vector<Found> Scan(const std::string& bytes, std::string* trailer = nullptr) {
  TMemoryStream stream(bytes);
  TVRXRawAnalyser analyser;
  analyser.LoadFromStream(stream);
  std::vector<Found> found;
  for (int32_t i = 0; i < analyser.ObjectCount(); ++i)
    found.push_back({analyser.GetObjNum(i), analyser.GetGenNum(i), analyser.GetLocation(i)});
  // Outside the range the getters answer 0.
  EXPECT_EQ(analyser.GetObjNum(-1), 0);
  EXPECT_EQ(analyser.GetLocation(analyser.ObjectCount()), 0);
  // The caller passes a string only when it wants the trailer.
  if (trailer != nullptr) *trailer = analyser.Trailer();
  return found;
}

// The pad ends in "endobj" with no line end, so a header appended without one is glued to it.
const std::string kPad = "%PDF-1.4\n% padding so that every header has its 47 bytes\nendobj";

TEST(RawAnalyserHeaders, WhiteSpaceAndWindowRules) {
  struct Case {
    const char* name;
    std::string header;  // appended to kPad
    std::vector<std::pair<int32_t, int32_t>> expected;
  };
  // A header needs white space before its number and at least one blank before "obj". Tab, form
  // feed and NUL count as white space. 43 blanks between the numbers are accepted, but 44 put the
  // object number out of reach.
  const std::vector<Case> cases = {
      {"line end before", "\n12 0 obj", {{12, 0}}},
      {"glued to endobj", "12 0 obj", {}},
      {"two blanks before obj", "\n12 0  obj", {{12, 0}}},
      {"CR LF before obj", "\n12 0\r\nobj", {{12, 0}}},
      {"tab, form feed and NUL", std::string("\t12\f7\0obj", 9), {{12, 7}}},
      {"no blank before obj", "\n12 0obj", {}},
      {"one number only", "\n12 obj", {}},
      {"letters for numbers", "\nx 0 obj\n12 a obj", {}},
      {"object number too large", "\n99999999999 0 obj", {}},
      {"largest object number", "\n2147483647 65535 obj", {{2147483647, 65535}}},
      {"generation after 43 blanks", "\n1" + std::string(43, ' ') + "0 obj", {{1, 0}}},
      {"generation after 44 blanks", "\n1" + std::string(44, ' ') + "0 obj", {}},
      {"an o at the very end", "\n1 0 o", {}},
      {"obj at the very end", "\n1 0 obj", {{1, 0}}},
      // The window's first byte is white space and the digits after it fill it up to " obj":
      // no room is left for an object number.
      {"generation filling the window", "\n" + std::string(45, '1') + " obj", {}},
      {"blanks filling the window", std::string(46, ' ') + "obj", {}},
  };
  for (const Case& c : cases) {
    // Each header is followed by a line end, except where a case ends its own header earlier.
    const std::vector<Found> found = Scan(kPad + c.header + "\n");
    ASSERT_EQ(found.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].num, c.expected[i].first) << c.name;
      EXPECT_EQ(found[i].gen, c.expected[i].second) << c.name;
      // The location is the first digit of the object number.
      const std::string digits = std::to_string(c.expected[i].first);
      // The location is checked against the text without the trailing line end; the offsets are
      // the same.
      EXPECT_EQ((kPad + c.header).compare(static_cast<size_t>(found[i].loc), digits.size(), digits), 0)
          << c.name;
    }
  }
}

TEST(RawAnalyserHeaders, StartOfFileAndRepeatedObjects) {
  const std::string body =
      "\n<< /Type /Catalog >>\nendobj\n2 0 obj\n(first)\nendobj\n2 0 obj\n(second)\nendobj\n";
  // Without the "%PDF" line the first header starts at byte 0 with nothing before it, and it is
  // still accepted.
  for (const std::string head : {"", "%PDF-1.4\n"}) {
    const std::string file = head + "1 0 obj" + body;
    const auto first = static_cast<int64_t>(file.find("2 0 obj"));
    const auto second = static_cast<int64_t>(file.rfind("2 0 obj"));
    const auto start = static_cast<int64_t>(head.size());
    // Both copies of object 2 are listed, in file order, with no duplicates removed.
    EXPECT_EQ(Scan(file), (std::vector<Found>{{1, 0, start}, {2, 0, first}, {2, 0, second}})) << head;
  }
}

TEST(RawAnalyserHeaders, HeadersAcrossReadBlocks) {
  // The scan reads large blocks; a header is found wherever it falls, each exactly once.
  const std::string header = "\n42 3 obj";
  for (int64_t blockEdge : {int64_t{2048}, int64_t{1} << 20, int64_t{2} << 20}) {
    for (int64_t shift = -12; shift <= 3; ++shift) {
      const int64_t at = blockEdge + shift;  // where the "o" of "obj" lands
      // "\n" lands at at - 6, so "o" lands at at and the "4" of 42 at at - 5.
      std::string file(static_cast<size_t>(at - 6), 'x');
      file += header + "\n" + std::string(100, 'y');
      EXPECT_EQ(Scan(file), (std::vector<Found>{{42, 3, at - 5}})) << "o at " << at;
    }
  }
}

TEST(RawAnalyserTrailer, BalancedDictionaryOfTheLastTrailer) {
  struct Case {
    const char* name;
    std::string tail;
    std::string expected;
  };
  // ">>" inside a string and inside a comment must not close the dictionary.
  const std::string nested =
      "<< /Size 3 /Root 1 0 R /Info << /Title (a >> b) /Nested << /X 1 >> >>\n"
      "   /Encrypt << /Filter /Standard /O <0011> >> % >> in a comment\n /ID [<ab> <cd>] >>";
  std::string longInfo = "<< /Size 3 /Info << ";
  for (int i = 0; i < 400; ++i) longInfo += "/K" + std::to_string(i) + " (v) ";
  longInfo += ">> /Root 1 0 R >>";
  // The last trailer's dictionary is kept whole, even past 2048 bytes. With no trailer, no
  // dictionary, or only ">" the result is empty. An unclosed outer dictionary keeps the text up to
  // its inner ">>".
  const std::vector<Case> cases = {
      {"nested dictionaries", "trailer\n" + nested + "\nstartxref\n0\n%%EOF\n", nested},
      {"the last trailer wins", "trailer << /Size 1 >>\ntrailer\r\n<< /Size 2 >>\n%%EOF", "<< /Size 2 >>"},
      {"longer than 2048 bytes", "trailer\n" + longInfo + "\n%%EOF", longInfo},
      {"no trailer", "startxref\n0\n%%EOF", ""},
      {"no dictionary after it", "trailer\n/Size 2\n", ""},
      {"never closed", "trailer\n<< /Size 2 >", ""},
      {"outer never closed", "trailer\n<< /Size 2 /Info << /A 1 >>\n", "<< /Size 2 /Info << /A 1 >>"},
  };
  for (const Case& c : cases) {
    std::string trailer;
    // One object sits before the tail, so the scan has a header to find as well as the trailer.
    Scan(kPad + "\n1 0 obj\n<< >>\nendobj\n" + c.tail, &trailer);
    EXPECT_EQ(trailer, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zenta
