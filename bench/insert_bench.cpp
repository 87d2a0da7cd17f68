// Insertion in the middle of a workspace against std::vector's insert: both move the tail once.
// The ratio rows: repeated insertion against one copy per interval into a fresh block, and a
// gap at the start against realloc and memmove.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "k_memory.h"
#include "ratio.h"
#include "ratio_peers.h"
#include "scan_bench_data.h"

namespace {

const unsigned char kBlock[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// A 16-byte block inserted at the middle, then the size put back (which cuts the end), so every
// iteration moves half the workspace.
void BM_BlockInsert(benchmark::State& state) {
  const unsigned long long ullSize = static_cast<unsigned long long>(state.range(0));
  KMemory kMem(ullSize, static_cast<unsigned char>(0x55));
  if (kMem.BlockInsert(kBlock, sizeof kBlock, ullSize / 2) != KMemory::ErrorCode_None ||
      kMem[ullSize / 2] != 1 || kMem[ullSize / 2 + 16] != 0x55) {
    state.SkipWithError("BlockInsert gave the wrong bytes");
    return;
  }
  kMem.SizeSet(ullSize);
  for (auto _ : state) {
    kMem.BlockInsert(kBlock, sizeof kBlock, ullSize / 2);
    kMem.SizeSet(ullSize);
    benchmark::DoNotOptimize(kMem.PointerGet());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(ullSize / 2));
}

void BM_VectorInsert(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  std::vector<unsigned char> bytes(uSize, 0x55);
  bytes.reserve(uSize + sizeof kBlock);
  for (auto _ : state) {
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(uSize / 2), kBlock,
                 kBlock + sizeof kBlock);
    bytes.resize(uSize);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(uSize / 2));
}

BENCHMARK(BM_BlockInsert)->RangeMultiplier(64)->Range(16, 64 << 20);
BENCHMARK(BM_VectorInsert)->RangeMultiplier(64)->Range(16, 64 << 20);

}  // namespace

// ---- Ratios against the peers (scripts/bench.sh)

namespace {

namespace kb = kmemory_bench;

// Repeated insertion against one copy per interval into a fresh malloc'ed block; the text is
// put back untimed.
const int kRatioInsertEach = [] {
  kb::DebugLinesDropped();
  static const unsigned char aucPattern[8] = {'0', '1', '2', '3', '4', '5', '6', '7'};
  for (size_t uSize : kb::RatioSizes()) {
    const kb::Text* pText = &kb::RandomText(uSize);
    const std::string sSize = "/" + std::to_string(uSize);
    KMemory* pkMem = new KMemory();  // kept for the process, as the registrations are
    const auto fReload = [=] { pkMem->BlockCopyExact(pText->data(), pText->size()); };
    for (const auto& kg : {std::pair<size_t, size_t>{3, 1}, {64, 8}, {4096, 1}}) {
      const size_t uInterval = kg.first, uSpace = kg.second;
      const std::string sRow = "K=" + std::to_string(uInterval) + " G=" + std::to_string(uSpace);
      kb::RatioBenchmark(
          "Ratio/SpaceInsertEach " + sRow + " unset vs chunked copy" + sSize, uSize,
          [=] { pkMem->SpaceInsertEach(nullptr, uSpace, uInterval, 0, 0, KMemory::SizeToEnd); },
          [=] {
            kb::PeerInsertEach(pText->data(), uSize, uInterval, uSpace, kb::PeerSpace_Unset,
                               aucPattern);
          },
          fReload);
      kb::RatioBenchmark(
          "Ratio/SpaceInsertEach " + sRow + " byte vs chunked copy" + sSize, uSize,
          [=] {
            pkMem->SpaceInsertEach(nullptr, uSpace, uInterval, 0, '-', 0, KMemory::SizeToEnd);
          },
          [=] {
            kb::PeerInsertEach(pText->data(), uSize, uInterval, uSpace, kb::PeerSpace_Byte,
                               aucPattern);
          },
          fReload);
      kb::RatioBenchmark(
          "Ratio/SpaceInsertEach " + sRow + " pattern vs chunked copy" + sSize, uSize,
          [=] {
            pkMem->SpaceInsertEach(nullptr, uSpace, uInterval, 0, aucPattern, uSpace, 0,
                                   KMemory::SizeToEnd);
          },
          [=] {
            kb::PeerInsertEach(pText->data(), uSize, uInterval, uSpace, kb::PeerSpace_Pattern,
                               aucPattern);
          },
          fReload);
    }
    // A gap at the start: the whole workspace moves up once. Each side puts back its own block.
    auto pPeer = std::make_shared<unsigned char*>(nullptr);
    kb::RatioBenchmark(
        "Ratio/SpaceInsert 16 at 0 vs realloc+memmove" + sSize, uSize,
        [=] { pkMem->SpaceInsert(16, 0, '-'); },
        [=] {
          *pPeer = static_cast<unsigned char*>(realloc(*pPeer, uSize + 16));
          memmove(*pPeer + 16, *pPeer, uSize);
          memset(*pPeer, '-', 16);
          benchmark::DoNotOptimize(*pPeer);
        },
        fReload,
        [=] {
          *pPeer = static_cast<unsigned char*>(realloc(*pPeer, uSize));
          memcpy(*pPeer, pText->data(), uSize);
        });
  }
  return 0;
}();

}  // namespace
