// The swaps and the move as ratio rows (scripts/bench.sh): mirrored and adjacent units against
// memcpy of the same bytes, the move and an unequal swap against a temporary copy and memmove.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "k_memory.h"
#include "ratio.h"
#include "ratio_peers.h"
#include "scan_bench_data.h"

namespace {

namespace kb = kmemory_bench;

// The peer of a move of the first quarter to the end: the quarter set aside, the rest moved
// down, the quarter copied back.
void PeerMoveQuarter(unsigned char* p, size_t uSize) {
  const size_t uQuarter = uSize / 4;
  unsigned char* pTemp = static_cast<unsigned char*>(malloc(uQuarter));
  memcpy(pTemp, p, uQuarter);
  memmove(p, p + uQuarter, uSize - uQuarter);
  memcpy(p + uSize - uQuarter, pTemp, uQuarter);
  free(pTemp);
  benchmark::DoNotOptimize(p);
  benchmark::ClobberMemory();
}

const int kRatioSwap = [] {
  for (size_t uSize : kb::RatioSizes()) {
    const kb::Text* pText = &kb::RandomText(uSize);
    const std::string sSize = "/" + std::to_string(uSize);
    KMemory* pkMem = new KMemory();  // kept for the process, as the registrations are
    pkMem->BlockCopyExact(pText->data(), pText->size());
    const auto fPeer = [=] { kb::PeerMemcpy(pText->data(), uSize); };
    for (unsigned long long ullUnit : {1ull, 4ull, 16ull, 4096ull}) {
      kb::RatioBenchmark(
          "Ratio/SpaceSwapSymetric unit " + std::to_string(ullUnit) + " vs memcpy" + sSize, uSize,
          [=] { pkMem->SpaceSwapSymetric(ullUnit, 0, KMemory::SizeToEnd); }, fPeer);
    }
    for (unsigned long long ullUnit : {1ull, 64ull}) {
      kb::RatioBenchmark(
          "Ratio/SpaceSwapAdjacent unit " + std::to_string(ullUnit) + " vs memcpy" + sSize, uSize,
          [=] { pkMem->SpaceSwapAdjacent(ullUnit, 0, KMemory::SizeToEnd); }, fPeer);
    }
    unsigned char* pPeer = kb::PeerBuffer(uSize, 1);
    kb::RatioBenchmark(
        "Ratio/SpaceMove quarter vs temp+memmove" + sSize, uSize,
        [=] { pkMem->SpaceMove(uSize / 4, uSize, 0); }, [=] { PeerMoveQuarter(pPeer, uSize); });
    kb::RatioBenchmark(
        "Ratio/SpaceSwap unequal vs temp+memmove" + sSize, uSize,
        [=] { pkMem->SpaceSwap(0, uSize / 4, uSize / 2, uSize / 2); },
        [=] { PeerMoveQuarter(pPeer, uSize); });
  }
  return 0;
}();

}  // namespace
