#pragma once
// JPEG pictures for the header tests, made at test time with cjpeg, jpegtran, ImageMagick and
// exiftool, and the byte edits that damage them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace jpegtest {

#define REQUIRE_JPEG_TOOLS()  \
  do {                        \
    REQUIRE_TOOL("cjpeg");    \
    REQUIRE_TOOL("jpegtran"); \
    REQUIRE_TOOL("convert");  \
    REQUIRE_TOOL("exiftool"); \
  } while (0)

// Runs argv; "@name" (or ImageMagick's "FORMAT:@name") names a file in Dir. The test fails on a
// non-zero status.
inline void RunTool(const testenv::ScratchDir& dir, std::vector<std::string> argv) {
  for (auto& arg : argv) {
    const size_t at = arg.starts_with("@") ? 0 : arg.find(":@");
    if (at != std::string::npos) {
      const size_t name = arg.find('@') + 1;
      arg = arg.substr(0, at == 0 ? 0 : at + 1) + (dir / arg.substr(name)).string();
    }
  }
  const testenv::CommandResult result = testenv::RunCommand(argv);
  ASSERT_EQ(result.exitCode, 0) << argv[0] << ": " << result.output;
}

// A 100 x 50 colour gradient as a PPM file, "@in.ppm".
inline void MakeSource(const testenv::ScratchDir& dir) {
  RunTool(dir, {"convert", "-size", "100x50", "gradient:red-blue", "@in.ppm"});
}

// Offset of the first marker FF <Marker> among the segments before the scan; npos when absent.
inline size_t MarkerOffset(const std::string& jpeg, uint8_t marker) {
  size_t pos = 2;
  while (pos + 4 <= jpeg.size() && static_cast<uint8_t>(jpeg[pos]) == 0xFF) {
    const auto m = static_cast<uint8_t>(jpeg[pos + 1]);
    if (m == marker) return pos;
    if (m == 0xDA) break;
    pos += 2 + (static_cast<uint8_t>(jpeg[pos + 2]) << 8 | static_cast<uint8_t>(jpeg[pos + 3]));
  }
  return std::string::npos;
}

}  // namespace jpegtest
