/*
 * Tests InsertIntoStream, which puts bytes into a stream at a given position and shifts the later
 * bytes up. Each result is checked against std::string::insert on a copy of the same bytes. The
 * cases cover inserts across 65536-byte boundaries, how the stream position moves, and positions
 * outside the stream.
 */
#include "engine/io/StreamInsert.h"

#include <gtest/gtest.h>

#include "engine/base/EngineExceptions.h"

namespace zenta {
namespace {

// The i / 251 term shifts the sequence every 251 bytes, so the bytes do not repeat every 256 and a
// run moved to a wrong offset shows up as a mismatch.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

TEST(StreamInsertTest, InsertsAnywhereAcrossChunkBoundaries) {
  constexpr int64_t kChunk = 65536;
  // Tails shorter than, equal to, just above and several times one chunk.
  const int64_t sizes[] = {0, 10, kChunk, kChunk + 1, 3 * kChunk + 17};
  for (int64_t size : sizes) {
    // For size 0, size - 1 is -1, which the next line skips; the positions include both ends of
    // the stream.
    for (int64_t position : {int64_t{0}, size / 2, size - 1, size}) {
      if (position < 0) continue;
      // A length of kChunk + 3 makes the inserted data itself longer than one chunk.
      for (size_t dataLength : {size_t{1}, size_t{5}, size_t(kChunk + 3)}) {
        const std::string original = Pattern(static_cast<size_t>(size));
        const std::string data(dataLength, 'Z');
        TMemoryStream stream(original);
        InsertIntoStream(stream, data, position);
        std::string expected = original;
        expected.insert(static_cast<size_t>(position), data);
        ASSERT_EQ(stream.DataString(), expected) << size << " at " << position << " + " << dataLength;
      }
    }
  }
}

TEST(StreamInsertTest, PositionMovesOnlyWhenItLayAfterTheInsertPoint) {
  struct Case {
    int64_t before, expected;
  };
  // A position equal to the insert point stays put; only positions past it move by the three
  // inserted bytes, so 101 becomes 104 and the end, 200, becomes 203.
  const Case cases[] = {{0, 0}, {99, 99}, {100, 100}, {101, 104}, {200, 203}};
  for (const auto& c : cases) {
    TMemoryStream stream(Pattern(200));
    stream.SetPosition(c.before);
    InsertIntoStream(stream, "abc", 100);
    EXPECT_EQ(stream.GetPosition(), c.expected) << c.before;
  }
}

TEST(StreamInsertTest, PositionsOutsideTheStreamAreRefused) {
  TMemoryStream stream(Pattern(10));
  EXPECT_THROW(InsertIntoStream(stream, "x", 11), EListError);
  EXPECT_THROW(InsertIntoStream(stream, "x", -1), EListError);
  // A refused insert leaves the bytes unchanged; position 10, the end, is accepted by the first
  // test, so only 11 is past the end.
  EXPECT_EQ(stream.DataString(), Pattern(10));
}

}  // namespace
}  // namespace zenta
