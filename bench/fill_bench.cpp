// The fills as ratio rows (scripts/bench.sh): byte, zero and pattern fills against memset of
// the same bytes; a growth with a fill against realloc and memset; and fresh large blocks (a
// growth from nothing with a fill) against the same work into plain malloc.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

#include "k_memory.h"
#include "ratio.h"
#include "ratio_peers.h"

namespace {

namespace kb = kmemory_bench;

const unsigned char kPattern[64] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";

const int kRatioFill = [] {
  for (size_t uSize : kb::RatioSizes()) {
    const std::string sSize = "/" + std::to_string(uSize);
    KMemory* pkMem = new KMemory(uSize, static_cast<unsigned char>(1));  // kept for the process
    kb::RatioBenchmark(
        "Ratio/ByteFill vs memset" + sSize, uSize,
        [=] { pkMem->ByteFill('x', 0, KMemory::SizeToEnd); }, [=] { kb::PeerMemset(uSize, 'x'); });
    kb::RatioBenchmark(
        "Ratio/ZeroFill vs memset" + sSize, uSize, [=] { pkMem->ZeroFill(); },
        [=] { kb::PeerMemset(uSize, 0); });
    for (unsigned long long ullPattern : {3ull, 7ull, 16ull, 64ull}) {
      kb::RatioBenchmark(
          "Ratio/BlockFill pattern " + std::to_string(ullPattern) + " vs memset" + sSize, uSize,
          [=] { pkMem->BlockFill(kPattern, ullPattern, 0, KMemory::SizeToEnd); },
          [=] { kb::PeerMemset(uSize, 'x'); });
    }
    // The second half added with a fill to a block of half the size.
    KMemory* pkGrown = new KMemory();
    auto pPeer = std::make_shared<unsigned char*>(nullptr);
    kb::RatioBenchmark(
        "Ratio/SizeSet grow with a fill vs realloc+memset" + sSize, uSize,
        [=] { pkGrown->SizeSet(uSize, static_cast<unsigned char>('x')); },
        [=] {
          *pPeer = static_cast<unsigned char*>(realloc(*pPeer, uSize));
          memset(*pPeer + uSize / 2, 'x', uSize - uSize / 2);
          benchmark::DoNotOptimize(*pPeer);
        },
        [=] {
          pkGrown->SizeSet(uSize / 2);
          *pPeer = static_cast<unsigned char*>(realloc(*pPeer, uSize / 2));
        });
    // A fresh block: obtained, filled and released, each time.
    kb::RatioBenchmark(
        "Ratio/Fresh block SizeSet with a fill vs malloc+memset" + sSize, uSize,
        [=] {
          KMemory kMem;
          kMem.SizeSet(uSize, static_cast<unsigned char>('x'));
          benchmark::DoNotOptimize(kMem.PointerGet());
        },
        [=] {
          unsigned char* p = static_cast<unsigned char*>(malloc(uSize));
          memset(p, 'x', uSize);
          benchmark::DoNotOptimize(p);
          free(p);
        });
  }
  return 0;
}();

}  // namespace
