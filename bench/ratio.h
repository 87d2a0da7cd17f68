// Ratio benchmarks: the library's routine and its peer measured in one process, alternately,
// so that whatever else the machine does weighs on both alike. Each iteration times one call of
// each (the order alternating); the benchmark reports the median of the per-iteration ratios
// (library time over peer time) as the counter "ratio", the library's time as its own time,
// and the library's throughput in bytes per second. scripts/bench.sh collects every benchmark
// whose name begins with "Ratio/" and prints the ratios beside their targets.
//
// Register them as RatioBenchmark("Ratio/<row>/<size>", uBytes, fLibrary, fPeer); a routine
// that edits its input rebuilds it in fSetUp, which is not timed.

#ifndef K_MEMORY_BENCH_RATIO_H_
#define K_MEMORY_BENCH_RATIO_H_

#include <benchmark/benchmark.h>
#include <stddef.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kmemory_bench {

// Runs fRun once and answers its time in seconds.
template <typename Run>
double SecondsOf(Run&& fRun) {
  const auto start = std::chrono::steady_clock::now();
  fRun();
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(stop - start).count();
}

inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t uMid = values.size() / 2;
  return values.size() % 2 ? values[uMid] : (values[uMid - 1] + values[uMid]) / 2;
}

// fSetUp (untimed) runs before each timed call, of either side.
inline void RatioRun(benchmark::State& state, size_t uBytes, const std::function<void()>& fLibrary,
                     const std::function<void()>& fPeer, const std::function<void()>& fSetUp) {
  std::vector<double> ratios;
  double dLibraryTotal = 0, dPeerTotal = 0;
  bool bLibraryFirst = true;
  for (auto _ : state) {
    double dLibrary = 0, dPeer = 0;
    for (int lSide = 0; lSide < 2; ++lSide) {
      const bool bLibrary = (lSide == 0) == bLibraryFirst;
      if (fSetUp) fSetUp();
      const double d = SecondsOf(bLibrary ? fLibrary : fPeer);
      (bLibrary ? dLibrary : dPeer) = d;
    }
    bLibraryFirst = !bLibraryFirst;
    state.SetIterationTime(dLibrary);
    dLibraryTotal += dLibrary;
    dPeerTotal += dPeer;
    if (dPeer > 0) ratios.push_back(dLibrary / dPeer);
  }
  state.counters["ratio"] = Median(ratios);
  state.counters["peer_s"] = dPeerTotal / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(uBytes));
}

// Registers one ratio benchmark under `name` (it should begin with "Ratio/").
inline void RatioBenchmark(const std::string& name, size_t uBytes, std::function<void()> fLibrary,
                           std::function<void()> fPeer, std::function<void()> fSetUp = nullptr) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [=](benchmark::State& state) {
                                 RatioRun(state, uBytes, fLibrary, fPeer, fSetUp);
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace kmemory_bench

#endif  // K_MEMORY_BENCH_RATIO_H_
