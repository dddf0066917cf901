/*
 * Writes the classic cross-reference table for written objects. It sorts the objects by number and
 * keeps one per number, then writes either one dense subsection from 0 or one subsection per run
 * of consecutive numbers. Every entry is a fixed twenty-byte line from AppendEntry, and both
 * entries and headers get their digits from AppendPadded.
 */
#include "engine/document/PDFXRefTableWriter.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/base/EngineExceptions.h"
#include "engine/io/TPDFBufferedOutput.h"

namespace zenta {
namespace {

// Left-pads with zeros up to Width, and a longer number is written whole: 42 at width 10 gives
// 0000000042.
void AppendPadded(TPDFBufferedOutput& Out, int64_t Value, int Width) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, Value);
  const auto length = static_cast<int>(result.ptr - digits);
  for (int i = length; i < Width; ++i) Out.Append('0');
  Out.Append(std::string_view(digits, static_cast<size_t>(length)));
}

void AppendDecimal(TPDFBufferedOutput& Out, int64_t Value) { AppendPadded(Out, Value, 0); }

// The offset is checked because more than ten digits would make the line longer than twenty bytes;
// the generation is clamped to five digits.
void AppendEntry(TPDFBufferedOutput& Out, int64_t Offset, int64_t GenNum, char Kind) {
  if (Offset < 0 || Offset > kMaxTableOffset)
    throw EWriteError("Object position does not fit a cross-reference table");
  AppendPadded(Out, Offset, 10);
  Out.Append(' ');
  AppendPadded(Out, std::clamp<int64_t>(GenNum, 0, 65535), 5);
  Out.Append(' ');
  Out.Append(Kind);
  Out.Append(" \n");
}

void AppendSubsectionHeader(TPDFBufferedOutput& Out, int64_t First, int64_t Count) {
  AppendDecimal(Out, First);
  Out.Append(' ');
  AppendDecimal(Out, Count);
  Out.Append('\n');
}

}  // namespace

// Written is taken by value, so sorting leaves the caller's list alone; stable_sort keeps input
// order among equal numbers, which lets the later duplicate replace the earlier one.
int64_t WriteXRefTable(TPDFBufferedOutput& Out, std::vector<TPDFWrittenObject> Written) {
  std::stable_sort(Written.begin(), Written.end(),
                   [](const auto& A, const auto& B) { return A.ObjNum < B.ObjNum; });
  // Of equal numbers the later one stays; number 0 is the free head, never an object.
  std::vector<TPDFWrittenObject> objects;
  objects.reserve(Written.size());
  for (const TPDFWrittenObject& object : Written) {
    if (object.ObjNum <= 0) continue;
    if (!objects.empty() && objects.back().ObjNum == object.ObjNum)
      objects.back() = object;
    else
      objects.push_back(object);
  }
  const int64_t largest = objects.empty() ? 0 : objects.back().ObjNum;
  const int64_t entries = largest + 1;

  Out.Append("xref\n");
  // Ten objects numbered up to 500 give 501 <= max(1024, 80), so one subsection; one object
  // numbered 5000 gives 5001 > max(1024, 8), so runs.
  if (entries <=
      std::max(kMinSingleSubsection, kSingleSubsectionPerObject * static_cast<int64_t>(objects.size()))) {
    AppendSubsectionHeader(Out, 0, entries);
    AppendEntry(Out, 0, 65535, 'f');
    int64_t next = 1;
    for (const TPDFWrittenObject& object : objects) {
      // Numbers skipped between written objects are listed as free entries with offset 0 and
      // generation 0.
      for (; next < object.ObjNum; ++next) AppendEntry(Out, 0, 0, 'f');
      AppendEntry(Out, object.Offset, object.GenNum, 'n');
      next = int64_t{object.ObjNum} + 1;
    }
    return entries;
  }
  // Runs of consecutive written numbers; the first starts with the free head.
  size_t runStart = 0;
  bool headWritten = false;
  // The loop runs even with no objects, so the free head is always written. Objects 1, 2, 3, 7
  // give "0 4" (head plus 1 to 3), then "7 1".
  while (runStart < objects.size() || !headWritten) {
    size_t runEnd = runStart;
    int64_t first = runStart < objects.size() ? objects[runStart].ObjNum : 0;
    const bool withHead = !headWritten && (runStart >= objects.size() || first == 1);
    // When the first run does not start at 1, the head gets its own "0 1" subsection and the loop
    // goes round again for that same run.
    if (!headWritten && !withHead) {
      AppendSubsectionHeader(Out, 0, 1);
      AppendEntry(Out, 0, 65535, 'f');
      headWritten = true;
      continue;
    }
    while (runEnd < objects.size() &&
           (runEnd == runStart || objects[runEnd].ObjNum == objects[runEnd - 1].ObjNum + 1))
      ++runEnd;
    if (withHead) first = 0;
    AppendSubsectionHeader(Out, first, static_cast<int64_t>(runEnd - runStart) + (withHead ? 1 : 0));
    if (withHead) {
      AppendEntry(Out, 0, 65535, 'f');
      headWritten = true;
    }
    for (size_t i = runStart; i < runEnd; ++i) AppendEntry(Out, objects[i].Offset, objects[i].GenNum, 'n');
    runStart = runEnd;
  }
  return entries;
}

}  // namespace zenta
