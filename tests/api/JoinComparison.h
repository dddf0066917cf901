#pragma once
// Joins of file lists made both ways, and the comparison of their outputs: the one-pass join of a
// list must write the same objects under the same numbers as joining the files pairwise, file
// after file, through files written in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/api/TZentaPDF.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/api/ApiTestSupport.h"

namespace zenta::jointest {

namespace fs = std::filesystem;
using apitest::W;

inline constexpr const char* kList = "join";

// Joins Files pairwise as the join of a list did before: the first two into a file, that file
// with the third into another, and so on. The result counts the files joined (0 when the first
// step fails); Out is written only when every step worked.
inline int32_t JoinPairwise(const std::vector<fs::path>& Files, const fs::path& Out,
                            const fs::path& Scratch) {
  TZentaPDF pdf;
  fs::path joined = Files.at(0);
  int32_t count = 1;
  for (size_t i = 1; i < Files.size(); ++i) {
    const fs::path step = Scratch / ("step" + std::to_string(i) + ".pdf");
    if (pdf.MergeFiles(W(joined), W(Files[i]), W(step)) != 1) return count >= 2 ? count : 0;
    joined = step;
    ++count;
  }
  fs::copy_file(joined, Out, fs::copy_options::overwrite_existing);
  return count;
}

inline int32_t JoinList(TZentaPDF& Pdf, const std::vector<fs::path>& Files, const fs::path& Out) {
  Pdf.ClearFileList(W(kList));
  for (const fs::path& file : Files) Pdf.AddToFileList(W(kList), W(file));
  return Pdf.MergeFileList(W(kList), W(Out));
}

// A file as the objects its cross-reference table lists: number -> "gen|text", and the trailer
// without /ID (whose second item is new in every join).
struct ObjectTexts {
  std::map<int32_t, std::string> objects;
  std::string trailer;
  std::string firstId;
};

inline ObjectTexts ReadObjectTexts(const fs::path& File) {
  ObjectTexts texts;
  const auto stream = OpenWideFileStream(W(File), 0x20);
  TDizazPDFReader reader(*stream);
  EXPECT_EQ(reader.ErrorCode(), TDizazPDFErrorCode::ecNone) << File;
  for (int32_t number : reader.UsedObjectNumbers()) {
    // The text runs to the next object in the file, or for the last one to the end: it is cut
    // after its own "endobj", the last in it.
    std::string text = reader.GetObjectSource(number);
    const size_t end = text.rfind("endobj");
    EXPECT_NE(end, std::string::npos) << File << " object " << number;
    text.resize(std::min(end, text.size()));
    texts.objects[number] = std::to_string(reader.GetGenNum(number)) + "|" + text;
  }
  if (TPDFDictionary* trailer = reader.TrailerDict()) {
    if (auto* id = PDFCast<TPDFArray>(trailer->FindValueByKeyName("ID", false));
        id != nullptr && id->Count() > 0)
      texts.firstId = id->GetItem(0)->Output();
    trailer->DeleteEntryByKeyName("ID");
    texts.trailer = trailer->Output();
  }
  return texts;
}

// Object by object; the failure names the first objects that differ.
inline ::testing::AssertionResult SameObjects(const fs::path& Expected, const fs::path& Actual) {
  const ObjectTexts expected = ReadObjectTexts(Expected);
  const ObjectTexts actual = ReadObjectTexts(Actual);
  if (expected.objects.empty()) return ::testing::AssertionFailure() << Expected << " lists no objects";
  auto failure = ::testing::AssertionFailure();
  int differences = 0;
  std::set<int32_t> numbers;
  for (const auto& [number, text] : expected.objects) numbers.insert(number);
  for (const auto& [number, text] : actual.objects) numbers.insert(number);
  for (int32_t number : numbers) {
    auto a = expected.objects.find(number);
    auto b = actual.objects.find(number);
    const std::string left = a == expected.objects.end() ? "(missing)" : a->second.substr(0, 300);
    const std::string right = b == actual.objects.end() ? "(missing)" : b->second.substr(0, 300);
    if (left == right) continue;
    if (++differences <= 3)
      failure << "\nobject " << number << ":\n  pairwise: " << left << "\n  one pass: " << right;
  }
  if (expected.trailer != actual.trailer) {
    ++differences;
    failure << "\ntrailer:\n  pairwise: " << expected.trailer << "\n  one pass: " << actual.trailer;
  }
  if (differences > 0) return failure << "\n" << differences << " differences";
  return ::testing::AssertionSuccess();
}

inline std::string FirstId(const fs::path& File) { return ReadObjectTexts(File).firstId; }

}  // namespace zenta::jointest
