// The cross-reference reader and the repair scan on files written by real tools: qpdf's layouts
// (classic table, cross-reference streams, linearized, QDF) and the updates of our generator
// script (incremental, hybrid, a /Prev loop), then damaged copies of them. What the reader reports
// (first entry per number, as the owners keep it) must agree with qpdf --show-xref.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/xref/TVRXRawAnalyser.h"
#include "tests/xref/XRefTestSupport.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using xreftest::Recording;

struct Variants {
  testenv::ScratchDir dir;
  std::map<std::string, fs::path> files;
};

// Every layout, made once from the hand-written source; their folder goes with the process.
const Variants& MakeVariants() {
  static Variants made;
  static const Variants* variants = [] {
    Variants* v = &made;
    const fs::path source = testenv::FixtureDir() / "xref" / "pages.pdf";
    const fs::path script = testenv::FixtureDir() / "xref" / "make_variants.py";
    const std::vector<std::pair<std::string, std::vector<std::string>>> qpdf = {
        {"classic", {"--object-streams=disable"}},
        {"streams", {"--object-streams=generate"}},
        {"linearized", {"--linearize"}},
        {"linearized-streams", {"--linearize", "--object-streams=generate"}},
        {"qdf", {"--qdf"}},
    };
    for (const auto& [name, options] : qpdf) {
      std::vector<std::string> argv = {"qpdf"};
      argv.insert(argv.end(), options.begin(), options.end());
      argv.push_back(source.string());
      argv.push_back((v->dir / (name + ".pdf")).string());
      testenv::RunCommand(argv);  // the source has no table of its own: qpdf warns and rebuilds it
      v->files[name] = v->dir / (name + ".pdf");
    }
    const std::vector<std::pair<std::string, std::string>> generated = {{"incremental", "classic"},
                                                                        {"incremental-stream", "streams"},
                                                                        {"hybrid", "classic"},
                                                                        {"prev-loop", "classic"}};
    for (const auto& [kind, base] : generated) {
      const fs::path out = v->dir / (kind + ".pdf");
      const testenv::CommandResult made =
          testenv::RunCommand({"python3", script.string(), kind, v->files[base].string(), out.string()});
      if (made.exitCode == 0) v->files[kind] = out;
    }
    return v;
  }();
  return *variants;
}

#define REQUIRE_VARIANT_TOOLS() \
  REQUIRE_TOOL("qpdf");         \
  REQUIRE_TOOL("python3")

std::map<int32_t, std::string> QpdfView(const fs::path& file) {
  bool clean = false;
  std::map<int32_t, std::string> view = xreftest::QpdfView(file, clean);
  EXPECT_TRUE(clean) << "qpdf warned about " << file;
  return view;
}

TEST(XRefFixtures, AgreeWithQpdf) {
  REQUIRE_VARIANT_TOOLS();
  const Variants& v = MakeVariants();
  for (const std::string name : {"classic", "streams", "linearized", "linearized-streams", "qdf",
                                 "incremental", "incremental-stream", "hybrid"}) {
    ASSERT_TRUE(v.files.count(name)) << name;
    const fs::path& file = v.files.at(name);
    const Recording rec = xreftest::Read(testenv::ReadFile(file));
    EXPECT_TRUE(rec.ok) << name;
    EXPECT_EQ(rec.hybrid, name == "hybrid") << name;
    EXPECT_EQ(xreftest::InUseView(rec.items), QpdfView(file)) << name;
    ASSERT_FALSE(rec.trailers.empty()) << name;
    EXPECT_NE(rec.trailers[0].find("/Root"), std::string::npos) << name;
    // Every section is read once.
    const std::set<int64_t> distinct(rec.reads.begin(), rec.reads.end());
    EXPECT_EQ(distinct.size(), rec.reads.size()) << name;
  }
}

TEST(XRefFixtures, PrevLoopReadsEverySectionOnce) {
  REQUIRE_VARIANT_TOOLS();
  const Variants& v = MakeVariants();
  ASSERT_TRUE(v.files.count("prev-loop"));
  const Recording rec = xreftest::Read(testenv::ReadFile(v.files.at("prev-loop")));
  EXPECT_TRUE(rec.ok);
  EXPECT_EQ(rec.reads.size(), 3u);
  EXPECT_EQ(std::set<int64_t>(rec.reads.begin(), rec.reads.end()).size(), 3u);
  // qpdf gives up on the loop and rebuilds the table from the objects; the newest copy of every
  // object is what the reader's first entries name too.
  bool clean = false;
  EXPECT_EQ(xreftest::InUseView(rec.items), xreftest::QpdfView(v.files.at("prev-loop"), clean));
}

// The startxref value rewritten (the digits may change in number; nothing after them matters).
std::string WithStartXRef(const std::string& file, int64_t value) {
  const size_t keyword = file.rfind("startxref");
  const size_t digits = file.find_first_of("0123456789", keyword);
  const size_t end = file.find_first_not_of("0123456789", digits);
  return file.substr(0, digits) + std::to_string(value) + file.substr(end);
}

int64_t StartXRef(const std::string& file) {
  const size_t keyword = file.rfind("startxref");
  return std::stoll(file.substr(file.find_first_of("0123456789", keyword)));
}

TEST(XRefFixtures, DamagedEndsAndPositions) {
  REQUIRE_VARIANT_TOOLS();
  const Variants& v = MakeVariants();
  for (const std::string name : {"classic", "streams", "incremental-stream"}) {
    const std::string intact = testenv::ReadFile(v.files.at(name));
    const auto expected = xreftest::InUseView(xreftest::Read(intact).items);
    ASSERT_FALSE(expected.empty()) << name;
    // The keyword the reader looks for near the startxref value: "xref" or the " obj" of a stream.
    const int64_t start = StartXRef(intact);
    const auto keyword = static_cast<int64_t>(intact.compare(static_cast<size_t>(start), 4, "xref") == 0
                                                  ? start
                                                  : intact.find(" obj", static_cast<size_t>(start)));
    std::string garbage(5000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 7 % 251);

    const std::vector<std::pair<std::string, std::string>> readable = {
        {"cut end marker", intact.substr(0, intact.rfind("%%EOF")) + "%%EO"},
        {"trailing garbage", intact + garbage},
        {"startxref 10 early", WithStartXRef(intact, keyword - 10)},
        {"startxref 10 late", WithStartXRef(intact, keyword + 10)},
        {"startxref 3 late", WithStartXRef(intact, keyword + 3)},
    };
    for (const auto& [damage, bytes] : readable) {
      const Recording rec = xreftest::Read(bytes);
      EXPECT_TRUE(rec.ok) << name << ": " << damage;
      EXPECT_EQ(xreftest::InUseView(rec.items), expected) << name << ": " << damage;
    }
    const Recording late = xreftest::Read(WithStartXRef(intact, keyword + 11));
    EXPECT_FALSE(late.ok) << name;
    EXPECT_EQ(late.reads, (std::vector<int64_t>{keyword + 11, -(keyword + 11)})) << name;
  }
}

TEST(XRefFixtures, TwentyOneByteEntries) {
  REQUIRE_VARIANT_TOOLS();
  const Variants& v = MakeVariants();
  const std::string intact = testenv::ReadFile(v.files.at("classic"));
  // Every entry line ends in " \r\n" instead of " \n". The table stays where it was; only the
  // trailer after it moves.
  const size_t table = intact.rfind("\nxref\n");
  const size_t trailer = intact.find("trailer", table);
  std::string entries = intact.substr(table, trailer - table);
  for (size_t at = entries.find(" \n"); at != std::string::npos; at = entries.find(" \n", at + 3))
    entries.replace(at, 2, " \r\n");
  const std::string wide = intact.substr(0, table) + entries + intact.substr(trailer);
  const Recording rec = xreftest::Read(wide);
  EXPECT_TRUE(rec.ok);
  EXPECT_EQ(xreftest::InUseView(rec.items), QpdfView(v.files.at("classic")));
}

struct Header {
  int32_t num;
  int64_t loc;
  bool operator<(const Header& o) const { return std::tie(num, loc) < std::tie(o.num, o.loc); }
  bool operator==(const Header&) const = default;
};

std::vector<Header> Repair(const std::string& bytes, std::string* trailer = nullptr) {
  TMemoryStream stream(bytes);
  TVRXRawAnalyser analyser;
  analyser.LoadFromStream(stream);
  std::vector<Header> found;
  for (int32_t i = 0; i < analyser.ObjectCount(); ++i)
    found.push_back({analyser.GetObjNum(i), analyser.GetLocation(i)});
  if (trailer != nullptr) *trailer = analyser.Trailer();
  return found;
}

// qpdf's uncompressed objects as (number, offset + Shift), in file order.
std::vector<Header> QpdfHeaders(const fs::path& file, int64_t shift, int64_t before) {
  std::vector<Header> headers;
  for (const auto& [number, text] : QpdfView(file)) {
    const size_t at = text.find("offset = ");
    if (at == std::string::npos) continue;
    const int64_t offset = std::stoll(text.substr(at + 9));
    if (offset < before) headers.push_back({number, offset + shift});
  }
  std::sort(headers.begin(), headers.end(), [](const Header& a, const Header& b) { return a.loc < b.loc; });
  return headers;
}

TEST(XRefFixtures, RepairOfShiftedAndTruncatedFiles) {
  REQUIRE_VARIANT_TOOLS();
  const Variants& v = MakeVariants();
  const fs::path& file = v.files.at("classic");
  const std::string intact = testenv::ReadFile(file);

  // Junk before the header moves every object: the table's offsets and startxref miss.
  const std::string junk(100, '#');
  const std::string shifted = junk + intact;
  EXPECT_FALSE(xreftest::Read(shifted).ok);
  std::string trailer;
  EXPECT_EQ(Repair(shifted, &trailer), QpdfHeaders(file, 100, INT64_MAX));
  EXPECT_NE(trailer.find("/Root"), std::string::npos);
  EXPECT_EQ(trailer.substr(0, 2), "<<");

  // Cut in the middle: no end marker, no table; the objects before the cut are still found.
  const auto cut = static_cast<int64_t>(intact.size() / 2);
  const std::string truncated = intact.substr(0, static_cast<size_t>(cut));
  EXPECT_FALSE(xreftest::Read(truncated).ok);
  const std::vector<Header> found = Repair(truncated, &trailer);
  EXPECT_EQ(found, QpdfHeaders(file, 0, cut - 10));
  EXPECT_TRUE(trailer.empty());
}

TEST(XRefFixtures, RepairOfAnUpdatedFileListsEveryCopy) {
  REQUIRE_VARIANT_TOOLS();
  const Variants& v = MakeVariants();
  const fs::path& file = v.files.at("incremental");
  const std::string bytes = testenv::ReadFile(file);
  std::string trailer;
  const std::vector<Header> found = Repair(bytes, &trailer);
  // The last copy of each number in file order is the one the newest table names.
  std::map<int32_t, int64_t> last;
  for (const Header& h : found) last[h.num] = h.loc;
  for (const auto& [number, text] : QpdfView(file)) {
    ASSERT_TRUE(last.count(number)) << number;
    EXPECT_EQ(text, "0: uncompressed; offset = " + std::to_string(last[number])) << number;
  }
  // The newest trailer is the one kept.
  EXPECT_NE(trailer.find("/Prev"), std::string::npos);
  EXPECT_EQ(trailer, bytes.substr(bytes.rfind("<<", bytes.rfind(">>")), trailer.size()));
}

}  // namespace
}  // namespace zenta
