#pragma once
// Fonts for the font tests: a small TrueType font made by fontTools at test time with what
// fontTools reads back from it, and the installed fonts the project depends on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/JsonValue.h"
#include "tests/support/TestEnvironment.h"

namespace fonttest {

inline const std::filesystem::path kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::filesystem::path kDejaVuSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
inline const std::filesystem::path kLiberationSerif =
    "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
inline const std::filesystem::path kWqyZenHei = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";
inline const std::filesystem::path kNimbusSans =
    "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
inline const std::filesystem::path kNotoSansCJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
inline const std::filesystem::path kLiberationMono =
    "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf";

struct MadeFont {
  std::string bytes;     // empty when the font could not be made
  testjson::Json facts;  // what fontTools reads back
};

// variant: "" (plain), "restricted" (fsType 0x0002) or "symbol" (a (3,0) map only).
inline MadeFont MakeTestFont(const std::string& variant = "") {
  testenv::ScratchDir dir;
  const auto script = std::filesystem::path(FOLIVANE_SOURCE_DIR) / "tests/content/fonts/make_test_font.py";
  const auto result = testenv::RunCommand(
      {"/usr/bin/python3", script.string(), (dir / "f.ttf").string(), (dir / "f.json").string(), variant});
  if (result.exitCode != 0) {
    ADD_FAILURE() << "make_test_font.py failed: " << result.output;
    return {};
  }
  return {testenv::ReadFile(dir / "f.ttf"), testjson::JsonReader(testenv::ReadFile(dir / "f.json")).Read()};
}

inline int Int(const testjson::Json& value) { return static_cast<int>(std::stol(value.text)); }
inline double Real(const testjson::Json& value) { return std::stod(value.text); }

// Skips (or fails under CI) when an installed font the project depends on is missing.
#define REQUIRE_FONT_FILE(path)                                                \
  do {                                                                         \
    if (!std::filesystem::exists(path)) {                                      \
      if (::testenv::UnderCI()) FAIL() << "required font missing: " << (path); \
      GTEST_SKIP() << "font not installed: " << (path);                        \
    }                                                                          \
  } while (0)

}  // namespace fonttest

namespace fonttest {

// What fontTools reads from an installed font (without its outlines).
inline testjson::Json DescribeFont(const std::filesystem::path& font, unsigned face = 0) {
  testenv::ScratchDir dir;
  const auto script = std::filesystem::path(FOLIVANE_SOURCE_DIR) / "tests/content/fonts/make_test_font.py";
  const auto result = testenv::RunCommand(
      {"/usr/bin/python3", script.string(), "--describe", font.string(), (dir / "f.json").string()});
  if (result.exitCode != 0) {
    ADD_FAILURE() << "make_test_font.py --describe failed: " << result.output;
    return {};
  }
  return testjson::JsonReader(testenv::ReadFile(dir / "f.json")).Read();
}

}  // namespace fonttest
