/*
 * Runs a table of stream dictionaries through OwnCryptFilterName and DropOwnCryptFilter, checking
 * the crypt filter name each reports and the dictionary text left after dropping. Each case builds
 * a fresh arena and a stream holding "abc", so the cases share no state; the name is asked for
 * once before the drop and once after it.
 */
#include "engine/security/StreamCryptFilter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// The crypt filter a stream chooses for itself, and its dictionary once that filter is dropped.
TEST(StreamCryptFilter, NameAndDrop) {
  struct Case {
    std::string dictionary;
    // nullopt means the stream has no crypt filter of its own, so the drop must return false and
    // leave the text as it was.
    std::optional<std::string> name;
    std::string dropped;  // the dictionary afterwards; empty: unchanged
  };
  // A missing /Name, or one given as a string such as (StdCF), reports Identity; a /DecodeParms
  // array loses its first entry along with /Crypt.
  const Case cases[] = {
      {"<< /Filter /Crypt /Length 3 >>", "Identity", "<< /Length 3 >>"},
      {"<< /Filter /Crypt /DecodeParms << /Name /StdCF >> >>", "StdCF", "<< >>"},
      {"<< /Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /StdCF >> null] /DL 30 >>", "StdCF",
       "<< /Filter [/FlateDecode] /DecodeParms [null] /DL 30 >>"},
      {"<< /Filter [/Crypt /FlateDecode] /DecodeParms << /Name /Other >> >>", "Other",
       "<< /Filter [/FlateDecode] >>"},
      {"<< /Filter [/Crypt /ASCIIHexDecode /FlateDecode] /DecodeParms [null null << /Predictor 12 >>] >>",
       "Identity", "<< /Filter [/ASCIIHexDecode /FlateDecode] /DecodeParms [null << /Predictor 12 >>] >>"},
      {"<< /Filter [/Crypt] /DecodeParms [<< /Name /Identity >>] >>", "Identity", "<< >>"},
      {"<< /Filter [/Crypt] /DecodeParms [<< /Name (StdCF) >>] >>", "Identity", "<< >>"},
      // Only a first filter is a crypt filter; only direct values count.
      {"<< /Filter [/FlateDecode /Crypt] >>", std::nullopt, ""},
      {"<< /Filter /FlateDecode /DecodeParms << /Name /StdCF >> >>", std::nullopt, ""},
      {"<< /Filter 7 0 R >>", std::nullopt, ""},
      {"<< /Filter (Crypt) >>", std::nullopt, ""},
      {"<< /Type /EmbeddedFile >>", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dictionary);
    TPDFStructure arena;
    auto* dict = PDFCast<TPDFDictionary>(arena.Decode(c.dictionary));
    ASSERT_NE(dict, nullptr);
    TPDFStream* stream = arena.NewStreamWithDict("abc", dict);
    EXPECT_EQ(OwnCryptFilterName(*stream), c.name);
    const std::string before = dict->Output();
    EXPECT_EQ(DropOwnCryptFilter(*stream), c.name.has_value());
    // The expected text is decoded and written by the same arena, so spacing in the case string
    // does not matter.
    const std::string expected = c.dropped.empty() ? before : arena.Decode(c.dropped)->Output();
    EXPECT_EQ(dict->Output(), expected);
    EXPECT_FALSE(OwnCryptFilterName(*stream).has_value());
    EXPECT_EQ(stream->Stream(), "abc");
  }
}

}  // namespace
}  // namespace zenta
