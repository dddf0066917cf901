// The JPEG header scan over pictures made by the usual tools, checked against what exiftool reads
// from the same files, and the pictures it must refuse.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "engine/content/images/ImageTypeDetection.h"
#include "engine/content/images/JPEGHeaderReader.h"
#include "tests/content/images/JPEGTestFiles.h"

namespace zenta {
namespace {

using jpegtest::MarkerOffset;
using jpegtest::RunTool;

// The header values a fixture must produce. Units -1 with densities 0 is what the fixtures expect
// when the file yields no resolution unit. Orientation 1 is also what an absent Exif orientation
// reads as.
struct Expected {
  int32_t components;
  bool progressive, adobe;
  int32_t units, xDensity, yDensity, orientation;
};

// A named recipe: each step is one tool command, run in order in the fixture's own scratch folder,
// and every recipe leaves its picture in out.jpg.
struct Fixture {
  std::string name;
  std::vector<std::vector<std::string>> steps;  // "@x" names a file of the scratch folder
  Expected expected;
};

// Exiftool edits out.jpg in place, and -overwrite_original leaves no backup copy. A step built
// here only works after an earlier step has written out.jpg.
std::vector<std::string> ExifTool(std::vector<std::string> args) {
  std::vector<std::string> argv = {"exiftool", "-q", "-overwrite_original"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back("@out.jpg");
  return argv;
}

// Plain cjpeg from the shared source; most fixtures start with it and then edit its output.
const std::vector<std::string> kBaseline = {"cjpeg", "-outfile", "@out.jpg", "@in.ppm"};

// Every fixture starts from the same 100 x 50 source, which is why the test checks those sizes for
// all of them. The JFIF and Exif fixtures set the order the reader must keep: JFIF units 1 beat
// Exif, so jfif1exif72 keeps 96. JFIF units 0 give way to an Exif resolution. An Exif unit of none
// changes nothing.
std::vector<Fixture> Fixtures() {
  // Exif centimetres become dots per inch with units 1. In jfif0exifcm, 118 x 2.54 = 299.72 rounds
  // to 300 and 59 x 2.54 = 149.86 rounds to 150. The cmyk fixture expects an Adobe segment and no
  // units.
  std::vector<Fixture> fixtures = {
      // cjpeg writes JFIF units 0 with a density of 1:1.
      {"baseline", {kBaseline}, {3, false, false, 0, 1, 1, 1}},
      {"grey", {{"cjpeg", "-grayscale", "-outfile", "@out.jpg", "@in.ppm"}}, {1, false, false, 0, 1, 1, 1}},
      {"cmyk", {{"convert", "@in.ppm", "-colorspace", "CMYK", "@out.jpg"}}, {4, false, true, -1, 0, 0, 1}},
      {"progressive",
       {{"cjpeg", "-progressive", "-outfile", "@out.jpg", "@in.ppm"}},
       {3, true, false, 0, 1, 1, 1}},
      {"restarts",
       {{"cjpeg", "-restart", "1", "-outfile", "@out.jpg", "@in.ppm"}},
       {3, false, false, 0, 1, 1, 1}},
      {"jfif300",
       {kBaseline,
        ExifTool({"-JFIF:ResolutionUnit=inches", "-JFIF:XResolution=300", "-JFIF:YResolution=300"})},
       {3, false, false, 1, 300, 300, 1}},
      {"jfif0exif72",
       {kBaseline, ExifTool({"-EXIF:XResolution=72", "-EXIF:YResolution=72", "-EXIF:ResolutionUnit=inches"})},
       {3, false, false, 1, 72, 72, 1}},
      {"jfif0exifcm",
       {kBaseline, ExifTool({"-EXIF:XResolution=118", "-EXIF:YResolution=59", "-EXIF:ResolutionUnit=cm"})},
       {3, false, false, 1, 300, 150, 1}},
      // Unit "none": an aspect ratio, no size.
      {"jfif0exifAspect",
       {kBaseline, ExifTool({"-EXIF:XResolution=2", "-EXIF:YResolution=1", "-EXIF:ResolutionUnit=none"})},
       {3, false, false, 0, 1, 1, 1}},
      {"jfif1exif72",
       {kBaseline, ExifTool({"-JFIF:ResolutionUnit=inches", "-JFIF:XResolution=96", "-JFIF:YResolution=96",
                             "-EXIF:XResolution=72", "-EXIF:YResolution=72"})},
       {3, false, false, 1, 96, 96, 1}},
      {"exifNoJfif",
       {kBaseline, ExifTool({"-JFIF:all=", "-EXIF:XResolution=72", "-EXIF:YResolution=72"})},
       {3, false, false, -1, 0, 0, 1}},
  };
  // exiftool gives a new IFD0 a resolution (JFIF's, when not told one); 72 dpi here.
  for (int orientation = 1; orientation <= 8; ++orientation) {
    // Orientation#= writes the numeric value 1 to 8 as is, and each fixture expects that same
    // orientation back, with the 72 dpi set beside it.
    fixtures.push_back(
        {"orientation" + std::to_string(orientation),
         {kBaseline, ExifTool({"-EXIF:Orientation#=" + std::to_string(orientation), "-EXIF:XResolution=72",
                               "-EXIF:YResolution=72", "-EXIF:ResolutionUnit=inches"})},
         {3, false, false, 1, 72, 72, orientation}});
  }
  return fixtures;
}

// What exiftool reads: width, height, components, bits, encoding process, Exif orientation
// ("-" when absent).
std::vector<std::string> ExifToolView(const std::filesystem::path& file) {
  // -n gives numbers instead of descriptions, and -T gives one tab-separated line with "-" for any
  // tag the file lacks, in the order of the tag arguments.
  const auto result =
      testenv::RunCommand({"exiftool", "-n", "-T", "-ImageWidth", "-ImageHeight", "-ColorComponents",
                           "-BitsPerSample", "-EncodingProcess", "-EXIF:Orientation", file.string()});
  std::istringstream fields(result.output);
  std::vector<std::string> out;
  for (std::string field; std::getline(fields, field, '\t');)
    out.push_back(field.substr(0, field.find('\n')));
  return out;
}

TEST(JPEGHeaderReaderTest, PicturesOfTheUsualTools) {
  REQUIRE_JPEG_TOOLS();
  // Each fixture runs in a fresh scratch folder, so the out.jpg of one never feeds the next.
  for (const Fixture& f : Fixtures()) {
    SCOPED_TRACE(f.name);
    testenv::ScratchDir dir;
    jpegtest::MakeSource(dir);
    for (const auto& step : f.steps) RunTool(dir, step);
    const std::string bytes = testenv::ReadFile(dir / "out.jpg");
    EXPECT_EQ(DetectImageType(bytes), TPDFImageType::itJPEG);

    const TJPEGHeaderInfo info = ReadJPEGInfo(bytes);
    // A refusal ends the whole test, not just this fixture, because ASSERT returns from the test
    // body; the fields below would mean nothing for a refused file.
    ASSERT_EQ(info.Refusal, TImageRefusal::irNone);
    const std::vector<std::string> oracle = ExifToolView(dir / "out.jpg");
    // Six fields, one per requested tag; fewer means exiftool did not read the file.
    ASSERT_EQ(oracle.size(), 6u);
    EXPECT_EQ(std::to_string(info.Width), oracle[0]);
    EXPECT_EQ(std::to_string(info.Height), oracle[1]);
    EXPECT_EQ(std::to_string(info.Components), oracle[2]);
    EXPECT_EQ(std::to_string(info.BitsPerComponent), oracle[3]);
    // Exiftool's numeric EncodingProcess is 2 for progressive DCT, and any other value must read
    // as not progressive.
    EXPECT_EQ(info.Progressive, oracle[4] == "2");
    // The reader reports orientation 1 when the file has none, so exiftool's "-" maps to "1".
    EXPECT_EQ(std::to_string(info.Orientation), oracle[5] == "-" ? "1" : oracle[5]);

    // Beyond what exiftool is asked for, the fixture's own expectations also cover the Adobe
    // segment, the units and the densities.
    EXPECT_EQ(info.Width, 100);
    EXPECT_EQ(info.Height, 50);
    EXPECT_EQ(info.Components, f.expected.components);
    EXPECT_EQ(info.Progressive, f.expected.progressive);
    EXPECT_EQ(info.AdobeAPP14, f.expected.adobe);
    EXPECT_EQ(info.Units, f.expected.units);
    EXPECT_EQ(info.XDensity, f.expected.xDensity);
    EXPECT_EQ(info.YDensity, f.expected.yDensity);
    EXPECT_EQ(info.Orientation, f.expected.orientation);
  }
}

TEST(JPEGHeaderReaderTest, FillBytesAndRestartMarkersBeforeTheFrame) {
  REQUIRE_JPEG_TOOLS();
  testenv::ScratchDir dir;
  jpegtest::MakeSource(dir);
  RunTool(dir, kBaseline);
  std::string bytes = testenv::ReadFile(dir / "out.jpg");
  // 0xC0 is the baseline frame marker; the edits go just before it, among the header segments.
  const size_t frame = MarkerOffset(bytes, 0xC0);
  ASSERT_NE(frame, std::string::npos);
  // FF D0 and FF D7 are restart markers, which belong inside scan data, and each FF FF pair adds a
  // fill byte before a marker. The reader has to step over both here and still find the frame.
  bytes.insert(frame, "\xFF\xD0\xFF\xFF\xFF\xD7\xFF\xFF");
  // A fill pair right after SOI, so the very first segment is also preceded by fill.
  bytes.insert(2, "\xFF\xFF");
  const TJPEGHeaderInfo info = ReadJPEGInfo(bytes);
  EXPECT_EQ(info.Refusal, TImageRefusal::irNone);
  EXPECT_EQ(info.Width, 100);
  EXPECT_EQ(info.Height, 50);
  // Units 0 shows that the APP0 segment behind that fill was still read.
  EXPECT_EQ(info.Units, 0);
}

TEST(JPEGHeaderReaderTest, CameraFileWithThumbnailAndLargeMakerNote) {
  REQUIRE_JPEG_TOOLS();
  testenv::ScratchDir dir;
  jpegtest::MakeSource(dir);
  RunTool(dir, kBaseline);
  // The thumbnail is a JPEG of its own stored inside the Exif block, with its own frame and scan
  // markers.
  RunTool(dir, {"convert", "-size", "16x8", "gradient:", "@thumb.jpg"});
  std::string note(40000, '\0');
  // Fills the maker note with 40000 bytes that vary along its length, which makes the APP1 segment
  // large.
  for (size_t k = 0; k < note.size(); ++k) note[k] = static_cast<char>(k * 7 + k / 251);
  testenv::WriteFile(dir / "note.bin", note);
  RunTool(dir, ExifTool({"-ThumbnailImage<=" + (dir / "thumb.jpg").string(),
                         "-MakerNotes<=" + (dir / "note.bin").string(), "-Make=Folivane", "-Model=Bench",
                         "-EXIF:XResolution=180", "-EXIF:YResolution=180", "-EXIF:ResolutionUnit=inches",
                         "-EXIF:Orientation#=8", "-DateTimeOriginal=2026:12:12 10:00:00"}));
  const std::string bytes = testenv::ReadFile(dir / "out.jpg");
  // The file must have grown past the note's size, a sign that the note was stored.
  ASSERT_GT(bytes.size(), note.size());
  const TJPEGHeaderInfo info = ReadJPEGInfo(bytes);
  EXPECT_EQ(info.Refusal, TImageRefusal::irNone);
  EXPECT_TRUE(info.HasExif);
  EXPECT_EQ(info.ExifXDensity, 180);
  EXPECT_EQ(info.ExifYDensity, 180);
  // Orientation 8 comes from the Exif block, read past the thumbnail and the large note inside it.
  EXPECT_EQ(info.Orientation, 8);
  EXPECT_EQ(info.Units, 1);  // cjpeg's JFIF units 0 give way to the Exif resolution
  EXPECT_EQ(info.XDensity, 180);
}

// Bytes of a picture the header scan must refuse.
struct Refused {
  std::string name;
  // make receives both encoded pictures, so a case can damage the baseline or pass the arithmetic
  // one through unchanged.
  std::function<std::string(const std::string& baseline, const std::string& arithmetic)> make;
  TImageRefusal refusal;
};

// Overwrites bytes at `at` without changing the length, working on a copy, so each case starts
// from the unharmed baseline.
std::string Patched(std::string bytes, size_t at, std::string_view with) {
  bytes.replace(at, with.size(), with);
  return bytes;
}

TEST(JPEGHeaderReaderTest, RefusedPictures) {
  REQUIRE_JPEG_TOOLS();
  testenv::ScratchDir dir;
  jpegtest::MakeSource(dir);
  RunTool(dir, kBaseline);
  // jpegtran -arithmetic recodes the same picture with arithmetic coding, which gives the SOF9
  // frame the reader must refuse.
  RunTool(dir, {"jpegtran", "-arithmetic", "-outfile", "@arith.jpg", "@out.jpg"});
  const std::string baseline = testenv::ReadFile(dir / "out.jpg");
  const std::string arithmetic = testenv::ReadFile(dir / "arith.jpg");
  const size_t sof = MarkerOffset(baseline, 0xC0);
  // The first FF DA bytes mark the start of scan; the cuts below use this offset to drop the scan.
  const size_t sos = baseline.find("\xFF\xDA");
  ASSERT_NE(sof, std::string::npos);
  ASSERT_NE(sos, std::string::npos);
  const size_t app0 = MarkerOffset(baseline, 0xE0);
  // APP0 must follow SOI directly, because the segment-length case patches at app0 + 2. Frame
  // offsets used below: sof + 1 is the marker's second byte, sof + 4 the precision, sof + 5 the
  // height, sof + 7 the width and sof + 9 the component count. The cut at sof + 7 therefore falls
  // between height and width.
  ASSERT_EQ(app0, 2u);
  // The frame header: FF C0, length, precision, height, width, component count.
  const std::vector<Refused> cases = {
      {"lossless SOF3", [&](auto& b, auto&) { return Patched(b, sof + 1, "\xC3"); },
       TImageRefusal::irUnsupportedFrame},
      {"SOF5", [&](auto& b, auto&) { return Patched(b, sof + 1, "\xC5"); },
       TImageRefusal::irUnsupportedFrame},
      {"arithmetic SOF9", [&](auto&, auto& a) { return a; }, TImageRefusal::irUnsupportedFrame},
      {"12-bit", [&](auto& b, auto&) { return Patched(b, sof + 4, "\x0C"); },
       TImageRefusal::irUnsupportedFrame},
      {"2 components", [&](auto& b, auto&) { return Patched(b, sof + 9, "\x02"); },
       TImageRefusal::irUnsupportedFrame},
      {"height 0", [&](auto& b, auto&) { return Patched(b, sof + 5, std::string("\0\0", 2)); },
       TImageRefusal::irUnsupportedFrame},
      {"65535 x 65535", [&](auto& b, auto&) { return Patched(b, sof + 5, "\xFF\xFF\xFF\xFF"); },
       TImageRefusal::irTooLarge},
      {"no scan, ended", [&](auto& b, auto&) { return b.substr(0, sos) + "\xFF\xD9"; },
       TImageRefusal::irDamaged},
      {"no scan, cut", [&](auto& b, auto&) { return b.substr(0, sos); }, TImageRefusal::irTruncated},
      {"scan before frame", [&](auto& b, auto&) { return b.substr(0, sof) + b.substr(sos); },
       TImageRefusal::irDamaged},
      {"truncated after SOI", [&](auto& b, auto&) { return b.substr(0, 2); }, TImageRefusal::irTruncated},
      {"truncated inside APP0", [&](auto& b, auto&) { return b.substr(0, 10); }, TImageRefusal::irTruncated},
      {"truncated inside the frame header", [&](auto& b, auto&) { return b.substr(0, sof + 7); },
       TImageRefusal::irTruncated},
      {"segment length 1", [&](auto& b, auto&) { return Patched(b, app0 + 2, std::string("\0\1", 2)); },
       TImageRefusal::irDamaged},
      {"no marker where one belongs", [&](auto& b, auto&) { return Patched(b, sof, "\x12"); },
       TImageRefusal::irDamaged},
      {"no picture", [&](auto&, auto&) { return std::string("GIF89a, or anything else"); },
       TImageRefusal::irNotAPicture},
  };
  // Segment length 1 is shorter than the length field itself. The 65535 x 65535 case patches
  // height and width together, and it must be refused as too large rather than as an unsupported
  // frame.
  for (const Refused& c : cases) {
    const TJPEGHeaderInfo info = ReadJPEGInfo(c.make(baseline, arithmetic));
    // The refusal's text goes into the failure message, so a wrong refusal shows its own
    // description.
    EXPECT_EQ(info.Refusal, c.refusal) << c.name << ": " << ImageRefusalText(info.Refusal);
    // Each expected refusal must also have non-empty text.
    EXPECT_FALSE(ImageRefusalText(c.refusal).empty());
  }
}

TEST(JPEGHeaderReaderTest, ExifBlockEndsWithItsSegment) {
  // An APP1 segment of L = 30 holds 22 bytes of TIFF data: an IFD whose one entry, XResolution,
  // has its value at offset 22, just past the block, where the frame header follows (read there,
  // it would give 32 dpi).
  std::string tiff = std::string("MM\0\x2A\0\0\0\x08\0\x01\x01\x1A\0\x05\0\0\0\x01\0\0\0\x16", 22);
  std::string app1 = std::string(
                         "\xFF\xE1\0\x1E"
                         "Exif\0\0",
                         10) +
                     tiff;
  std::string jfif = std::string("\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 18);
  std::string frame = std::string("\xFF\xC0\0\x0B\x08\0\x10\0\x10\x01\x01\x11\0", 13);
  std::string scan = std::string("\xFF\xDA\0\x08\x01\x01\0\0\x3F\0", 10);
  const TJPEGHeaderInfo info = ReadJPEGInfo("\xFF\xD8" + jfif + app1 + frame + scan + "\xFF\xD9");
  EXPECT_EQ(info.Refusal, TImageRefusal::irNone);
  EXPECT_TRUE(info.HasExif);
  // ExifXDensity 0 means the value at the block's edge was treated as outside the block.
  EXPECT_EQ(info.ExifXDensity, 0);
  // An Exif block without a resolution leaves JFIF's units 0 and aspect ratio.
  EXPECT_EQ(info.Units, 0);
  EXPECT_EQ(info.XDensity, 1);
  // One component shows the frame after the APP1 segment was still found where the segment length
  // puts it.
  EXPECT_EQ(info.Components, 1);
}

}  // namespace
}  // namespace zenta
