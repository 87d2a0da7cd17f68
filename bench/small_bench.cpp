// The scans on small ranges (16 bytes to 4 KiB), where the fixed cost of a call (building a
// set or a list's starts, choosing a kernel, the first and last vectors) weighs most: the
// vector kernels must not make these slower. Random text, nothing found or counted at the end.

#include <benchmark/benchmark.h>
#include <string.h>

#include <random>

#include <string>
#include <vector>

#include "content/scan.h"
#include "k_memory.h"
#include "scan_bench_data.h"

namespace {

namespace kb = kmemory_bench;
namespace ki = kmemory_internal;

// None of the four digits occur in the random text, so a find with this set reads the whole range
// before giving up.
const unsigned char kSet4[] = {'0', '1', '2', '3'};
// The sixteen consecutive values '0' to '?', again absent from the text, so the only difference
// from kSet4 is the size of the set.
const unsigned char kSet16[] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                '8', '9', ':', ';', '<', '=', '>', '?'};
const unsigned char kVowels[] = {'a', 'e', 'i', 'o', 'u'};
const char* const kBlocks[] = {"qzvxjkwb", "hello", "world",  "kitten",
                               "xyzzy",    "plugh", "foobar", "quux"};

const unsigned char* AsBytes(const char* psz) {
  return reinterpret_cast<const unsigned char*>(psz);
}

// The records point at the string literals, which live as long as the program, so the returned
// vector can be moved or copied freely. The lengths leave out the terminating zero.
std::vector<KMemory::SC_BLOCK> List() {
  std::vector<KMemory::SC_BLOCK> records;
  for (const char* psz : kBlocks) records.push_back({psz, strlen(psz)});
  return records;
}

// Each result goes through DoNotOptimize, as the compiler could otherwise drop a scan whose answer
// nobody reads.
template <typename Scan>
void Measure(benchmark::State& state, Scan fScan) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  // 1 byte in from an aligned start, as most ranges are not aligned.
  const kb::Text& text = kb::RandomText(uSize + 1);
  // The extra byte asked for above pays for this shift: for a size of 16 the text has 17 bytes and
  // the scan reads bytes 1 to 16, the last one included.
  const unsigned char* p = text.data() + 1;
  for (auto _ : state) benchmark::DoNotOptimize(fScan(p, uSize));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(uSize));
}

void BM_SmallCountByte(benchmark::State& state) {
  Measure(state, [](const unsigned char* p, size_t u) { return ki::CountByte(p, u, 'e'); });
}
void BM_SmallFindBytes4(benchmark::State& state) {
  Measure(state, [](const unsigned char* p, size_t u) {
    unsigned char uc = 0;
    return ki::FindBytes(p, u, kSet4, sizeof kSet4, &uc);
  });
}
void BM_SmallFindBytes16(benchmark::State& state) {
  Measure(state, [](const unsigned char* p, size_t u) {
    unsigned char uc = 0;
    return ki::FindBytes(p, u, kSet16, sizeof kSet16, &uc);
  });
}
void BM_SmallCountBytes(benchmark::State& state) {
  Measure(state, [](const unsigned char* p, size_t u) {
    return ki::CountBytes(p, u, kVowels, sizeof kVowels);
  });
}
void BM_SmallFindBlock(benchmark::State& state) {
  Measure(state, [](const unsigned char* p, size_t u) {
    return ki::FindBlock(p, u, AsBytes("qzvxjkwb"), 8);
  });
}
void BM_SmallCountBlock(benchmark::State& state) {
  Measure(state,
          [](const unsigned char* p, size_t u) { return ki::CountBlock(p, u, AsBytes("ab"), 2); });
}
void BM_SmallFindBlocks(benchmark::State& state) {
  std::vector<KMemory::SC_BLOCK> records = List();
  Measure(state, [&records](const unsigned char* p, size_t u) {
    unsigned long long ullIdx = 0;
    return ki::FindBlocks(p, u, records.data(), records.size(), &ullIdx);
  });
}
// A list of 64 random 8-byte lower-case patterns (absent from the text): more prefixes than the
// nibble masks serve, first bytes that most positions pass.
void BM_SmallFindBlocks64(benchmark::State& state) {
  static std::vector<std::string> blocks = [] {
    std::mt19937 random(777);
    std::vector<std::string> list;
    for (int k = 0; k < 64; ++k) {
      std::string block;
      for (int i = 0; i < 8; ++i) block += static_cast<char>('a' + random() % 26);
      list.push_back(block);
    }
    return list;
  }();
  std::vector<KMemory::SC_BLOCK> records;
  for (const std::string& block : blocks) records.push_back({block.data(), block.size()});
  Measure(state, [&records](const unsigned char* p, size_t u) {
    unsigned long long ullIdx = 0;
    return ki::FindBlocks(p, u, records.data(), records.size(), &ullIdx);
  });
}
void BM_SmallCountBlocks(benchmark::State& state) {
  std::vector<KMemory::SC_BLOCK> records = List();
  records[0] = {"ab", 2};
  Measure(state, [&records](const unsigned char* p, size_t u) {
    unsigned long long ullWeight = 0;
    return ki::CountBlocks(p, u, records.data(), records.size(), &ullWeight);
  });
}

#define KMEMORY_SMALL_SIZES ->Arg(16)->Arg(64)->Arg(256)->Arg(1024)->Arg(4096)
BENCHMARK(BM_SmallCountByte) KMEMORY_SMALL_SIZES;
BENCHMARK(BM_SmallFindBytes4) KMEMORY_SMALL_SIZES;
BENCHMARK(BM_SmallFindBytes16) KMEMORY_SMALL_SIZES;
BENCHMARK(BM_SmallCountBytes) KMEMORY_SMALL_SIZES;
BENCHMARK(BM_SmallFindBlock) KMEMORY_SMALL_SIZES;
BENCHMARK(BM_SmallCountBlock) KMEMORY_SMALL_SIZES;
BENCHMARK(BM_SmallFindBlocks) KMEMORY_SMALL_SIZES;
BENCHMARK(BM_SmallFindBlocks64) KMEMORY_SMALL_SIZES;
BENCHMARK(BM_SmallCountBlocks) KMEMORY_SMALL_SIZES;

}  // namespace
