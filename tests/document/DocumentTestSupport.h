#pragma once
// Small hand-made PDF files for the document tests: objects placed at known offsets with a classic
// cross-reference table or a cross-reference stream written by these helpers, so that every
// position in a test file is exact.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace doctest {

// "N G obj", a line feed, the body, a line feed and "endobj" with a line feed.
inline std::string Obj(int number, const std::string& body, int generation = 0) {
  return std::to_string(number) + " " + std::to_string(generation) + " obj\n" + body + "\nendobj\n";
}

// An object stream holding the given (number, body) objects in order.
inline std::string ObjStm(int number, const std::vector<std::pair<int, std::string>>& objects,
                          const std::string& extraEntries = "") {
  std::string header;
  std::string data;
  for (const auto& [objNum, body] : objects) {
    header += std::to_string(objNum) + " " + std::to_string(data.size()) + " ";
    data += body + "\n";
  }
  return Obj(number, "<< /Type /ObjStm /N " + std::to_string(objects.size()) + " /First " +
                         std::to_string(header.size()) + " /Length " +
                         std::to_string(header.size() + data.size()) + " " + extraEntries + " >>\nstream\n" +
                         header + data + "\nendstream");
}

// One entry of a hand-made file: a text placed in the file under a number, or an object kept in
// an object stream (by its stream's number and its index there).
struct Entry {
  int number = 0;
  std::string text;  // the object's whole text ("N G obj ... endobj"); empty for a compressed object
  int stream = 0;
  int index = 0;
  int generation = 0;
};

inline Entry Plain(int number, std::string text, int generation = 0) {
  return {number, std::move(text), 0, 0, generation};
}
inline Entry Compressed(int number, int stream, int index) { return {number, "", stream, index, 0}; }

inline std::string Padded(int64_t value, size_t width) {
  std::string text = std::to_string(value);
  return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
}

// A file with a classic table: every entry is placed in order after the header. Entries for
// numbers that are missing are free. TrailerEntries go into the trailer with /Size.
inline std::string ClassicPdf(const std::vector<Entry>& entries, const std::string& trailerEntries,
                              const std::string& header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") {
  std::string file = header;
  int size = 1;
  std::vector<std::pair<int, int64_t>> offsets;
  for (const Entry& entry : entries) {
    offsets.emplace_back(entry.number, static_cast<int64_t>(file.size()));
    file += entry.text;
    size = std::max(size, entry.number + 1);
  }
  const size_t xref = file.size();
  file += "xref\n0 " + std::to_string(size) + "\n";
  for (int number = 0; number < size; ++number) {
    const Entry* found = nullptr;
    int64_t offset = 0;
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].number == number) {
        found = &entries[i];
        offset = offsets[i].second;
      }
    if (found == nullptr)
      file += "0000000000 65535 f \n";
    else
      file += Padded(offset, 10) + " " + Padded(found->generation, 5) + " n \n";
  }
  file += "trailer\n<< /Size " + std::to_string(size) + " " + trailerEntries + " >>\nstartxref\n" +
          std::to_string(xref) + "\n%%EOF\n";
  return file;
}

// A file with a cross-reference stream (number xrefNumber, unfiltered, /W [1 4 2]).
inline std::string XRefStreamPdf(const std::vector<Entry>& entries, const std::string& trailerEntries,
                                 int xrefNumber) {
  std::string file = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n";
  int size = xrefNumber + 1;
  std::vector<int64_t> offsets;
  for (const Entry& entry : entries) {
    offsets.push_back(static_cast<int64_t>(file.size()));
    file += entry.text;
    size = std::max(size, entry.number + 1);
  }
  const int64_t xref = static_cast<int64_t>(file.size());
  std::string data;
  const auto put = [&](int type, int64_t field2, int field3) {
    data += static_cast<char>(type);
    for (int shift = 24; shift >= 0; shift -= 8) data += static_cast<char>((field2 >> shift) & 0xFF);
    data += static_cast<char>((field3 >> 8) & 0xFF);
    data += static_cast<char>(field3 & 0xFF);
  };
  for (int number = 0; number < size; ++number) {
    bool written = false;
    if (number == xrefNumber) {
      put(1, xref, 0);
      written = true;
    }
    for (size_t i = 0; i < entries.size() && !written; ++i) {
      if (entries[i].number != number) continue;
      if (entries[i].text.empty())
        put(2, entries[i].stream, entries[i].index);
      else
        put(1, offsets[i], entries[i].generation);
      written = true;
    }
    if (!written) put(0, 0, number == 0 ? 65535 : 0);
  }
  file += std::to_string(xrefNumber) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size) +
          " /W [1 4 2] /Length " + std::to_string(data.size()) + " " + trailerEntries + " >>\nstream\n" +
          data + "\nendstream\nendobj\n";
  file += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return file;
}

// The catalog (1) and an empty page tree (2) that a document needs to load.
inline std::vector<Entry> WithCatalog(std::vector<Entry> more) {
  std::vector<Entry> entries = {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")),
                                Plain(2, Obj(2, "<< /Type /Pages /Kids [ ] /Count 0 >>"))};
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

}  // namespace doctest
