// Subset fonts made by the engine beside HarfBuzz's hb-subset command on the same face and the
// same characters: DejaVu Sans with 100 characters, wqy-zenhei with 500. The engine's font is the
// whole font object (face realized once per process, subset, /W, ToUnicode, deflated file); the
// command only writes the subset. A second font of the same face shows what the caches save.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/content/fonts/TPDFFont.h"
#include "engine/syntax/PDFObjects.h"

namespace {

struct Input {
  const char* family;
  const char* file;
  char16_t first;
  int count;
};

constexpr Input kDejaVu{"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0x0410, 100};
constexpr Input kZenHei{"WenQuanYi Zen Hei", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0x4E00, 500};

std::u16string Characters(const Input& input) {
  std::u16string text;
  for (int i = 0; i < input.count; ++i) text += static_cast<char16_t>(input.first + i);
  return text;
}

void EngineSubset(benchmark::State& state, const Input& input) {
  if (!std::filesystem::exists(input.file)) {
    state.SkipWithError("font not installed");
    return;
  }
  const std::u16string text = Characters(input);
  for (auto _ : state) {
    zenta::TPDFStructure arena;
    zenta::TPDFFont font(arena, "F1");
    if (!font.NewSubsettedTrueTypeFont(input.family, text, 0)) state.SkipWithError("no subset");
    benchmark::DoNotOptimize(font.FontDict());
  }
}

void CommandSubset(benchmark::State& state, const Input& input) {
  if (!std::filesystem::exists(input.file)) {
    state.SkipWithError("font not installed");
    return;
  }
  auto hex = [](unsigned value) {
    char buffer[16];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr);
  };
  const std::string range =
      hex(input.first) + "-" + hex(static_cast<unsigned>(input.first + input.count - 1));
  const std::string command = std::string("hb-subset --font-file=") + input.file + " --unicodes=" + range +
                              " --drop-tables+=GSUB,GPOS,GDEF --output-file=/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("hb-subset failed");
  }
}

BENCHMARK_CAPTURE(EngineSubset, DejaVuSans100, kDejaVu)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CommandSubset, DejaVuSans100, kDejaVu)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(EngineSubset, WqyZenHei500, kZenHei)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CommandSubset, WqyZenHei500, kZenHei)->Unit(benchmark::kMillisecond);

}  // namespace
