// Ratio benchmarks: the library's routine and its peer measured in one process, alternately,
// so that whatever else the machine does weighs on both alike. Each iteration times one call of
// each (the order alternating); the benchmark reports the median of the per-iteration ratios
// (library time over peer time) as the counter "ratio", each side's mean time per call as the
// counters "library_s" and "peer_s", and the library's throughput as "bytes_per_second". The
// time of an iteration, from which Google Benchmark decides how many to run, is the slower
// side's: a row whose peer is a thousand times slower (a byte-by-byte loop) then runs as long
// as a balanced one instead of a thousand times longer. scripts/bench.sh collects every
// benchmark whose name begins with "Ratio/" and prints the ratios beside their targets.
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
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "k_memory.h"

namespace kmemory_bench {

// The kernel level the library runs at in this process (KMEMORY_CPU caps it), and the C
// library's hardware capability mask, in the benchmark's context for scripts/bench_table.py.
inline const int kLevelContext = [] {
  benchmark::AddCustomContext("kmemory_level", KMemory().CpuLevelNameGet());
  const char* pszTunables = getenv("GLIBC_TUNABLES");
  benchmark::AddCustomContext("glibc_tunables", pszTunables != nullptr ? pszTunables : "");
  return 0;
}();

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
    state.SetIterationTime(dLibrary > dPeer ? dLibrary : dPeer);
    dLibraryTotal += dLibrary;
    dPeerTotal += dPeer;
    if (dPeer > 0) ratios.push_back(dLibrary / dPeer);
  }
  const double dIterations = static_cast<double>(state.iterations());
  state.counters["ratio"] = Median(ratios);
  state.counters["library_s"] = dLibraryTotal / dIterations;
  state.counters["peer_s"] = dPeerTotal / dIterations;
  if (dLibraryTotal > 0) {
    state.counters["bytes_per_second"] = dIterations * static_cast<double>(uBytes) / dLibraryTotal;
  }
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
