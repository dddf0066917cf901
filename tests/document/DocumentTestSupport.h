#pragma once
// Small hand-made PDF files for the document tests: objects placed at known offsets with a classic
// cross-reference table or a cross-reference stream written by these helpers, so that every
// position in a test file is exact.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TestPdfBuilder.h"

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
  return testpdf::Pad(value, static_cast<int>(width));
}

// Places every entry's text in order after Header and returns the rows of a table for numbers
// 0 .. Size - 1: in use where an entry was placed, compressed where it names a stream, else free.
inline std::vector<testpdf::XRefRow> PlaceEntries(testpdf::TestPdf& Pdf, const std::vector<Entry>& entries,
                                                  int size) {
  std::vector<int64_t> offsets;
  for (const Entry& entry : entries) offsets.push_back(Pdf.Raw(entry.text));
  std::vector<testpdf::XRefRow> rows;
  for (int number = 0; number < size; ++number) {
    testpdf::XRefRow row{number, 0, number == 0 ? 65535 : 0, 'f'};
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].number != number) continue;
      row = entries[i].text.empty() ? testpdf::XRefRow{number, entries[i].stream, entries[i].index, 'c'}
                                    : testpdf::XRefRow{number, offsets[i], entries[i].generation, 'n'};
    }
    rows.push_back(row);
  }
  return rows;
}

inline int SizeOf(const std::vector<Entry>& entries, int atLeast) {
  int size = atLeast;
  for (const Entry& entry : entries) size = std::max(size, entry.number + 1);
  return size;
}

// A file with a classic table: every entry is placed in order after the header. Entries for
// numbers that are missing are free. TrailerEntries go into the trailer with /Size.
inline std::string ClassicPdf(const std::vector<Entry>& entries, const std::string& trailerEntries,
                              const std::string& header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") {
  testpdf::TestPdf pdf(header);
  const int size = SizeOf(entries, 1);
  std::vector<testpdf::XRefRow> rows = PlaceEntries(pdf, entries, size);
  // Numbers that are missing are free entries of generation 65535, as this table has always had them.
  for (testpdf::XRefRow& row : rows)
    if (row.kind == 'f') row.field3 = 65535;
  pdf.StartXRef(pdf.ClassicSection(rows, "/Size " + std::to_string(size) + " " + trailerEntries));
  return pdf.bytes;
}

// A file with a cross-reference stream (number xrefNumber, unfiltered, /W [1 4 2]).
inline std::string XRefStreamPdf(const std::vector<Entry>& entries, const std::string& trailerEntries,
                                 int xrefNumber) {
  testpdf::TestPdf pdf("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
  const int size = SizeOf(entries, xrefNumber + 1);
  std::vector<testpdf::XRefRow> rows = PlaceEntries(pdf, entries, size);
  const int64_t xref = pdf.Size();
  rows[static_cast<size_t>(xrefNumber)] = {xrefNumber, xref, 0, 'n'};
  pdf.RawXRefStream(xrefNumber, "/Size " + std::to_string(size) + " /W [1 4 2] " + trailerEntries,
                    testpdf::TestPdf::Records(rows));
  pdf.StartXRef(xref);
  return pdf.bytes;
}

// The catalog (1) and an empty page tree (2) that a document needs to load.
inline std::vector<Entry> WithCatalog(std::vector<Entry> more) {
  std::vector<Entry> entries = {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")),
                                Plain(2, Obj(2, "<< /Type /Pages /Kids [ ] /Count 0 >>"))};
  entries.insert(entries.end(), more.begin(), more.end());
  return entries;
}

}  // namespace doctest
