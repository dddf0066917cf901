// Subset fonts made by the engine beside HarfBuzz's hb-subset command on the same face and the
// same characters: DejaVu Sans with 100 characters, wqy-zenhei (TrueType collection) and Noto
// Sans CJK (CFF outlines) with 500. The engine's font is the whole font object (face realized
// once per process, subset, /W, ToUnicode, deflated file); the command only writes the subset. A
// second font of the same face shows what the caches save.
//
// Peak memory: each side once more in a process of its own (the engine through this program
// started again with --subset-once), its maximum resident set size (GNU time) as peak_KB. The
// engine's rows also give vs_command: its wall time over the command's in the same run.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/fonts/TPDFFont.h"
#include "engine/syntax/PDFObjects.h"

extern char** environ;

namespace {

struct Input {
  const char* name;
  const char* family;
  const char* file;
  char16_t first;
  int count;
};

constexpr Input kInputs[] = {
    {"DejaVuSans100", "DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0x0410, 100},
    {"WqyZenHei500", "WenQuanYi Zen Hei", "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 0x4E00, 500},
    {"NotoSansCJK500", "Noto Sans CJK JP", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0x4E00,
     500},
};

std::u16string Characters(const Input& input) {
  std::u16string text;
  for (int i = 0; i < input.count; ++i) text += static_cast<char16_t>(input.first + i);
  return text;
}

bool MakeFont(const Input& input) {
  zenta::TPDFStructure arena;
  zenta::TPDFFont font(arena, "F1");
  return font.NewSubsettedTrueTypeFont(input.family, Characters(input), 0);
}

// The bytes the subset's font program takes in the file (deflated): the largest stream the font
// registers.
size_t FontProgramBytes(const Input& input) {
  zenta::TPDFStructure arena;
  size_t largest = 0;
  int32_t next = 0;
  arena.OnNewIndObj = [&](void*, int32_t& ObjNum, int32_t& GenNum, zenta::TPDFObject* Obj) {
    ObjNum = ++next;
    GenNum = 0;
    if (const auto* stream = zenta::PDFCast<zenta::TPDFStream>(Obj))
      largest = std::max(largest, stream->Stream().size());
  };
  zenta::TPDFFont font(arena, "F1");
  return font.NewSubsettedTrueTypeFont(input.family, Characters(input), 0) ? largest : 0;
}

std::vector<std::string> CommandLine(const Input& input) {
  auto hex = [](unsigned value) {
    char buffer[16];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr);
  };
  return {"hb-subset", std::string("--font-file=") + input.file,
          "--unicodes=" + hex(input.first) + "-" + hex(static_cast<unsigned>(input.first + input.count - 1)),
          "--drop-tables+=GSUB,GPOS,GDEF", "--output-file=/dev/null"};
}

// Runs the program to its end; false when it could not be started or failed.
bool Run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The program's maximum resident set size in KB, or -1. Measured by GNU time, whose small process
// starts it: a process started straight from this one would count this one's memory as its own.
long PeakKilobytes(const std::vector<std::string>& argv) {
  const std::filesystem::path report =
      std::filesystem::temp_directory_path() / ("font_subset_bench." + std::to_string(getpid()));
  std::vector<std::string> timed{"/usr/bin/time", "-f", "%M", "-o", report.string()};
  timed.insert(timed.end(), argv.begin(), argv.end());
  long peak = -1;
  if (Run(timed)) {
    std::ifstream in(report);
    in >> peak;
  }
  std::filesystem::remove(report);
  return peak;
}

void EngineSubset(benchmark::State& state, const Input& input) {
  if (!std::filesystem::exists(input.file)) {
    state.SkipWithError("font not installed");
    return;
  }
  for (auto _ : state) {
    if (!MakeFont(input)) state.SkipWithError("no subset");
  }
  // The engine's wall time over the command's, both the mean of the same number of runs.
  constexpr int kRuns = 20;
  auto meanSeconds = [](const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRuns;
  };
  const std::vector<std::string> command = CommandLine(input);
  const double engine = meanSeconds([&] { MakeFont(input); });
  const double peer = meanSeconds([&] { Run(command); });
  state.counters["vs_command"] = engine / peer;
  state.counters["program_KB"] = static_cast<double>(FontProgramBytes(input)) / 1024;
  state.counters["peak_KB"] = static_cast<double>(
      PeakKilobytes({std::filesystem::read_symlink("/proc/self/exe").string(), "--subset-once", input.name}));
}

void CommandSubset(benchmark::State& state, const Input& input) {
  if (!std::filesystem::exists(input.file)) {
    state.SkipWithError("font not installed");
    return;
  }
  const std::vector<std::string> argv = CommandLine(input);
  for (auto _ : state) {
    if (!Run(argv)) state.SkipWithError("hb-subset failed");
  }
  state.counters["peak_KB"] = static_cast<double>(PeakKilobytes(argv));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--subset-once") == 0) {
    for (const Input& input : kInputs) {
      if (input.name == std::string_view(argv[2])) return MakeFont(input) ? 0 : 1;
    }
    return 2;
  }
  for (const Input& input : kInputs) {
    benchmark::RegisterBenchmark((std::string("EngineSubset/") + input.name).c_str(), EngineSubset, input)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("CommandSubset/") + input.name).c_str(), CommandSubset, input)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
