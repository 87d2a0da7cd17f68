// The finds' scans against their byte-by-byte forms and the standard peers, on 1 MiB and
// 64 MiB of random text whose only occurrence is at the very end.

#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "content/scan.h"
#include "k_memory.h"
#include "scan_bench_data.h"

namespace {

namespace kb = kmemory_bench;
namespace ki = kmemory_internal;

const unsigned char kByte = '#';
const unsigned char kBytes[] = {'!', '?', '#', '@'};
const char kBlock[] = "hello, world";
const char* const kBlocks[] = {"hello, world", "good-bye", "kit.ten", "xyzzy!"};

// Runs fFind over the text on every iteration; the first run must find the occurrence at the
// end, or the benchmark reports an error instead of a time.
template <typename Find>
void Measure(benchmark::State& state, const kb::Text& text, size_t uExpected, Find fFind) {
  const unsigned char* pFound = fFind(text.data(), text.size());
  if (pFound == nullptr || static_cast<size_t>(pFound - text.data()) != uExpected) {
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

std::vector<KMemory::SC_BLOCK> BlockList() {
  std::vector<KMemory::SC_BLOCK> records;
  for (const char* psz : kBlocks) records.push_back({psz, strlen(psz)});
  return records;
}

// ---- One byte

void BM_FindByte(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, "#");
  Measure(state, text, uSize - 1,
          [](const unsigned char* p, size_t u) { return ki::FindByte(p, u, kByte); });
}

void BM_FindByteByteLoop(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, "#");
  Measure(state, text, uSize - 1,
          [](const unsigned char* p, size_t u) { return kb::LoopFindByte(p, u, kByte); });
}

void BM_FindBytePeerMemchr(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, "#");
  Measure(state, text, uSize - 1, [](const unsigned char* p, size_t u) {
    return static_cast<const unsigned char*>(memchr(p, kByte, u));
  });
}

// ---- A set of bytes

void BM_FindBytes(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, "#");
  Measure(state, text, uSize - 1, [](const unsigned char* p, size_t u) {
    unsigned char ucFound = 0;
    return ki::FindBytes(p, u, kBytes, sizeof kBytes, &ucFound);
  });
}

void BM_FindBytesByteLoop(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, "#");
  Measure(state, text, uSize - 1, [](const unsigned char* p, size_t u) {
    return kb::LoopFindBytes(p, u, kBytes, sizeof kBytes);
  });
}

void BM_FindBytesPeerFindFirstOf(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, "#");
  Measure(state, text, uSize - 1, [](const unsigned char* p, size_t u) {
    const unsigned char* pFound = std::find_first_of(p, p + u, kBytes, kBytes + sizeof kBytes);
    return pFound == p + u ? nullptr : pFound;
  });
}

// ---- One block

void BM_FindBlock(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, kBlock);
  Measure(state, text, uSize - strlen(kBlock), [](const unsigned char* p, size_t u) {
    return ki::FindBlock(p, u, AsBytes(kBlock), strlen(kBlock));
  });
}

void BM_FindBlockByteLoop(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, kBlock);
  Measure(state, text, uSize - strlen(kBlock), [](const unsigned char* p, size_t u) {
    return kb::LoopFindBlock(p, u, AsBytes(kBlock), strlen(kBlock));
  });
}

void BM_FindBlockPeerStdSearch(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, kBlock);
  Measure(state, text, uSize - strlen(kBlock), [](const unsigned char* p, size_t u) {
    const unsigned char* pFound = std::search(p, p + u, AsBytes(kBlock), AsBytes(kBlock) + 12);
    return pFound == p + u ? nullptr : pFound;
  });
}

void BM_FindBlockPeerBoyerMooreHorspool(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, kBlock);
  const std::boyer_moore_horspool_searcher<const unsigned char*> searcher(AsBytes(kBlock),
                                                                          AsBytes(kBlock) + 12);
  Measure(state, text, uSize - strlen(kBlock), [&searcher](const unsigned char* p, size_t u) {
    const unsigned char* pFound = std::search(p, p + u, searcher);
    return pFound == p + u ? nullptr : pFound;
  });
}

#if defined(__GLIBC__)
void BM_FindBlockPeerMemmem(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, kBlock);
  Measure(state, text, uSize - strlen(kBlock), [](const unsigned char* p, size_t u) {
    return static_cast<const unsigned char*>(memmem(p, u, kBlock, strlen(kBlock)));
  });
}
BENCHMARK(BM_FindBlockPeerMemmem)->Arg(1 << 20)->Arg(64 << 20);
#endif

// ---- A list of blocks

void BM_FindBlocks(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, "xyzzy!");
  std::vector<KMemory::SC_BLOCK> records = BlockList();
  Measure(state, text, uSize - 6, [&records](const unsigned char* p, size_t u) {
    unsigned long long ullIdx = 0;
    return ki::FindBlocks(p, u, records.data(), records.size(), &ullIdx);
  });
}

void BM_FindBlocksByteLoop(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, "xyzzy!");
  std::vector<KMemory::SC_BLOCK> records = BlockList();
  Measure(state, text, uSize - 6, [&records](const unsigned char* p, size_t u) {
    size_t uIdx = 0;
    return kb::LoopFindBlocks(p, u, records.data(), records.size(), &uIdx);
  });
}

BENCHMARK(BM_FindByte)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindByteByteLoop)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBytePeerMemchr)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBytes)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBytesByteLoop)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBytesPeerFindFirstOf)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBlock)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBlockByteLoop)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBlockPeerStdSearch)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBlockPeerBoyerMooreHorspool)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBlocks)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_FindBlocksByteLoop)->Arg(1 << 20)->Arg(64 << 20);

}  // namespace
