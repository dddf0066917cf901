// The road: load IN (with --password), units inches, origin top-left, the information given, the
// watermark's font or picture added once and drawn on every page, encryption, and a save to OUT,
// written aside and renamed into place (OUT may be IN).
#include "tools/CliFinish.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"

namespace folivane_cli {
namespace {

using zenta::WideString;

constexpr int32_t kUsage = -1;
constexpr int32_t kInches = 2;
constexpr int32_t kTopLeft = 1;

// Options taking a value, and flags.
const char* const kValueOptions[] = {"--title",   "--subject", "--author", "--keywords", "--text",
                                     "--font",    "--size",    "--color",  "--angle",    "--opacity",
                                     "--left",    "--top",     "--image",  "--width",    "--height",
                                     "--encrypt", "--user",    "--owner",  "--password"};
const char* const kFlags[] = {"--no-print", "--no-copy"};

struct TOptions {
  std::map<std::string, WideString> Values;
  std::map<std::string, bool> Flags;
  bool Has(const std::string& Name) const { return Values.count(Name) != 0; }
  WideString Get(const std::string& Name, const WideString& Default = {}) const {
    const auto found = Values.find(Name);
    return found != Values.end() ? found->second : Default;
  }
};

bool ParseOptions(std::span<const WideString> Arguments, TOptions& Options) {
  for (size_t i = 0; i < Arguments.size(); ++i) {
    const std::string name = zenta::Utf8FromWide(Arguments[i]);
    bool known = false;
    for (const char* option : kValueOptions) {
      if (name != option) continue;
      if (i + 1 >= Arguments.size()) return false;
      Options.Values[name] = Arguments[++i];
      known = true;
    }
    for (const char* flag : kFlags) {
      if (name != flag) continue;
      Options.Flags[name] = true;
      known = true;
    }
    if (!known) return false;
  }
  return true;
}

std::optional<double> Number(const TOptions& Options, const std::string& Name, double Default) {
  if (!Options.Has(Name)) return Default;
  const std::string text = zenta::Utf8FromWide(Options.Get(Name));
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// RRGGBB as red, green, blue 0..1.
bool ParseColor(const WideString& Text, double Rgb[3]) {
  const std::string hex = zenta::Utf8FromWide(Text);
  if (hex.size() != 6) return false;
  for (int i = 0; i < 3; ++i) {
    unsigned value = 0;
    const char* begin = hex.data() + 2 * i;
    const auto [end, error] = std::from_chars(begin, begin + 2, value, 16);
    if (error != std::errc() || end != begin + 2) return false;
    Rgb[i] = value / 255.0;
  }
  return true;
}

TFinishOutcome Failed(zenta::TZentaPDF& Pdf, const char* Step) {
  std::fprintf(stderr, "folivane-cli finish: %s failed\n", Step);
  return {0, Pdf.LastErrorCode()};
}

TFinishOutcome Usage(const char* Why) {
  std::fprintf(stderr, "folivane-cli finish: %s\n", Why);
  return {0, kUsage};
}

struct TWatermark {
  double Size, Angle, Opacity, Left, Top, Width, Height;
  double Rgb[3] = {0, 0, 0};
};

}  // namespace

TFinishOutcome Finish(zenta::TZentaPDF& Pdf, std::span<const WideString> Arguments) {
  TOptions options;
  if (Arguments.size() < 2 || !ParseOptions(Arguments.subspan(2), options)) return Usage("bad arguments");
  const auto size = Number(options, "--size", 48), angle = Number(options, "--angle", 0),
             opacity = Number(options, "--opacity", 100), left = Number(options, "--left", 1),
             top = Number(options, "--top", 1), width = Number(options, "--width", 0),
             height = Number(options, "--height", 0), strength = Number(options, "--encrypt", -1);
  if (!size || !angle || !opacity || !left || !top || !width || !height || !strength)
    return Usage("a number option is not a number");
  TWatermark mark{*size, *angle, *opacity, *left, *top, *width, *height};
  if (options.Has("--color") && !ParseColor(options.Get("--color"), mark.Rgb))
    return Usage("--color takes RRGGBB");
  if (options.Has("--text") && options.Has("--image")) return Usage("--text or --image, not both");

  if (Pdf.LoadFromFile(Arguments[0], options.Get("--password")) != 1) return Failed(Pdf, "loading");
  Pdf.SetMeasurementUnits(kInches);
  Pdf.SetOrigin(kTopLeft);
  const std::pair<const char*, int32_t> information[] = {
      {"--author", 1}, {"--title", 2}, {"--subject", 3}, {"--keywords", 4}};
  for (const auto& [option, key] : information) {
    if (options.Has(option) && Pdf.SetInformation(key, options.Get(option)) != 1)
      return Failed(Pdf, option + 2);
  }

  // The font or picture is made once and drawn on every page.
  int32_t font = 0, image = 0;
  if (options.Has("--text")) {
    const WideString text = options.Get("--text");
    font = options.Has("--font") ? Pdf.AddTrueTypeSubsettedFont(options.Get("--font"), text, 0)
                                 : Pdf.AddStandardFont(4);
    if (font == 0) return Failed(Pdf, "adding the font");
  } else if (options.Has("--image")) {
    std::unique_ptr<zenta::TZentaPDFWideFileStream> stream;
    try {
      stream = zenta::OpenWideFileStream(options.Get("--image"), 0x20);
    } catch (const std::exception&) {
      return Usage("the picture cannot be opened");
    }
    image = Pdf.AddImageFromStream(*stream, 0);
    if (image == 0) return Failed(Pdf, "adding the picture");
    // Without a size of its own the picture takes one inch per 72 pixels.
    if (mark.Width <= 0) mark.Width = Pdf.ImageWidth() / 72.0;
    if (mark.Height <= 0) mark.Height = Pdf.ImageHeight() / 72.0;
  }
  if (font != 0 || image != 0) {
    const int32_t pages = Pdf.PageCount();
    for (int32_t page = 1; page <= pages; ++page) {
      if (Pdf.SelectPage(page) != 1) return Failed(Pdf, "selecting a page");
      if (mark.Opacity < 100 && Pdf.SetTransparency(100 - static_cast<int32_t>(mark.Opacity)) != 1)
        return Failed(Pdf, "setting the opacity");
      if (font != 0) {
        if (Pdf.SelectFont(font) != 1 || Pdf.SetTextSize(mark.Size) != 1)
          return Failed(Pdf, "selecting the font");
        Pdf.SetTextColor(mark.Rgb[0], mark.Rgb[1], mark.Rgb[2]);
        if (Pdf.DrawRotatedText(mark.Left, mark.Top, mark.Angle, options.Get("--text")) != 1)
          return Failed(Pdf, "drawing the text");
      } else {
        if (Pdf.SelectImage(image) != 1 || Pdf.DrawImage(mark.Left, mark.Top, mark.Width, mark.Height) != 1)
          return Failed(Pdf, "drawing the picture");
      }
    }
  }

  if (*strength >= 0) {
    const int32_t permissions =
        zenta::TZentaPDF::EncodePermissions(options.Flags.count("--no-print") ? 0 : 1,
                                            options.Flags.count("--no-copy") ? 0 : 1, 1, 1, 1, 1, 1, 1);
    if (Pdf.Encrypt(options.Get("--owner"), options.Get("--user"), static_cast<int32_t>(*strength),
                    permissions) != 1)
      return Failed(Pdf, "encrypting");
  }
  if (Pdf.SaveToFile(Arguments[1]) != 1) {
    Failed(Pdf, "saving");
    return {0, zenta::zecOutputNotWritten};
  }
  return {1, Pdf.LastErrorCode()};
}

}  // namespace folivane_cli
