// The reverse finds' scans against the standard peers, on 1 MiB and 64 MiB of random text whose
// only occurrence is at the very start, so the whole text is scanned from its end.

#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "content/scan.h"
#include "k_memory.h"
#include "scan_bench_data.h"

namespace {

namespace kb = kmemory_bench;
namespace ki = kmemory_internal;

const unsigned char kBytes[] = {'!', '?', '#', '@'};
const char kBlock[] = "hello, world";
const char* const kBlocks[] = {"hello, world", "good-bye", "kit.ten", "xyzzy!"};

// RandomText with psz written over its first bytes.
kb::Text TextStartingWith(size_t uSize, const char* psz) {
  kb::Text text = kb::RandomText(uSize);
  memcpy(text.data(), psz, strlen(psz));
  return text;
}

// Runs fFind over the text on every iteration; the first run must find the occurrence at the
// start, or the benchmark reports an error instead of a time.
template <typename Find>
void Measure(benchmark::State& state, const char* pszStart, Find fFind) {
  const kb::Text text = TextStartingWith(static_cast<size_t>(state.range(0)), pszStart);
  if (fFind(text.data(), text.size()) != text.data()) {
    state.SkipWithError("wrong answer");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(fFind(text.data(), text.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

const unsigned char* AsBytes(const char* psz) {
  return reinterpret_cast<const unsigned char*>(psz);
}

void BM_FindByteLast(benchmark::State& state) {
  Measure(state, "#", [](const unsigned char* p, size_t u) { return ki::FindByteLast(p, u, '#'); });
}

#if defined(__GLIBC__)
void BM_FindByteLastPeerMemrchr(benchmark::State& state) {
  Measure(state, "#", [](const unsigned char* p, size_t u) {
    return static_cast<const unsigned char*>(memrchr(p, '#', u));
  });
}
BENCHMARK(BM_FindByteLastPeerMemrchr)->Arg(1 << 20)->Arg(64 << 20);
#endif

void BM_FindBytesLast(benchmark::State& state) {
  ki::ByteSet set;
  ki::ByteSetBuild(kBytes, sizeof kBytes, &set);
  Measure(state, "#", [&set](const unsigned char* p, size_t u) {
    unsigned char ucFound = 0;
    return ki::FindBytesLast(p, u, set, &ucFound);
  });
}

void BM_FindBytesLastPeerFindFirstOfReversed(benchmark::State& state) {
  Measure(state, "#", [](const unsigned char* p, size_t u) {
    const auto it = std::find_first_of(std::make_reverse_iterator(p + u),
                                       std::make_reverse_iterator(p), kBytes, kBytes + 4);
    return it == std::make_reverse_iterator(p) ? nullptr : &*it;
  });
}

void BM_FindBlockLast(benchmark::State& state) {
  Measure(state, kBlock, [](const unsigned char* p, size_t u) {
    return ki::FindBlockLast(p, u, AsBytes(kBlock), strlen(kBlock));
  });
}

void BM_FindBlockLastPeerFindEnd(benchmark::State& state) {
  Measure(state, kBlock, [](const unsigned char* p, size_t u) {
    const unsigned char* pFound = std::find_end(p, p + u, AsBytes(kBlock), AsBytes(kBlock) + 12);
    return pFound == p + u ? nullptr : pFound;
  });
}

void BM_FindBlocksLast(benchmark::State& state) {
  std::vector<KMemory::SC_BLOCK> records;
  for (const char* psz : kBlocks) records.push_back({psz, strlen(psz)});
  ki::BlocksStarts starts;
  ki::BlocksStartsBuild(records.data(), records.size(), &starts);
  Measure(state, "xyzzy!", [&](const unsigned char* p, size_t u) {
    unsigned long long ullIdx = 0;
    return ki::FindBlocksLast(p, u, records.data(), records.size(), starts, &ullIdx);
  });
}

BENCHMARK(BM_FindByteLast)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBytesLast)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBytesLastPeerFindFirstOfReversed)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBlockLast)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBlockLastPeerFindEnd)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBlocksLast)->Arg(1 << 20)->Arg(64 << 20);

}  // namespace
