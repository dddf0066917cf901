#pragma once
// Helpers shared by the cross-reference and repair tests: a recorder of the reader's events, the
// "first entry per number wins" view the owners build from them, qpdf's view of the same file,
// and a builder of small files with classic tables or cross-reference streams.
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/io/TStream.h"
#include "engine/xref/TPDFXRefReader.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace xreftest {

struct Item {
  int32_t O;
  int64_t N;
  int32_t G;
  char T;
  bool operator==(const Item&) const = default;
};

// Every event in order, one line each, for order checks: "R pos", "I O N G T", "T <trailer>".
struct Recording {
  std::vector<Item> items;
  std::vector<std::string> trailers;
  std::vector<int64_t> reads;
  std::vector<std::string> events;
  bool ok = false;
  bool hybrid = false;
  int64_t start = 0;
};

inline Recording ReadWith(zenta::TStream& stream, bool useStart = false, int64_t start = 0) {
  Recording rec;
  zenta::TPDFXRefReader reader(stream);
  reader.OnXRefItem = [&](int32_t O, int64_t N, int32_t G, char T) {
    rec.items.push_back({O, N, G, T});
    rec.events.push_back("I " + std::to_string(O) + " " + std::to_string(N) + " " + std::to_string(G) + " " +
                         T);
  };
  reader.OnXRefTrailer = [&](const std::string& text) {
    rec.trailers.push_back(text);
    rec.events.push_back("T");
  };
  reader.OnXRefRead = [&](int64_t pos) {
    rec.reads.push_back(pos);
    rec.events.push_back("R " + std::to_string(pos));
  };
  rec.start = useStart ? start : reader.FindXRefPos();
  rec.ok = reader.ReadXRef(rec.start);
  rec.hybrid = reader.Hybrid();
  return rec;
}

inline Recording Read(const std::string& bytes) {
  zenta::TMemoryStream stream(bytes);
  return ReadWith(stream);
}

inline Recording ReadFrom(const std::string& bytes, int64_t start) {
  zenta::TMemoryStream stream(bytes);
  return ReadWith(stream, true, start);
}

// What an owner keeps: the first entry reported per object number (newest section first), with
// the in-use entries written as qpdf --show-xref describes them.
inline std::map<int32_t, std::string> InUseView(const std::vector<Item>& items) {
  std::map<int32_t, Item> first;
  for (const Item& item : items) first.emplace(item.O, item);
  std::map<int32_t, std::string> view;
  for (const auto& [number, item] : first) {
    if (item.T == 'n')
      view[number] = std::to_string(item.G) + ": uncompressed; offset = " + std::to_string(item.N);
    else if (item.T == 'c')
      view[number] =
          "0: compressed; stream = " + std::to_string(item.N) + ", index = " + std::to_string(item.G);
  }
  return view;
}

// qpdf's in-use entries of a file, in the same form. Clean tells whether qpdf read the file
// without a warning.
inline std::map<int32_t, std::string> QpdfView(const std::filesystem::path& file, bool& clean) {
  const testenv::CommandResult result = testenv::RunCommand({"qpdf", "--show-xref", file.string()});
  clean = result.exitCode == 0 && result.output.find("WARNING") == std::string::npos;
  std::map<int32_t, std::string> view;
  std::istringstream lines(result.output);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t slash = line.find('/');
    const bool inUse =
        line.find(": uncompressed;") != std::string::npos || line.find(": compressed;") != std::string::npos;
    if (slash == std::string::npos || !inUse) continue;
    view[std::stoi(line.substr(0, slash))] = line.substr(slash + 1);
  }
  return view;
}

// A small file assembled in memory (with the tests' one PDF builder): objects, then
// cross-reference sections pointing at them.
class FileBuilder {
 public:
  explicit FileBuilder(std::string header = "%PDF-1.5\n") : pdf_(std::move(header)) {}

  int64_t Add(const std::string& text) { return pdf_.Raw(text); }
  // "n 0 obj <body> endobj"; returns the offset of the header.
  int64_t Object(int num, const std::string& body) { return pdf_.Object(num, body); }
  // A cross-reference stream object with raw (unfiltered) records.
  int64_t XRefStream(int num, const std::string& dictEntries, const std::string& records) {
    return pdf_.RawXRefStream(num, dictEntries, records);
  }
  std::string Finish(int64_t startxref) const {
    testpdf::TestPdf finished = pdf_;
    finished.StartXRef(startxref);
    return finished.bytes;
  }
  const std::string& Text() const { return pdf_.bytes; }

 private:
  testpdf::TestPdf pdf_;
};

// Big-endian record fields of the given widths.
inline std::string Record(std::initializer_list<std::pair<uint64_t, int>> fields) {
  std::string out;
  for (const auto& [value, width] : fields)
    for (int i = width - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace xreftest
