// Data encoded by Ghostscript's own PostScript encode filters must come back through our
// decoders: an encoder written by others checks the details (code widths, table resets, row
// types, component packing) that a test-side encoder could share a misreading with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/filters/DecodeFilters.h"
#include "tests/support/CodecTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

// One decode run. When withParms is set, parms reaches Ghostscript as a PostScript dictionary and
// our decoder as a pointer; otherwise Ghostscript gets null and the decoder gets nullptr.
struct OracleCase {
  std::string filter;        // the decode filter's name
  std::string encodeFilter;  // Ghostscript's matching encode filter
  bool withParms;
  TPDFFilterParams parms;
};

// Sets only the five fields that both sides read; EarlyChange defaults to 1, so only the explicit
// 0 case differs.
TPDFFilterParams Parms(int predictor, int colors, int bits, int columns, int earlyChange = 1) {
  TPDFFilterParams parms;
  parms.Predictor = predictor;
  parms.Colors = colors;
  parms.BitsPerComponent = bits;
  parms.Columns = columns;
  parms.EarlyChange = earlyChange;
  return parms;
}

// Always writes all five keys; for example Parms(2, 3, 8, 7) gives "<< /Predictor 2 /Colors 3
// /BitsPerComponent 8 /Columns 7 /EarlyChange 1 >>".
std::string PostScriptDict(const TPDFFilterParams& p) {
  return "<< /Predictor " + std::to_string(p.Predictor) + " /Colors " + std::to_string(p.Colors) +
         " /BitsPerComponent " + std::to_string(p.BitsPerComponent) + " /Columns " +
         std::to_string(p.Columns) + " /EarlyChange " + std::to_string(p.EarlyChange) + " >>";
}

TEST(FilterOracleTest, GhostscriptEncodedDataDecodes) {
  REQUIRE_TOOL("gs");
  // LZW runs cover both EarlyChange values, a TIFF predictor (2) and a PNG predictor (12) besides
  // the plain filters.
  std::vector<OracleCase> cases = {
      {"FlateDecode", "FlateEncode", false, {}},
      {"LZWDecode", "LZWEncode", false, {}},
      {"LZWDecode", "LZWEncode", true, Parms(1, 1, 8, 1, 0)},
      {"LZWDecode", "LZWEncode", true, Parms(1, 1, 8, 1, 1)},
      {"LZWDecode", "LZWEncode", true, Parms(2, 3, 8, 7)},
      {"LZWDecode", "LZWEncode", true, Parms(12, 1, 8, 21)},
      {"ASCII85Decode", "ASCII85Encode", false, {}},
      {"ASCIIHexDecode", "ASCIIHexEncode", false, {}},
  };
  // Row layouts whose row sizes all divide the sample size.
  struct Layout {
    int colors, bits, columns;
  };
  // PNG row bytes for these layouts are 21, 10, 8 and 6 (45 one-bit samples round up to 6 bytes),
  // and each divides 30240, so every row is whole.
  for (const int predictor : {10, 11, 12, 13, 14, 15})
    for (const Layout l : {Layout{3, 8, 7}, Layout{1, 16, 5}, Layout{3, 4, 5}, Layout{1, 1, 45}})
      cases.push_back({"FlateDecode", "FlateEncode", true, Parms(predictor, l.colors, l.bits, l.columns)});
  // TIFF layouts give row sizes 6, 3, 4, 3, 8, 21, 12 and 10 bytes; for example 3 colours × 2 bits
  // × 5 columns is 30 bits, so 4 bytes, and 30240 / 4 = 7560 rows.
  for (const Layout l : {Layout{1, 1, 45}, Layout{1, 2, 9}, Layout{3, 2, 5}, Layout{1, 4, 5}, Layout{3, 4, 5},
                         Layout{3, 8, 7}, Layout{2, 16, 3}, Layout{1, 16, 5}})
    cases.push_back({"FlateDecode", "FlateEncode", true, Parms(2, l.colors, l.bits, l.columns)});

  testenv::ScratchDir scratch;
  // 30240 bytes, divisible by every row size above, so no predictor case ends in a partial row
  // that the decoder would drop.
  const std::string sample = codectest::SampleBytes(30240, 11);
  testenv::WriteFile(scratch / "in.bin", sample);
  // encode pops /fname, then parms, then the output name, matching the push order of each call
  // line. It copies InFile in 4096-byte chunks until readstring reports end of file. Closing enc
  // before outfile flushes the encoder's pending bytes into the file.
  std::string program =
      "/encode { /fname exch def /parms exch def /outname exch def\n"
      "  /infile InFile (r) file def /outfile outname (w) file def\n"
      "  parms null eq { outfile fname filter } { outfile parms fname filter } ifelse /enc exch def\n"
      "  { infile 4096 string readstring exch enc exch writestring not { exit } if } loop\n"
      "  enc closefile outfile closefile infile closefile } def\n";
  // One call line per case, writing OutDir/outN.bin, so index i links each case to its file.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    program += "OutDir (/out" + std::to_string(i) + ".bin) concatstrings " +
               (cases[i].withParms ? PostScriptDict(cases[i].parms) : std::string("null")) + " /" +
               cases[i].encodeFilter + " encode\n";
  }
  // concatstrings builds a new string of the two lengths combined, copies the first string in,
  // then putintervals the second after it; it goes first so it is defined before any call line
  // runs.
  program =
      "/concatstrings { exch dup length 2 index length add string dup dup 4 2 roll copy length "
      "4 -1 roll putinterval } def\n" +
      program;
  testenv::WriteFile(scratch / "encode.ps", program);
  // A single Ghostscript run encodes every case. -dNOSAFER lets the file operators open the
  // scratch paths, and -s defines InFile and OutDir as PostScript strings.
  const auto result =
      testenv::RunCommand({"gs", "-q", "-dNODISPLAY", "-dNOSAFER", "-dBATCH", "-dNOPAUSE",
                           "-sInFile=" + (scratch / "in.bin").string(), "-sOutDir=" + scratch.Path().string(),
                           (scratch / "encode.ps").string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const OracleCase& c = cases[i];
    SCOPED_TRACE(testing::Message() << c.filter << " " << (c.withParms ? PostScriptDict(c.parms) : ""));
    const std::string encoded = testenv::ReadFile(scratch / ("out" + std::to_string(i) + ".bin"));
    // An empty file means Ghostscript wrote nothing for this case, which would otherwise show up
    // only as a confusing decode mismatch.
    ASSERT_FALSE(encoded.empty());
    EXPECT_EQ(ApplyDecodeFilter(c.filter, c.withParms ? &c.parms : nullptr, encoded), sample);
  }
}

}  // namespace
}  // namespace zenta
