/*
 * Tests the in-memory stream: short reads at the end, the exact-count ReadBuffer that throws,
 * seeking from the end, overwriting past the end to grow, truncating with SetSize, and CopyFrom.
 */
#include "engine/io/TStream.h"

#include <gtest/gtest.h>

#include "engine/base/EngineExceptions.h"

namespace zenta {

TEST(TMemoryStreamTest, ReadWriteSeekAndShortReads) {
  TMemoryStream stream;
  stream.WriteString("hello world");
  EXPECT_EQ(stream.GetSize(), 11);
  stream.SetPosition(6);
  char buffer[16] = {};
  EXPECT_EQ(stream.Read(buffer, 16), 5);  // short read at the end
  EXPECT_EQ(std::string(buffer, 5), "world");
  EXPECT_EQ(stream.Read(buffer, 1), 0);
  stream.SetPosition(8);
  // ReadBuffer needs all 4 bytes, but only 3 remain after position 8 in an 11-byte stream.
  EXPECT_THROW(stream.ReadBuffer(buffer, 4), EReadError);
  // 11 - 5 puts the position at 6, so the 6-byte write replaces "world" and adds one byte, giving
  // 12.
  stream.Seek(-5, TSeekOrigin::soEnd);
  stream.WriteString("there!");  // overwrites and grows
  EXPECT_EQ(stream.DataString(), "hello there!");
  stream.SetSize(5);
  EXPECT_EQ(stream.DataString(), "hello");
  // The position was 12; truncating to 5 pulls it back to the new end.
  EXPECT_EQ(stream.GetPosition(), 5);
}

TEST(TMemoryStreamTest, CopyFromWholeSourceAndPart) {
  TMemoryStream source("0123456789");
  TMemoryStream target;
  source.SetPosition(7);
  // A count of 0 copies from the start whatever the source position, here 10 bytes even though the
  // source stood at 7.
  EXPECT_EQ(target.CopyFrom(source, 0), 10);  // 0 means all of it, from the start
  EXPECT_EQ(target.DataString(), "0123456789");
  source.SetPosition(8);
  // Five bytes are asked for from position 8, but only 2 remain.
  EXPECT_THROW(target.CopyFrom(source, 5), EReadError);
}

}  // namespace zenta
