// The finish options mapped onto the windows' settings: information, a text or picture watermark,
// protection. Values the windows' controls cannot hold are refused, as the windows refuse them.
#include "tools/CliFinish.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "app/core/SettingsValues.h"

namespace folivane_cli {
namespace {

using folivane::SettingsValues;

// Options that take the next argument as their value. ParseFinishOptions refuses any name found in
// neither this set nor kFlags.
const std::set<std::string> kValueOptions = {"--title",   "--subject", "--author", "--keywords", "--text",
                                             "--font",    "--size",    "--color",  "--angle",    "--opacity",
                                             "--left",    "--top",     "--image",  "--width",    "--height",
                                             "--encrypt", "--user",    "--owner",  "--password"};
// Flags take no value; only their presence counts. They are read only when --encrypt is given, so
// without it they have no effect.
const std::set<std::string> kFlags = {"--no-print", "--no-copy"};

// A number in [Min, Max]; Whole asks for an integer.
std::optional<double> Number(const std::string& Text, double Min, double Max, bool Whole) {
  // from_chars must consume the whole text, so "12pt", " 12" or "+12" are refused. The bounds are
  // inclusive. With Whole the value must come back unchanged through long long: 48 passes, 48.5
  // does not.
  double value = 0;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), value);
  if (error != std::errc() || end != Text.data() + Text.size() || value < Min || value > Max) return {};
  if (Whole && value != static_cast<double>(static_cast<long long>(value))) return {};
  return value;
}

// RRGGBB as the windows' colour value 0x00BBGGRR.
std::optional<int> Color(const std::string& Hex) {
  // Exactly six characters. Pair i (RR, then GG, then BB) is shifted left by 8*i bits. For
  // example, "FF8000" gives 0xFF | 0x80<<8 | 0x00<<16 = 0x0080FF.
  if (Hex.size() != 6) return {};
  int color = 0;
  for (int i = 0; i < 3; ++i) {
    unsigned component = 0;
    const char* begin = Hex.data() + 2 * i;
    const auto [end, error] = std::from_chars(begin, begin + 2, component, 16);
    // Each pair must be two hex digits that from_chars reads completely, so "G0" or "F" followed
    // by a non-digit refuses the whole colour.
    if (error != std::errc() || end != begin + 2) return {};
    color |= static_cast<int>(component) << (8 * i);
  }
  return color;
}

}  // namespace

const char* const kFinishOptionsHelp =
    "  --title TEXT, --subject TEXT, --author TEXT, --keywords TEXT\n"
    "                   the document information (all four are written when one is given)\n"
    "  --text TEXT      a text watermark on every page\n"
    "  --font FACE      its font family (default DejaVu Sans), --size PT 1-1638 (default 48),\n"
    "                   --color RRGGBB (default 000000), --angle DEG -180-180 (default 0)\n"
    "  --image FILE     a picture watermark (JPEG, PNG, BMP or TIFF), drawn at 96 pixels to the\n"
    "                   inch; --width IN and --height IN, when given, must be that size\n"
    "  --opacity PCT    0-100 (default 100); --left IN and --top IN from the top-left corner\n"
    "                   (default 1 and 1)\n"
    "  --encrypt 0-3    0 RC4 40-bit, 1 RC4 128-bit, 2 AES 128-bit, 3 AES 256-bit, with\n"
    "                   --user PW, --owner PW, --no-print, --no-copy\n"
    "  --password PW    the password of a protected IN; OUT keeps IN's protection (strength,\n"
    "                   passwords, permissions) unless --encrypt gives it new protection\n";

// A first pass sorts the arguments into flags and values. A repeated value option keeps its last
// value, and the word after a value option is always taken as its value, even "--text". Checks
// then run option by option, and the first problem found is returned.
std::string ParseFinishOptions(std::span<const std::string> Options, TFinishRequest& Request) {
  std::map<std::string, std::string> values;
  std::set<std::string> flags;
  for (size_t i = 0; i < Options.size(); ++i) {
    const std::string& name = Options[i];
    if (kFlags.count(name) != 0) {
      flags.insert(name);
    } else if (kValueOptions.count(name) != 0) {
      if (i + 1 >= Options.size()) return name + " needs a value";
      values[name] = Options[++i];
    } else {
      return "unknown option " + name;
    }
  }
  // values[...] inserts an empty entry for an absent name. So presence must be asked with has
  // before that name is read by subscript, never after.
  const auto has = [&](const char* Name) { return values.count(Name) != 0; };
  SettingsValues& v = Request.Settings.values;
  if (has("--text") && has("--image")) return "--text or --image, not both";
  if ((has("--width") || has("--height")) && !has("--image")) return "--width and --height go with --image";

  // Giving any one of the four fields writes all four, and absent fields are written empty.
  if (has("--title") || has("--subject") || has("--author") || has("--keywords")) {
    v.addInfo = true;
    v.title = values["--title"];
    v.subject = values["--subject"];
    v.author = values["--author"];
    v.keywords = values["--keywords"];
  }

  // The size is set to 48 before parsing, so a request without --size still gets 48 points.
  v.font.size = 48;
  if (has("--size")) {
    const auto size = Number(values["--size"], folivane::kFontSizeMin, folivane::kFontSizeMax, true);
    if (!size) return "--size takes a whole number of points from 1 to 1638";
    v.font.size = static_cast<int>(*size);
  }
  if (has("--angle")) {
    const auto angle = Number(values["--angle"], folivane::kRotationMin, folivane::kRotationMax, true);
    if (!angle) return "--angle takes whole degrees from -180 to 180";
    v.rotation = static_cast<int>(*angle);
  }
  if (has("--opacity")) {
    const auto opacity = Number(values["--opacity"], folivane::kOpacityMin, folivane::kOpacityMax, true);
    if (!opacity) return "--opacity takes a whole percent from 0 to 100";
    v.opacity = static_cast<int>(*opacity);
  }
  if (has("--color")) {
    const auto color = Color(values["--color"]);
    if (!color) return "--color takes RRGGBB";
    v.font.color = *color;
  }
  if (has("--font")) v.font.name = values["--font"];
  // Left and top start at one inch each. Width and height keep TFinishRequest's 0 unless given.
  // Each pair points at the double it fills, and any number from -1e6 to 1e6 is accepted here,
  // fractions included.
  Request.Settings.leftInches = 1;
  Request.Settings.topInches = 1;
  for (const auto& [option, inches] :
       {std::pair{"--left", &Request.Settings.leftInches}, std::pair{"--top", &Request.Settings.topInches},
        std::pair{"--width", &Request.Width}, std::pair{"--height", &Request.Height}}) {
    if (!has(option)) continue;
    const auto number = Number(values[option], -1e6, 1e6, false);
    if (!number) return std::string(option) + " takes a number of inches";
    *inches = *number;
  }

  // Both watermarks together were refused above, so only one branch can apply.
  if (has("--text")) {
    v.addWatermark = v.textWatermark = true;
    v.watermarkText = values["--text"];
  } else if (has("--image")) {
    v.addWatermark = v.imageWatermark = true;
    v.imagePath = values["--image"];
    // Only whether the file opens is checked here. The whole file is read as raw bytes into the
    // settings, and whether it is a usable picture is decided later by FinishFile.
    std::ifstream file(v.imagePath, std::ios::binary);
    if (!file) return "the picture \"" + v.imagePath + "\" cannot be opened";
    Request.Settings.picture.assign(std::istreambuf_iterator<char>(file), {});
  }

  if (has("--encrypt")) {
    static constexpr int kAlgorithms[] = {folivane::kAlgorithm40Bit, folivane::kAlgorithmRC4128,
                                          folivane::kAlgorithmAES128, folivane::kAlgorithmAES256};
    // Whole keeps the strength an integer from 0 to 3, so it indexes kAlgorithms within bounds.
    // For example, "2" selects kAlgorithmAES128.
    const auto strength = Number(values["--encrypt"], 0, 3, true);
    if (!strength) return "--encrypt takes 0, 1, 2 or 3";
    v.enabledPassword = true;
    v.algorithm = kAlgorithms[static_cast<int>(*strength)];
    // An empty --user or --owner means that password is not required. Each repeat field gets the
    // same text, as the windows' confirmation box would hold it.
    v.requireOpenPassword = !values["--user"].empty();
    v.openPassword = v.repeatOpenPassword = values["--user"];
    v.requirePermissionPassword = !values["--owner"].empty();
    v.permissionPassword = v.repeatPermissionPassword = values["--owner"];
    v.enabledPrint = flags.count("--no-print") == 0;
    v.enabledCopy = flags.count("--no-copy") == 0;
  }
  // This is left empty when --password is absent, because the subscript yields an empty string.
  Request.Password = values["--password"];
  return {};
}

}  // namespace folivane_cli
