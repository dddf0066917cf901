// Lazy parsing of indirect objects from hand-made files: the object header, stream data cut by
// /Length or by "endstream", objects inside object streams, writing back and re-serialising.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/CodecTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

using doctest::Compressed;
using doctest::Obj;
using doctest::ObjStm;
using doctest::Plain;
using doctest::WithCatalog;

std::string Text(const TPDFObject* object) {
  return object != nullptr ? object->Output() : std::string("<nil>");
}

void LoadClassic(TPDFDocument& doc, const std::vector<doctest::Entry>& more) {
  ASSERT_EQ(doc.LoadFromString(doctest::ClassicPdf(WithCatalog(more), "/Root 1 0 R"), u""),
            TVRXLoadResult::lrOkay);
}

void LoadWithXRefStream(TPDFDocument& doc, const std::vector<doctest::Entry>& more) {
  ASSERT_EQ(doc.LoadFromString(doctest::XRefStreamPdf(WithCatalog(more), "/Root 1 0 R", 20), u""),
            TVRXLoadResult::lrOkay);
}

TEST(TPDFIndObjTest, ObjectHeaderDecidesBetweenTheBodyAndNull) {
  struct Case {
    std::string text;  // the text the table entry of object 3 points at
    std::string expected;
  } cases[] = {
      {"3 0 obj<</A 1>>\nendobj\n", "<<\n/A 1\n>>\n"},
      {"3 0 obj[1 2]\nendobj\n", "[ 1 2 ]"},
      {"3 0 obj(a b)\nendobj\n", "(a b)"},
      {"3 0 obj/Name\nendobj\n", "/Name"},
      {"3 0 obj<FEFF>\nendobj\n", "<FEFF>"},  // a hex string right after the keyword
      {"3 0 obj%note\n7\nendobj\n", "7"},
      {"3 0 obj\r\n  42 endobj\n", "42"},
      {"3 0 objx 42\nendobj\n", "null"},  // not the keyword
      {"4 0 obj 42\nendobj\n", "null"},   // another object's number
      {"3 1 obj 42\nendobj\n", "null"},   // another generation than the table's
      {"3 0 42\nendobj\n", "null"},       // no keyword at all
  };
  for (const Case& c : cases) {
    TPDFDocument doc;
    LoadClassic(doc, {Plain(3, c.text)});
    TPDFIndObj* indirect = doc.FindObj(3);
    ASSERT_NE(indirect, nullptr) << c.text;
    TPDFObject* object = indirect->Obj();
    EXPECT_EQ(Text(object), c.expected) << c.text;
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsIndirect());
    EXPECT_EQ(object->IndObjNum(), 3);
  }
}

TEST(TPDFIndObjTest, StreamDataIsCutByLengthWithEndstreamAsFallback) {
  const std::string data = "0123456789";
  struct Case {
    std::string what;
    std::string object3;  // the body of object 3; object 4 holds the number 10
    std::string expected;
  } cases[] = {
      {"direct", "<< /Length 10 >>\nstream\n" + data + "\nendstream", data},
      {"reference to a later object", "<< /Length 4 0 R >>\nstream\n" + data + "\nendstream", data},
      {"reference to itself", "<< /Length 3 0 R >>\nstream\n" + data + "\nendstream", data},
      {"negative", "<< /Length -4 >>\nstream\n" + data + "\nendstream", data},
      {"too short by 5", "<< /Length 5 >>\nstream\n" + data + "\nendstream", data},
      {"too short, CR LF before endstream", "<< /Length 5 >>\nstream\r\n" + data + "\r\nendstream", data},
      {"too long by 3", "<< /Length 13 >>\nstream\n" + data + "\nendstream", data},
      {"too long by 1, no end of line", "<< /Length 11 >>\nstream\n" + data + "endstream", data},
      {"far too long", "<< /Length 25 >>\nstream\n" + data + "\nendstream", data},
      {"past the end of the file", "<< /Length 99999 >>\nstream\n" + data + "\nendstream", data},
      {"blank and CR LF after the keyword", "<< /Length 10 >>\nstream \r\n" + data + "\r\nendstream", data},
      {"not a number", "<< /Length /Ten >>\nstream\n" + data + "\nendstream", data},
      {"missing", "<< /Kind /NoLength >>\nstream\n" + data + "\nendstream", data},
      {"declared length over an inner keyword", "<< /Length 14 >>\nstream\nab\nendstream\nc\nendstream",
       "ab\nendstream\nc"},
  };
  for (const Case& c : cases) {
    TPDFDocument doc;
    LoadClassic(doc, {Plain(3, Obj(3, c.object3)), Plain(4, Obj(4, "10"))});
    auto* stream = PDFCast<TPDFStream>(doc.FindObj(3)->Obj());
    ASSERT_NE(stream, nullptr) << c.what;
    EXPECT_EQ(stream->Stream(), c.expected) << c.what;
    EXPECT_EQ(stream->Dictionary()->IntValue("Length", -1), static_cast<int>(c.expected.size())) << c.what;
  }

  // Without a line end after the keyword there is no data: the object stays a dictionary.
  TPDFDocument doc;
  LoadClassic(doc, {Plain(3, Obj(3, "<< /Length 10 >>\nstream" + data + "\nendstream"))});
  EXPECT_EQ(doc.FindObj(3)->Obj()->SpyType(), 'D');
}

TEST(TPDFIndObjTest, LengthReferencesEndWithoutRecursion) {
  // Streams whose /Length points to each other in a cycle, and a long chain of them: each one
  // ends at its "endstream", and none parses its neighbours without end.
  std::vector<doctest::Entry> entries;
  entries.push_back(Plain(3, Obj(3, "<< /Length 4 0 R >>\nstream\nabc\nendstream")));
  entries.push_back(Plain(4, Obj(4, "<< /Length 3 0 R >>\nstream\ndefg\nendstream")));
  constexpr int kChain = 3000;
  for (int n = 10; n < 10 + kChain; ++n)
    entries.push_back(
        Plain(n, Obj(n, "<< /Length " + std::to_string(n + 1) + " 0 R >>\nstream\nxy\nendstream")));
  TPDFDocument doc;
  LoadClassic(doc, entries);
  EXPECT_EQ(PDFCast<TPDFStream>(doc.FindObj(3)->Obj())->Stream(), "abc");
  EXPECT_EQ(PDFCast<TPDFStream>(doc.FindObj(4)->Obj())->Stream(), "defg");
  EXPECT_EQ(PDFCast<TPDFStream>(doc.FindObj(10)->Obj())->Stream(), "xy");
  for (int n = 10; n < 10 + kChain; ++n) ASSERT_EQ(doc.FindObj(n)->Obj()->SpyType(), 'S') << n;
}

TEST(TPDFIndObjTest, OutputWritesANumberedObject) {
  const struct {
    std::string body;
    std::string expected;
  } cases[] = {
      {"42", "3 0 obj\n42\nendobj\n"},
      {"<< /A 1 >>", "3 0 obj\n<<\n/A 1\n>>\nendobj\n"},  // the dictionary's text ends in a line feed
      {"<< /Length 3 >>\nstream\nabc\nendstream",
       "3 0 obj\n<<\n/Length 3\n>>\nstream\nabc\nendstream\nendobj\n"},
  };
  for (const auto& c : cases) {
    TPDFDocument doc;
    LoadClassic(doc, {Plain(3, Obj(3, c.body))});
    std::string text;
    doc.FindObj(3)->Output(text);
    EXPECT_EQ(text, c.expected);
  }
}

TEST(TPDFIndObjTest, RecodedObjectsReadBackEqualFromMemoryAndFromTheSpool) {
  testenv::ScratchDir scratch;
  const std::string big = codectest::SampleBytes(3000);
  TPDFDocument doc;
  LoadClassic(doc, {Plain(3, Obj(3, "<< /Length 3000 >>\nstream\n" + big + "\nendstream")),
                    Plain(4, Obj(4, "<< /Kind /Small /A [ 1 2 ] >>"))});
  std::string before3;
  std::string before4;
  doc.FindObj(3)->Output(before3);
  doc.FindObj(4)->Output(before4);

  // No spool file: the text stays in memory.
  TPDFIndObj& stream = *doc.FindObj(3);
  stream.Recode();
  EXPECT_TRUE(stream.Recoded());
  EXPECT_FALSE(stream.Decoded());
  EXPECT_FALSE(stream.Spooled());
  std::string text;
  stream.Output(text);
  EXPECT_EQ(text, before3);

  // With a spool file, a text over 1024 bytes goes there and reads back equal; a small one stays.
  const auto spool = scratch / "spool.dat";
  ASSERT_TRUE(doc.SetTempFileName(spool.u16string()));
  stream.Recode();
  doc.FindObj(4)->Recode();
  EXPECT_TRUE(stream.Spooled());
  EXPECT_FALSE(doc.FindObj(4)->Spooled());
  EXPECT_GT(std::filesystem::file_size(spool), 3000u);
  stream.Output(text);
  EXPECT_EQ(text, before3);
  doc.FindObj(4)->Output(text);
  EXPECT_EQ(text, before4);

  // A changed object spooled again reads back as changed, not as its first record.
  auto* changed = PDFCast<TPDFStream>(stream.Obj());
  ASSERT_NE(changed, nullptr);
  changed->SetStream(std::string(2000, 'z'));
  stream.Recode();
  EXPECT_EQ(PDFCast<TPDFStream>(stream.Obj())->Stream(), std::string(2000, 'z'));
  stream.Recode();

  // A new spool file takes nothing away: spooled texts come back first, the old file goes.
  const auto second = scratch / "second.dat";
  ASSERT_TRUE(doc.SetTempFileName(second.u16string()));
  EXPECT_FALSE(std::filesystem::exists(spool));
  EXPECT_FALSE(stream.Spooled());
  EXPECT_EQ(PDFCast<TPDFStream>(stream.Obj())->Stream(), std::string(2000, 'z'));
}

TEST(TPDFIndObjTest, SpoolFileRulesAndLifetime) {
  testenv::ScratchDir scratch;
  const auto spool = scratch / "spool.dat";
  testenv::WriteFile(spool, "left over from before");
  {
    TPDFDocument doc;
    EXPECT_FALSE(doc.StoreData(5, "text"));  // no spool file yet
    ASSERT_TRUE(doc.SetTempFileName(spool.u16string()));
    EXPECT_EQ(std::filesystem::file_size(spool), 0u);  // an existing file is replaced
    EXPECT_TRUE(doc.HasTempFile());
    EXPECT_FALSE(doc.StoreData(5, ""));
    ASSERT_TRUE(doc.StoreData(5, "first"));
    ASSERT_TRUE(doc.StoreData(6, std::string(5000, 'b')));
    ASSERT_TRUE(doc.StoreData(5, "second"));
    EXPECT_EQ(doc.GetData(5), "second");
    EXPECT_EQ(doc.GetData(6), std::string(5000, 'b'));
    EXPECT_EQ(doc.GetData(7), "");
    // The records: number and length, four bytes each, little-endian, then the text.
    const std::string bytes = testenv::ReadFile(spool);
    ASSERT_GE(bytes.size(), 13u);
    EXPECT_EQ(bytes.substr(0, 13), std::string("\x05\x00\x00\x00\x05\x00\x00\x00", 8) + "first");
    EXPECT_FALSE(doc.SetTempFileName((scratch / "missing" / "x.dat").u16string()));
    EXPECT_FALSE(doc.HasTempFile());
    ASSERT_TRUE(doc.SetTempFileName(spool.u16string()));
  }
  EXPECT_FALSE(std::filesystem::exists(spool));  // the document removes its spool file
}

TEST(TPDFIndObjTest, CompressedObjectsComeFromOneDecodingOfTheirStream) {
  TPDFDocument doc;
  LoadWithXRefStream(doc, {Plain(5, ObjStm(5, {{6, "<< /Kind /Six >>"}, {7, "[ 7 (seven) ]"}})),
                           Compressed(6, 5, 0), Compressed(7, 5, 1)});
  TPDFIndObj* six = doc.FindObj(6);
  ASSERT_NE(six, nullptr);
  EXPECT_TRUE(six->Compact());
  EXPECT_EQ(Text(six->Obj()), "<<\n/Kind /Six\n>>\n");
  EXPECT_EQ(Text(doc.FindObj(7)->Obj()), "[ 7 (seven) ]");
  EXPECT_EQ(doc.ObjectStreamCount(), 1);
  six->Decode();
  EXPECT_EQ(Text(six->Obj()), "<<\n/Kind /Six\n>>\n");
  EXPECT_EQ(doc.ObjectStreamCount(), 1);
  EXPECT_TRUE(six->Decrypted());  // its stream stands for its decryption
  std::string source;
  six->Source(source);
  EXPECT_EQ(source, "6 0 obj\r<< /Kind /Six >>\n");

  // Wrong indexes in the cross-reference data: the stream's header says where each object is.
  TPDFDocument swapped;
  LoadWithXRefStream(swapped, {Plain(5, ObjStm(5, {{6, "<< /Kind /Six >>"}, {7, "[ 7 (seven) ]"}})),
                               Compressed(6, 5, 1), Compressed(7, 5, 9)});
  EXPECT_EQ(Text(swapped.FindObj(6)->Obj()), "<<\n/Kind /Six\n>>\n");
  EXPECT_EQ(Text(swapped.FindObj(7)->Obj()), "[ 7 (seven) ]");
}

TEST(TPDFIndObjTest, CompressedObjectsThatTheirStreamDoesNotHoldReadAsNull) {
  struct Case {
    std::string what;
    std::vector<doctest::Entry> entries;
  } cases[] = {
      {"not listed", {Plain(5, ObjStm(5, {{7, "77"}})), Compressed(6, 5, 0)}},
      {"/N larger than the header",
       {Plain(5,
              Obj(5, "<< /Type /ObjStm /N 9 /First 9 /Length 16 >>\nstream\n6 0 7 13 << >> 77\nendstream")),
        Compressed(6, 5, 0)}},
      {"/First past the data",
       {Plain(5, Obj(5, "<< /Type /ObjStm /N 1 /First 500 /Length 10 >>\nstream\n6 0 << >>\nendstream")),
        Compressed(6, 5, 0)}},
      {"offset past the data",
       {Plain(5, Obj(5, "<< /Type /ObjStm /N 1 /First 8 /Length 10 >>\nstream\n6 9000 1\nendstream")),
        Compressed(6, 5, 0)}},
      {"offset of an earlier object (each byte is parsed once)",
       {Plain(5, Obj(5, "<< /Type /ObjStm /N 2 /First 8 /Length 13 >>\nstream\n7 0 6 0 77 88\nendstream")),
        Compressed(6, 5, 1), Compressed(7, 5, 0)}},
      {"not an object stream",
       {Plain(5, Obj(5, "<< /Length 3 >>\nstream\n6 0\nendstream")), Compressed(6, 5, 0)}},
      {"stream missing", {Compressed(6, 9, 0)}},
      {"stream inside itself", {Compressed(5, 5, 0), Compressed(6, 5, 1)}},
      {"streams inside each other", {Compressed(5, 8, 0), Compressed(8, 5, 0), Compressed(6, 5, 1)}},
  };
  for (const Case& c : cases) {
    TPDFDocument doc;
    LoadWithXRefStream(doc, c.entries);
    ASSERT_NE(doc.FindObj(6), nullptr) << c.what;
    EXPECT_EQ(Text(doc.FindObj(6)->Obj()), "null") << c.what;
    if (doc.FindObj(5) != nullptr && doc.FindObj(5)->Compact()) {
      EXPECT_EQ(Text(doc.FindObj(5)->Obj()), "null") << c.what;
    }
  }
}

// Flate data of Prefix followed by Zeros zero bytes, made without compressing all of them: after a
// full flush, equal input chunks give equal output.
std::string FlateOfPrefixAndZeros(const std::string& prefix, size_t megabytes) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 9), Z_OK);
  std::string out;
  const std::string zeros(1 << 20, '\0');
  const auto deflateChunk = [&](const std::string& input, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    z.avail_in = static_cast<uInt>(input.size());
    std::string chunk;
    char buffer[1 << 16];
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      deflate(&z, flush);
      chunk.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
    return chunk;
  };
  out += deflateChunk(prefix, Z_FULL_FLUSH);
  const std::string repeated = deflateChunk(zeros, Z_FULL_FLUSH);
  for (size_t i = 0; i < megabytes; ++i) out += repeated;
  out += deflateChunk(std::string(), Z_FINISH);
  deflateEnd(&z);
  return out;
}

TEST(TPDFIndObjTest, FlateBombInAnObjectStreamStopsAtTheDecodeCeiling) {
  codectest::ScopedDecodeLimit limit(4u << 20);
  // Object 6 sits before a gigabyte of zeros, object 7 after it.
  const std::string header = "6 0 7 1073741840 ";
  const std::string bomb = FlateOfPrefixAndZeros(header + "<< /Six 6 >>    ", 1024);
  ASSERT_LT(bomb.size(), 2u << 20);
  TPDFDocument doc;
  LoadWithXRefStream(doc,
                     {Plain(5, Obj(5, "<< /Type /ObjStm /N 2 /First " + std::to_string(header.size()) +
                                          " /Filter /FlateDecode /Length " + std::to_string(bomb.size()) +
                                          " >>\nstream\n" + bomb + "\nendstream")),
                      Compressed(6, 5, 0), Compressed(7, 5, 1)});
  EXPECT_EQ(Text(doc.FindObj(7)->Obj()), "null");
  // Object 6's text runs into the zeros; the parser stops after its dictionary.
  EXPECT_EQ(Text(doc.FindObj(6)->Obj()), "<<\n/Six 6\n>>\n");
}

TEST(TPDFIndObjTest, SecurityHandlerDecryptsEachObjectOnceAndObjectStreamsAsAWhole) {
  // A stand-in handler that "decrypts" by upper-casing string bytes, to show where the engine
  // calls it: once per plain object, never for an object taken from an object stream.
  const std::string file = doctest::XRefStreamPdf(
      WithCatalog({Plain(3, Obj(3, "<< /Filter /Standard /V 1 >>")), Plain(4, Obj(4, "(secret)")),
                   Plain(5, ObjStm(5, {{6, "(inner)"}})), Compressed(6, 5, 0)}),
      "/Root 1 0 R /Encrypt 3 0 R", 20);
  {
    TPDFDocument doc;  // no handler: no password can match
    EXPECT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrWrongPassword);
    EXPECT_EQ(doc.GetObjCount(), 0);
  }
  TPDFDocument doc;
  std::vector<int> decrypted;
  doc.OnTryPassword = [](const WideString& password, bool& user, bool& owner) { user = password == u"open"; };
  doc.OnDecryptObject = [&](TPDFObject& object, int32_t objNum, int32_t) {
    decrypted.push_back(objNum);
    if (auto* text = PDFCast<TPDFString>(&object)) {
      std::string bytes = text->AsString();
      for (char& c : bytes) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      text->SetTo(bytes);
    }
  };
  EXPECT_EQ(doc.LoadFromString(file, u"wrong"), TVRXLoadResult::lrWrongPassword);
  ASSERT_EQ(doc.LoadFromString(file, u"open"), TVRXLoadResult::lrOkay);
  EXPECT_TRUE(doc.IsUserPassword());
  EXPECT_FALSE(doc.UserPasswordBlank());
  decrypted.clear();
  EXPECT_EQ(Text(doc.FindObj(4)->Obj()), "(SECRET)");
  EXPECT_EQ(Text(doc.FindObj(4)->Obj()), "(SECRET)");
  EXPECT_EQ(Text(doc.FindObj(6)->Obj()), "(inner)");
  EXPECT_EQ(decrypted, (std::vector<int>{4, 5}));
}

}  // namespace
}  // namespace zenta
