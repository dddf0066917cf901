#pragma once
// The one builder of small hand-made PDF files for the C++ tests: objects appended one by one with
// their offsets recorded, classic tables, object streams and cross-reference streams written
// exactly as a test needs them (also wrongly, on purpose), so that every position in a test file is
// known. The direct-access, document and cross-reference tests all build their files with it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testpdf {

struct XRefRow {
  int32_t number;
  int64_t field2;  // offset, next free number or object-stream number
  int32_t field3;  // generation or index
  char kind;       // 'n', 'f', 'c'
};

inline std::string Pad(int64_t value, int width) {
  std::string digits = std::to_string(value);
  return digits.size() >= static_cast<size_t>(width)
             ? digits
             : std::string(static_cast<size_t>(width) - digits.size(), '0') + digits;
}

class TestPdf {
 public:
  explicit TestPdf(std::string header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") : bytes(std::move(header)) {}

  // Appends "num gen obj" LF body LF "endobj" LF; returns the object's offset.
  int64_t Object(int32_t number, const std::string& body, int32_t generation = 0) {
    const auto at = static_cast<int64_t>(bytes.size());
    bytes += std::to_string(number) + " " + std::to_string(generation) + " obj\n" + body + "\nendobj\n";
    offsets[number] = at;
    return at;
  }
  // Appends Text as it is; returns its offset.
  int64_t Raw(const std::string& text) {
    const auto at = static_cast<int64_t>(bytes.size());
    bytes += text;
    return at;
  }
  int64_t Size() const { return static_cast<int64_t>(bytes.size()); }

  // Rows for every object appended so far plus the free head, in number order.
  std::vector<XRefRow> InUseRows() const {
    std::vector<XRefRow> rows{{0, 0, 65535, 'f'}};
    for (const auto& [number, offset] : offsets) rows.push_back({number, offset, 0, 'n'});
    return rows;
  }

  // A classic section: one subsection per run of consecutive numbers; returns its offset.
  int64_t ClassicSection(const std::vector<XRefRow>& rows, const std::string& trailerEntries) {
    const auto at = static_cast<int64_t>(bytes.size());
    bytes += "xref\n";
    for (size_t i = 0; i < rows.size();) {
      size_t j = i + 1;
      while (j < rows.size() && rows[j].number == rows[j - 1].number + 1) ++j;
      bytes += std::to_string(rows[i].number) + " " + std::to_string(j - i) + "\n";
      for (size_t k = i; k < j; ++k)
        bytes += Pad(rows[k].field2, 10) + " " + Pad(rows[k].field3, 5) + " " + rows[k].kind + " \n";
      i = j;
    }
    bytes += "trailer\n<< " + trailerEntries + " >>\n";
    return at;
  }
  void StartXRef(int64_t at) { bytes += "startxref\n" + std::to_string(at) + "\n%%EOF\n"; }

  // A cross-reference stream object (uncompressed, /W [1 4 2]); returns its offset.
  int64_t XRefStream(int32_t number, const std::vector<XRefRow>& rows, const std::string& extraEntries) {
    return Object(number, "<< /Type /XRef /W [1 4 2] /Index [" + IndexOf(rows) + "] /Length " +
                              std::to_string(Records(rows).size()) + " " + extraEntries + " >>\nstream\n" +
                              Records(rows) + "\nendstream");
  }
  // A cross-reference stream object with the records given as raw bytes; returns its offset.
  int64_t RawXRefStream(int32_t number, const std::string& dictEntries, const std::string& records) {
    return Object(number, "<< /Type /XRef " + dictEntries + " /Length " + std::to_string(records.size()) +
                              " >>\nstream\n" + records + "\nendstream");
  }

  // The /Index pairs of Rows: one (first, count) per run of consecutive numbers.
  static std::string IndexOf(const std::vector<XRefRow>& rows) {
    std::string index;
    for (size_t i = 0; i < rows.size();) {
      size_t j = i + 1;
      while (j < rows.size() && rows[j].number == rows[j - 1].number + 1) ++j;
      index += std::to_string(rows[i].number) + " " + std::to_string(j - i) + " ";
      i = j;
    }
    return index;
  }
  // The records of Rows in the /W [1 4 2] layout.
  static std::string Records(const std::vector<XRefRow>& rows) {
    std::string data;
    for (const XRefRow& row : rows) {
      data += static_cast<char>(row.kind == 'f' ? 0 : row.kind == 'n' ? 1 : 2);
      for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>((row.field2 >> shift) & 0xFF);
      data += static_cast<char>((row.field3 >> 8) & 0xFF);
      data += static_cast<char>(row.field3 & 0xFF);
    }
    return data;
  }

  std::string bytes;
  std::map<int32_t, int64_t> offsets;
};

// The body of an object stream holding Objects (number, text) in order, uncompressed.
// Type and a stated count other than the real one make broken object streams on purpose.
inline std::string ObjectStreamBody(const std::vector<std::pair<int32_t, std::string>>& objects,
                                    const std::string& type = "ObjStm", int statedCount = -1) {
  std::string header;
  std::string data;
  for (const auto& [number, text] : objects) {
    header += std::to_string(number) + " " + std::to_string(data.size()) + " ";
    data += text + "\n";
  }
  const size_t count = statedCount < 0 ? objects.size() : static_cast<size_t>(statedCount);
  return "<< /Type /" + type + " /N " + std::to_string(count) + " /First " + std::to_string(header.size()) +
         " /Length " + std::to_string(header.size() + data.size()) + " >>\nstream\n" + header + data +
         "\nendstream";
}

}  // namespace testpdf
