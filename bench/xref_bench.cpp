// Speed of the cross-reference reader and the repair scan on large inputs.
// Goals: the repair scan of a text-heavy file runs at memory speed (well above 100 MB/s: one pass
// in large blocks, no read per candidate letter); reading a long /Prev chain costs a few
// microseconds per section.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/io/TStream.h"
#include "engine/xref/TPDFXRefReader.h"
#include "engine/xref/TVRXRawAnalyser.h"

namespace {

// A file of many small objects whose text is full of the letter "o".
std::string TextHeavyFile(size_t size) {
  std::string file = "%PDF-1.4\n";
  for (int num = 1; file.size() < size; ++num)
    file +=
        std::to_string(num) + " 0 obj\n(Lorem ipsum dolor: foo boo zoo, mono, onto, loop, pool)\nendobj\n";
  file += "trailer\n<< /Size 3 /Root 1 0 R /Info << /Title (x) >> >>\n%%EOF\n";
  return file;
}

void BM_RepairScan(benchmark::State& state) {
  const std::string file = TextHeavyFile(static_cast<size_t>(state.range(0)) << 20);
  for (auto _ : state) {
    zenta::TMemoryStream stream(file);
    zenta::TVRXRawAnalyser analyser;
    analyser.LoadFromStream(stream);
    benchmark::DoNotOptimize(analyser.ObjectCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_RepairScan)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_PrevChain(benchmark::State& state) {
  std::string file = "%PDF-1.4\n";
  int64_t prev = 0;
  for (int64_t i = 1; i <= state.range(0); ++i) {
    const std::string link = prev > 0 ? " /Prev " + std::to_string(prev) : "";
    prev = static_cast<int64_t>(file.size());
    file += "xref\n" + std::to_string(i) + " 1\n0000000009 00000 n\r\ntrailer\n<< /Size 9" + link + " >>\n";
  }
  file += "startxref\n" + std::to_string(prev) + "\n%%EOF\n";
  for (auto _ : state) {
    zenta::TMemoryStream stream(file);
    zenta::TPDFXRefReader reader(stream);
    int64_t items = 0;
    reader.OnXRefItem = [&](int32_t, int64_t, int32_t, char) { ++items; };
    benchmark::DoNotOptimize(reader.ReadXRef(reader.FindXRefPos()));
    benchmark::DoNotOptimize(items);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_PrevChain)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
