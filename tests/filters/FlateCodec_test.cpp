/*
 * Checks DeflateString and InflateString against zlib in both directions. It covers input sizes,
 * the zlib header's level class for each TFlateLevel, and damaged, truncated, dictionary-requiring
 * and oversized streams, where inflating keeps whatever decoded before the problem. It also covers
 * FlateDecodeWithPredictor, which undoes a PNG predictor after inflating. CodecTestSupport
 * provides the sample bytes, zlib-made streams and a scoped decode limit.
 */
#include "engine/filters/FlateCodec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/base/EngineExceptions.h"
#include "tests/support/CodecTestSupport.h"

namespace zenta {
namespace {

using codectest::SampleBytes;
using codectest::ScopedDecodeLimit;

using codectest::UnfinishedZlibStream;
using codectest::ZlibCompress;

// The buffer is one byte larger than expected, so output longer than expected is caught: either
// uncompress fails with a full buffer or the resized result differs in length.
std::string ZlibUncompress(const std::string& data, std::size_t expectedSize) {
  uLongf size = expectedSize + 1;
  std::string out(size, '\0');
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(data.data()), data.size()),
            Z_OK);
  out.resize(size);
  return out;
}

// Sizes cover empty input, one byte, either side of 256, just past 4096, and 1.5 MiB ((3 << 20) /
// 2 = 1572864).
TEST(FlateCodecTest, RoundTripsAcrossSizes) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{255}, std::size_t{256},
                                 std::size_t{4097}, std::size_t{70000}, std::size_t{(3u << 20) / 2}}) {
    SCOPED_TRACE(size);
    const std::string data = SampleBytes(size, static_cast<uint32_t>(size));
    const std::string packed = DeflateString(data);
    // Empty input deflates to nothing and any non-empty input to something; zlib is only asked to
    // uncompress the non-empty case.
    EXPECT_EQ(packed.empty(), data.empty());
    if (!data.empty()) {
      EXPECT_EQ(ZlibUncompress(packed, data.size()), data);
    }
    EXPECT_EQ(InflateString(packed), data);
    EXPECT_EQ(InflateString(ZlibCompress(data)), data);
  }
  // Data that does not compress at all must still fit.
  std::string noise(300000, '\0');
  uint32_t state = 7;
  // Each byte is bits 16 to 23 of an LCG state, so the data does not compress and the deflated
  // output exceeds the input.
  for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
  EXPECT_EQ(InflateString(DeflateString(noise)), noise);
}

TEST(FlateCodecTest, EachLevelCompressesAtItsZlibLevel) {
  // The zlib header records the level class the stream was made at (FLEVEL, the top two bits of
  // its second byte); stored blocks only make the output larger than the input.
  struct Case {
    TFlateLevel level;
    int headerLevelClass;
    bool stored;
  } cases[] = {
      {TFlateLevel::flStore, 0, true},
      {TFlateLevel::flFastest, 0, false},
      {TFlateLevel::flDefault, 2, false},
      {TFlateLevel::flSmallest, 3, false},
  };
  const std::string data = SampleBytes(20000, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.level));
    const std::string packed = DeflateString(data, c.level);
    ASSERT_GE(packed.size(), 2u);
    // Store and fastest both have FLEVEL 0, so the stored flag tells them apart: only stored
    // output grows.
    EXPECT_EQ(static_cast<unsigned char>(packed[1]) >> 6, c.headerLevelClass);
    EXPECT_EQ(packed.size() > data.size(), c.stored);
    EXPECT_EQ(ZlibUncompress(packed, data.size()), data);
  }
  EXPECT_EQ(DeflateString(data), DeflateString(data, TFlateLevel::flDefault));
  // A value past the last level is rejected with EZlibError rather than passed to zlib.
  EXPECT_THROW(DeflateString(data, static_cast<TFlateLevel>(4)), EZlibError);
}

TEST(FlateCodecTest, DamagedStreamsKeepWhatDecodedBeforeTheDamage) {
  const std::string head = SampleBytes(50000, 3);
  const std::string unfinished = UnfinishedZlibStream(head);
  const std::string whole = ZlibCompress(head);
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"stream cut after a flushed block", unfinished, head},
      {"invalid block type after a flushed block", unfinished + "\xFF\xFF\xFF\xFF", head},
      {"bytes after the end of the stream", whole + "trailing junk", head},
      {"not zlib at all", "this is no zlib header", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(InflateString(c.input), c.expected);
  }

  // Cut inside a block: a proper, non-empty beginning of the data.
  const std::string part = InflateString(whole.substr(0, whole.size() / 2));
  EXPECT_FALSE(part.empty());
  EXPECT_LT(part.size(), head.size());
  EXPECT_EQ(part, head.substr(0, part.size()));
}

// Dropping the last 4 bytes removes the Adler-32 trailer; every size from 1000 to 8999 must still
// inflate completely.
TEST(FlateCodecTest, StreamWithoutItsChecksumDecodesWhole) {
  // zlib can take in the last input bytes while output is still pending; the output buffer
  // boundaries fall at different points of the final match for these sizes.
  for (std::size_t size = 1000; size < 9000; ++size) {
    std::string data(size, 'A');
    for (std::size_t i = 0; i < size; i += 97) data[i] = 'B';
    const std::string packed = ZlibCompress(data);
    if (InflateString(packed.substr(0, packed.size() - 4)) != data) {
      // Stops at the first failing size instead of reporting thousands.
      ADD_FAILURE() << "size " << size;
      break;
    }
  }
}

// The stream is made with a preset dictionary that InflateString is never given, so it decodes to
// nothing.
TEST(FlateCodecTest, StreamAskingForAPresetDictionaryEnds) {
  z_stream s{};
  ASSERT_EQ(deflateInit(&s, Z_DEFAULT_COMPRESSION), Z_OK);
  const std::string dictionary = "the quick brown fox";
  ASSERT_EQ(deflateSetDictionary(&s, reinterpret_cast<const Bytef*>(dictionary.data()), dictionary.size()),
            Z_OK);
  std::string data = "the quick brown fox jumps over the lazy dog";
  std::string out(256, '\0');
  s.next_in = reinterpret_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  ASSERT_EQ(deflate(&s, Z_FINISH), Z_STREAM_END);
  // Trims out to the bytes deflate actually produced.
  out.resize(out.size() - s.avail_out);
  deflateEnd(&s);

  EXPECT_EQ(InflateString(out), "");
}

// 8 MiB of 'A' packs to under 10000 bytes; with a 1 MiB limit the output is cut at exactly 1048576
// bytes, while limit - 1 bytes come out whole.
TEST(FlateCodecTest, DecompressionBombStopsAtTheLimit) {
  const std::size_t limit = 1 << 20;
  const std::string bomb = ZlibCompress(std::string(8u << 20, 'A'));
  ASSERT_LT(bomb.size(), 10000u);
  ScopedDecodeLimit guard(limit);
  const std::string out = InflateString(bomb);
  EXPECT_EQ(out, std::string(limit, 'A'));
  // Output that ends below the limit is whole.
  EXPECT_EQ(InflateString(ZlibCompress(std::string(limit - 1, 'B'))), std::string(limit - 1, 'B'));
}

// Row 1, Sub: 05, 05+01=06, 06+01=07. Row 2, Up: 05+01=06, 06+01=07, 07+01=08.
TEST(FlateCodecTest, PredictorIsUndoneAfterInflating) {
  // Two PNG rows of three bytes: Sub, then Up.
  const std::string raw = "\x01\x05\x01\x01\x02\x01\x01\x01";
  TPDFFlateParms parms;
  parms.Predictor = 12;
  parms.Columns = 3;
  EXPECT_EQ(FlateDecodeWithPredictor(DeflateString(raw), parms), std::string("\x05\x06\x07\x06\x07\x08", 6));
}

}  // namespace
}  // namespace zenta
