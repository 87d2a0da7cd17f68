// Ratio benchmarks: the library's routine and its peer measured in one process, alternately,
// so that whatever else the machine does weighs on both alike. Each iteration times one call of
// each (the order alternating); the benchmark reports the median of the per-iteration ratios
// (library time over peer time) as the counter "ratio", the library's time as its own time,
// and the library's throughput in bytes per second. scripts/bench.sh collects every benchmark
// whose name begins with "Ratio/" and prints the ratios beside their targets.
//
// Register them as RatioBenchmark("Ratio/<row>/<size>", uBytes, fLibrary, fPeer); a routine
// that edits its input rebuilds it in fSetUp, which is not timed. Where the two sides edit
// inputs of their own, each rebuilds its own in its own set-up (fSetUp for the library,
// fSetUpPeer for the peer), so that each starts with its own bytes the last ones written: a
// shared set-up that rebuilds both in one order leaves one side's bytes in the nearer cache.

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

// fSetUp (untimed) runs before each timed call of the library, and before each of the peer
// too unless fSetUpPeer is given.
inline void RatioRun(benchmark::State& state, size_t uBytes, const std::function<void()>& fLibrary,
                     const std::function<void()>& fPeer, const std::function<void()>& fSetUp,
                     const std::function<void()>& fSetUpPeer) {
  // One untimed call of each side first, each after its set-up: what a process pays once (the
  // first touch of pages the system has not handed out before, huge pages above all, lazy
  // binding, first-use tables) then weighs on neither side's timed calls, instead of on
  // whichever side, in whichever row, happens to run first.
  const auto fSetUpFor = [&](bool bLibrary) {
    const std::function<void()>& fSide = bLibrary || !fSetUpPeer ? fSetUp : fSetUpPeer;
    if (fSide) fSide();
  };
  for (const bool bLibrary : {true, false}) {
    fSetUpFor(bLibrary);
    (bLibrary ? fLibrary : fPeer)();
  }
  std::vector<double> ratios;
  double dLibraryTotal = 0, dPeerTotal = 0;
  bool bLibraryFirst = true;
  for (auto _ : state) {
    double dLibrary = 0, dPeer = 0;
    for (int lSide = 0; lSide < 2; ++lSide) {
      const bool bLibrary = (lSide == 0) == bLibraryFirst;
      fSetUpFor(bLibrary);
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
                           std::function<void()> fPeer, std::function<void()> fSetUp = nullptr,
                           std::function<void()> fSetUpPeer = nullptr) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [=](benchmark::State& state) {
                                 RatioRun(state, uBytes, fLibrary, fPeer, fSetUp, fSetUpPeer);
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace kmemory_bench

#endif  // K_MEMORY_BENCH_RATIO_H_
