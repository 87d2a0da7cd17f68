// The byte primitives against the byte-by-byte loops they replace.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/primitives.h"

namespace {

namespace ki = kmemory_internal;

// Times CopyForward and FillPattern beside plain byte loops that use equally sized buffers and the
// same range of sizes. The disjoint pair copies between two vectors; the repeating pair copies
// within one buffer to a place 3 bytes higher, so bytes already written are read again. This loop
// serves both pairs because it goes strictly upwards, and ClobberMemory makes the compiler treat
// its writes as observed.
void ByteLoopCopyForward(unsigned char* pDestination, const unsigned char* pSource, size_t uSize) {
  for (size_t i = 0; i < uSize; ++i) pDestination[i] = pSource[i];
  benchmark::ClobberMemory();
}

// Disjoint copy: memmove against the byte loop.
void BM_CopyForward(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  std::vector<unsigned char> source(uSize, 1), destination(uSize);
  for (auto _ : state) {
    ki::CopyForward(destination.data(), source.data(), uSize);
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(uSize));
}

void BM_CopyForwardByteLoop(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  std::vector<unsigned char> source(uSize, 1), destination(uSize);
  for (auto _ : state) {
    ByteLoopCopyForward(destination.data(), source.data(), uSize);
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(uSize));
}

// The overlapping forward copy that repeats the source's first 3 bytes.
void BM_CopyForwardRepeating(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  // The destination starts 3 bytes in, so the last write lands on index uSize + 2 and the buffer
  // needs those 3 extra bytes.
  std::vector<unsigned char> buffer(uSize + 3, 1);
  for (auto _ : state) {
    // The copy must behave as if it went upwards byte by byte: index 6 takes the value index 3 has
    // just received from index 0. memmove would keep the old source bytes instead and not repeat
    // them.
    ki::CopyForward(buffer.data() + 3, buffer.data(), uSize);
    benchmark::DoNotOptimize(buffer.data());
  }
  // Counts the bytes copied, without the 3 bytes at the start that are merely read.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(uSize));
}

void BM_CopyForwardRepeatingByteLoop(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  std::vector<unsigned char> buffer(uSize + 3, 1);
  for (auto _ : state) {
    ByteLoopCopyForward(buffer.data() + 3, buffer.data(), uSize);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(uSize));
}

void BM_FillPattern(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  // A length of 7 divides none of the power-of-two sizes, so the fill ends in a partial copy: 16
  // bytes hold two whole patterns and then 1, 2.
  const unsigned char pattern[] = {1, 2, 3, 4, 5, 6, 7};
  std::vector<unsigned char> destination(uSize);
  for (auto _ : state) {
    ki::FillPattern(destination.data(), uSize, pattern, sizeof pattern);
    benchmark::DoNotOptimize(destination.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(uSize));
}

void BM_FillPatternByteLoop(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const unsigned char pattern[] = {1, 2, 3, 4, 5, 6, 7};
  std::vector<unsigned char> destination(uSize);
  for (auto _ : state) {
    // The remainder restarts the pattern every 7 bytes: index 15 gets pattern[15 % 7], which is
    // pattern[1], or 2.
    for (size_t i = 0; i < uSize; ++i) destination[i] = pattern[i % sizeof pattern];
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(uSize));
}

// Sizes run from 16 bytes to 64 MiB, and each primitive shares its range with its loop so that the
// rows can be compared size by size.
BENCHMARK(BM_CopyForward)->Range(16, 64 << 20);
BENCHMARK(BM_CopyForwardByteLoop)->Range(16, 64 << 20);
BENCHMARK(BM_CopyForwardRepeating)->Range(16, 64 << 20);
BENCHMARK(BM_CopyForwardRepeatingByteLoop)->Range(16, 64 << 20);
BENCHMARK(BM_FillPattern)->Range(16, 64 << 20);
BENCHMARK(BM_FillPatternByteLoop)->Range(16, 64 << 20);

}  // namespace
