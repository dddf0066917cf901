// Speed of reading page-range lists that name millions of pages.
// Goal: a sorted list costs time in proportion to the pages listed (well under 100 ms for ten
// million pages), however the ranges are ordered: the ranges are ordered, never the pages.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/PageRangeList.h"

namespace {

void Read(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    zenta::TZentaPDFPageList list;
    zenta::ParsePageRangeList(text, 1, 2147483647, false, false, false, true, true, list);
    benchmark::DoNotOptimize(list.data());
  }
}

// An ascending run, then one page that sorts before it.
void BM_SortRunThenSmallPage(benchmark::State& state) { Read(state, "200-10010000,8"); }
BENCHMARK(BM_SortRunThenSmallPage)->Unit(benchmark::kMillisecond);

// Many overlapping ranges, given in reverse, repeats kept.
void BM_SortOverlappingRanges(benchmark::State& state) {
  std::string text;
  for (int i = 1000; i > 0; --i)
    text += std::to_string(i * 5000) + "-" + std::to_string(i * 5000 + 9999) + ",";
  Read(state, text);
}
BENCHMARK(BM_SortOverlappingRanges)->Unit(benchmark::kMillisecond);

}  // namespace
