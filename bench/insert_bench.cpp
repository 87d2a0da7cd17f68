// Insertion in the middle of a workspace against std::vector's insert: both move the tail once.

#include <benchmark/benchmark.h>

#include <vector>

#include "k_memory.h"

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
