// The TIFF reader: pages, the tags the image builders use, and the chain of IFDs, in both byte
// orders.
#include <gtest/gtest.h>

#include <functional>

#include "engine/content/images/TPDFTIFF.h"
#include "tests/content/images/TIFFTestData.h"

namespace zenta {
namespace {

using namespace tifftest;

// Builders for one-field entries. Rational stores its numerator and denominator as the two numbers
// of one value.
Field Short(uint16_t tag, std::vector<uint64_t> values) { return {tag, kShort, std::move(values), {}}; }
Field Long(uint16_t tag, std::vector<uint64_t> values) { return {tag, kLong, std::move(values), {}}; }
Field Rational(uint16_t tag, uint64_t num, uint64_t den) { return {tag, kRational, {num, den}, {}}; }

// Each test runs twice; the parameter makes the writer produce big-endian ("MM") or little-endian
// ("II") data.
class TPDFTIFFTest : public testing::TestWithParam<bool> {
 protected:
  TIFFWriter writer{GetParam()};

  // Page 1 of data holding Fields.
  TTIFFPage ReadPage(const std::vector<Field>& fields, const std::string& extra = "") {
    // Writes one page, loads the whole file and returns page 1. An invalid file or a missing page
    // is flagged through EXPECT but does not stop the test.
    tiff.LoadFromString(writer.Write({fields}, extra), -1);
    EXPECT_TRUE(tiff.ValidTIFF());
    TTIFFPage page;
    EXPECT_TRUE(tiff.GetPage(1, page));
    return page;
  }
  // Page 1 of fields that point into Extra, which follows them: Make(0) lays the IFD out first.
  TTIFFPage ReadPageWithExtra(const std::function<std::vector<Field>(uint32_t)>& make,
                              const std::string& extra) {
    // The IFD's size depends only on how many fields there are and how big their values are, not
    // on the offsets inside them. So make(0) gives the same layout, ExtraOffset measures it, and
    // make is called again with the real offset.
    return ReadPage(make(writer.ExtraOffset({make(0)})), extra);
  }
  // One reader is shared by the helpers and the test bodies, so HasJPEGTags and similar queries
  // refer to the last load.
  TPDFTIFF tiff;
};

// Tags 282 and 283 hold X and Y resolution; tag 296 holds the unit, where 2 is inches and 3 is
// centimetres. With no unit tag the value is taken as inches. 118 per cm is 299.72 and rounds to
// 300. 5/2 = 2.5 rounds to 2 and 7/2 = 3.5 rounds to 4. A zero denominator reads 0.
TEST_P(TPDFTIFFTest, Resolution) {
  struct Case {
    std::vector<Field> fields;
    int32_t x, y;
  };
  const Case cases[] = {
      {{Rational(282, 300, 1), Rational(283, 300, 1), Short(296, {2})}, 300, 300},
      {{Rational(282, 118, 1), Rational(283, 118, 1), Short(296, {3})}, 300, 300},  // 299.72 dpi
      {{Rational(282, 72, 1), Rational(283, 150, 2)}, 72, 75},                      // inches by default
      {{Rational(282, 5, 2), Rational(283, 7, 2)}, 2, 4},                           // halves to even
      {{Rational(282, 300, 0), Rational(283, 300, 1)}, 0, 300},
      {{Short(282, {300}), Short(283, {300})}, 0, 0},  // only RATIONAL values carry a resolution
  };
  for (const Case& c : cases) {
    std::vector<Field> fields = {Long(256, {10})};
    fields.insert(fields.end(), c.fields.begin(), c.fields.end());
    const TTIFFPage page = ReadPage(fields);
    EXPECT_EQ(page.XRes, c.x);
    EXPECT_EQ(page.YRes, c.y);
  }
  // Unit 1 is kept as read.
  EXPECT_EQ(ReadPage({Rational(282, 1, 1), Short(296, {1})}).ResolutionUnit, 1);
}

// Standard tags: 256 width, 257 length, 258 bits (three values, read as 8), 259 compression (8 is
// deflate), 262 photometric (2 is RGB), 274 orientation, 277 samples, 284 planar configuration (2
// is planar), 317 predictor, 320 colour map and 338 extra samples.
TEST_P(TPDFTIFFTest, PageFields) {
  const TTIFFPage page = ReadPage({Long(256, {640}), Short(257, {480}), Short(258, {8, 8, 8}),
                                   Short(259, {8}), Short(262, {2}), Short(274, {6}), Short(277, {3}),
                                   Short(284, {2}), Short(317, {2}), Short(320, {1, 2, 3}), Short(338, {2})});
  EXPECT_EQ(page.Width, 640);
  EXPECT_EQ(page.Height, 480);
  EXPECT_EQ(page.BitsPerSample, 8);
  EXPECT_EQ(page.Compression, TTIFFCompression::ttDeflate);
  EXPECT_EQ(page.PhotometricInterpretation, TTIFFPhotometricInterpretation::piRGB);
  EXPECT_EQ(page.Orientation, 6);
  EXPECT_EQ(page.SamplesPerPixel, 3);
  EXPECT_EQ(page.PlanarConfiguration, TTIFFPlanarConfiguration::pcPlanar);
  EXPECT_EQ(page.Predictor, 2);
  EXPECT_EQ(page.PaletteValues, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(page.ExtraSamples, 2);
  EXPECT_FALSE(tiff.HasJPEGTags());

  // Orientation 9 lies outside 1 to 8 and reads as 1, the same as when the tag is absent.
  EXPECT_EQ(ReadPage({Long(256, {1}), Short(274, {9})}).Orientation, 1);
  EXPECT_EQ(ReadPage({Long(256, {1})}).Orientation, 1);
}

// Without tag 258 the depth follows the compression: the CCITT kinds give 1 bit and the others 8.
// Tag 292 bit 0 turns compression 3 into the 2-D kind. Bit 2 is set in every case, and
// EncodedByteAlign comes out true whatever the compression; compression 2 reads as ttUnknown.
TEST_P(TPDFTIFFTest, DefaultDepthByCompression) {
  struct Case {
    uint64_t compression, t4Options;
    TTIFFCompression kind;
    int32_t bits;
  };
  const Case cases[] = {
      {1, 0, TTIFFCompression::ttNone, 8},     {4, 0, TTIFFCompression::ttCCITT4, 1},
      {3, 0, TTIFFCompression::ttCCITT31d, 1}, {3, 1, TTIFFCompression::ttCCITT32d, 1},
      {5, 0, TTIFFCompression::ttComp, 8},     {32773, 0, TTIFFCompression::ttPackbits, 8},
      {2, 0, TTIFFCompression::ttUnknown, 8},
  };
  for (const Case& c : cases) {
    const TTIFFPage page =
        ReadPage({Long(256, {8}), Short(259, {c.compression}), Long(292, {c.t4Options | 4})});
    EXPECT_EQ(page.Compression, c.kind) << c.compression;
    EXPECT_EQ(page.BitsPerSample, c.bits) << c.compression;
    EXPECT_TRUE(page.EncodedByteAlign);
  }
}

// Tag 519 flags, and so does any 347 field. Tag 530 passes only as the pair 2,2; a pair of 4,2 or
// a single value flags. Tag 529 passes with 0.2989, 0.5867, 0.1144 and flags with 0.299, 0.587,
// 0.114.
TEST_P(TPDFTIFFTest, JPEGFeaturesTheBuildersCannotTake) {
  struct Case {
    std::vector<Field> fields;
    bool hasJPEGTags;
  };
  const Case cases[] = {
      {{Long(519, {100})}, true},
      {{Short(530, {2, 2})}, false},
      {{Short(530, {4, 2})}, true},
      {{Short(530, {2})}, true},
      {{{347, kUndefined, {}, "\xFF\xD8"}}, true},
      {{{529, kRational, {2989, 10000, 5867, 10000, 1144, 10000}, {}}}, false},
      {{{529, kRational, {299, 1000, 587, 1000, 114, 1000}, {}}}, true},
  };
  for (const Case& c : cases) {
    std::vector<Field> fields = {Long(256, {8})};
    fields.insert(fields.end(), c.fields.begin(), c.fields.end());
    ReadPage(fields);
    // Failures are told apart by each case's first tag.
    EXPECT_EQ(tiff.HasJPEGTags(), c.hasJPEGTags) << c.fields.front().tag;
  }
}

// Tag 273 gives the offsets and 279 the counts. "abc" sits at at and "defg" at at+3. The third
// strip asks for 9 bytes at at+7 but is cut to the 4 left, "hijk". An offset past the end gives an
// empty strip.
TEST_P(TPDFTIFFTest, StripsAreTheirBytesCutAtTheEnd) {
  const TTIFFPage page = ReadPageWithExtra(
      [](uint32_t at) {
        return std::vector<Field>{Long(256, {4}), Short(257, {1}),
                                  Long(273, {at, at + 3, at + 7, 0xFFFFFFF0u}), Long(279, {3, 4, 9, 1})};
      },
      "abcdefghijk");
  EXPECT_EQ(page.Strips, (std::vector<std::string>{"abc", "defg", "hijk", ""}));
  EXPECT_FALSE(page.StripsAreTiles);

  // Missing byte counts read 0; one strip stands for the whole height.
  const TTIFFPage single = ReadPageWithExtra(
      [](uint32_t at) {
        return std::vector<Field>{Long(256, {4}), Short(257, {9}), Long(273, {at}), Short(278, {1})};
      },
      "abc");
  EXPECT_EQ(single.Strips, (std::vector<std::string>{""}));
  EXPECT_EQ(single.RowsPerStrip, 9);

  const TTIFFPage tiles = ReadPageWithExtra(
      [](uint32_t at) {
        // Tile width 0 (tag 322) reads as the image width 4, and with no tile length the height 5
        // is used. The one tile, at tag 324 with count 2 from tag 325, is "ab".
        return std::vector<Field>{Long(256, {4}), Short(257, {5}), Short(322, {0}), Long(324, {at}),
                                  Long(325, {2})};
      },
      "abc");
  EXPECT_TRUE(tiles.StripsAreTiles);
  EXPECT_EQ(tiles.Strips, (std::vector<std::string>{"ab"}));
  EXPECT_EQ(tiles.RowsPerTile, 5);
  EXPECT_EQ(tiles.ColumnsPerTile, 4);
}

// With compression 7 and tag 347, each strip gets the tables minus their final two bytes in front.
// For RGB the 16-byte adobe segment follows. A strip's leading 0xFF 0xD8 is dropped only when
// present: "S2X" has none and is kept whole.
TEST_P(TPDFTIFFTest, JPEGStripsCarryTheTables) {
  const std::string adobe("\xFF\xEE\x00\x0E\x41\x64\x6F\x62\x65\x00\x64\x80\x00\x00\x00\x00", 16);
  uint64_t photometric = 2;
  const auto make = [&](uint32_t at) {
    return std::vector<Field>{
        Long(256, {1}),          Short(259, {7}),   Short(262, {photometric}),
        Long(273, {at, at + 6}), Long(279, {6, 3}), {347, kUndefined, {}, "\xFF\xD8TABLES\xFF\xD9"}};
  };
  const std::string strips = "\xFF\xD8S1\xFF\xD9S2X";
  const std::string head = std::string("\xFF\xD8TABLES") + adobe;
  EXPECT_EQ(ReadPageWithExtra(make, strips).Strips,
            (std::vector<std::string>{head + "S1\xFF\xD9", head + "S2X"}));

  photometric = 6;  // YCbCr: no Adobe segment
  EXPECT_EQ(ReadPageWithExtra(make, strips).Strips[1], "\xFF\xD8TABLESS2X");
}

// The first page mixes strip tags (273, 279) with tile offsets (324). Reading stops there:
// ValidTIFF is false and the second page of the chain is never reached, yet the first page still
// counts.
TEST_P(TPDFTIFFTest, MixedStripAndTileTagsEndTheReading) {
  const std::vector<Field> first = {Long(256, {1}), Long(273, {8}), Long(279, {1}), Long(324, {8})};
  tiff.LoadFromString(writer.Write({first, {Long(256, {2})}}), -1);
  EXPECT_FALSE(tiff.ValidTIFF());
  EXPECT_EQ(tiff.PageCount(), 1);

  // Tile offsets paired with strip byte counts also make the file invalid.
  tiff.LoadFromString(writer.Write({{Long(256, {1}), Long(324, {8}), Long(279, {1})}}), -1);
  EXPECT_FALSE(tiff.ValidTIFF());
}

TEST_P(TPDFTIFFTest, PagesOfTheChain) {
  const std::vector<std::vector<Field>> pages = {{Long(256, {1})}, {Long(256, {2})}, {Long(256, {3})}};
  const std::string data = writer.Write(pages);
  struct Case {
    int32_t wanted;
    std::vector<int32_t> widths;
  };
  // -1 loads all pages, and 0 to 2 pick one page by zero-based index. An index past the end, 3 or
  // 70000, falls back to the first page.
  const Case cases[] = {{-1, {1, 2, 3}}, {0, {1}}, {1, {2}}, {2, {3}}, {3, {1}}, {70000, {1}}};
  for (const Case& c : cases) {
    tiff.LoadFromString(data, c.wanted);
    ASSERT_EQ(tiff.PageCount(), c.widths.size()) << c.wanted;
    for (size_t k = 0; k < c.widths.size(); ++k) {
      TTIFFPage page;
      ASSERT_TRUE(tiff.GetPage(static_cast<int32_t>(k + 1), page));
      EXPECT_EQ(page.Width, c.widths[k]) << c.wanted;
    }
  }
  tiff.LoadFromString(data, -1);
  // Each link of the chain is kept as its four raw bytes, in file order: the header's first-IFD
  // pointer, then every IFD's next pointer, the last being zero. Three pages therefore give four
  // entries, and FirstIFDPosition is the header offset 4 where the first pointer sits.
  ASSERT_EQ(tiff.IFDPointers().size(), 4u);
  EXPECT_EQ(tiff.IFDPointers()[0], data.substr(4, 4));
  EXPECT_EQ(tiff.IFDPointers()[3], std::string(4, '\0'));
  EXPECT_EQ(tiff.FirstIFDPosition(), 4);

  TTIFFPage untouched;
  untouched.Width = 77;
  // Page numbers run from 1 to the count. Any other number returns false and leaves the page as it
  // was.
  EXPECT_FALSE(tiff.GetPage(0, untouched));
  EXPECT_FALSE(tiff.GetPage(4, untouched));
  EXPECT_EQ(untouched.Width, 77);
}

// Each of these is invalid and gives no pages: two bytes only, three bytes only, the mixed mark
// "IM", and the value 43 where 42 belongs.
TEST_P(TPDFTIFFTest, BadHeadersGiveNoPages) {
  for (const std::string& data :
       {std::string("II"), std::string("II\x2A"), writer.Header(8).replace(0, 2, "IM"),
        std::string(GetParam() ? "MM\x00\x2B" : "II\x2B\x00", 4) + writer.U32(8) + "...."}) {
    tiff.LoadFromString(data, -1);
    EXPECT_FALSE(tiff.ValidTIFF());
    EXPECT_EQ(tiff.PageCount(), 0);
  }
  // A sound header with nothing behind it: valid, no pages.
  tiff.LoadFromString(writer.Header(4000), -1);
  EXPECT_TRUE(tiff.ValidTIFF());
  EXPECT_EQ(tiff.PageCount(), 0);
}

// Names the two instances II and MM after their byte-order mark.
INSTANTIATE_TEST_SUITE_P(ByteOrders, TPDFTIFFTest, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MM" : "II"; });

}  // namespace
}  // namespace zenta
