// The reverse finds' scans against the standard peers, on 1 MiB and 64 MiB of random text whose
// only occurrence is at the very start, so the whole text is scanned from its end; and ratios
// (scripts/bench.sh) against the C library's reverse byte scan and its block find, on text that
// holds nothing to find.

#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "content/scan.h"
#include "k_memory.h"
#include "peers.h"
#include "ratio.h"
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

// ---- Ratios against the peers (scripts/bench.sh)

#if defined(__GLIBC__)

namespace {

const size_t kRatioSizes[] = {size_t{64} << 10, size_t{64} << 20};

// uCount byte values that never occur in the random text, from '0' up.
std::vector<unsigned char> AbsentBytes(size_t uCount) {
  std::vector<unsigned char> bytes;
  for (int v = '0'; v < 256 + '0' && bytes.size() < uCount; ++v) {
    const unsigned char uc = static_cast<unsigned char>(v % 256);
    if (uc == ' ' || (uc >= 'a' && uc <= 'z')) continue;
    bytes.push_back(uc);
  }
  return bytes;
}

const int kRatioReverseFinds = [] {
  const unsigned char ucAbsent = '#';
  for (size_t uSize : kRatioSizes) {
    const kb::Text* pText = &kb::RandomText(uSize);
    const std::string size = std::to_string(uSize);

    // ByteFindLast: memrchr's speed.
    kb::RatioBenchmark(
        "Ratio/ByteFindLast absent vs memrchr/" + size, uSize,
        [=] { benchmark::DoNotOptimize(ki::FindByteLast(pText->data(), pText->size(), ucAbsent)); },
        [=] { benchmark::DoNotOptimize(memrchr(pText->data(), ucAbsent, pText->size())); });

    // BytesFindLast: absent sets against memrchr of one absent byte.
    for (size_t uMembers : {size_t{4}, size_t{16}}) {
      ki::ByteSet* pSet = new ki::ByteSet;
      const std::vector<unsigned char> members = AbsentBytes(uMembers);
      ki::ByteSetBuild(members.data(), members.size(), pSet);
      kb::RatioBenchmark(
          "Ratio/BytesFindLast absent " + std::to_string(uMembers) + "-byte set vs memrchr/" + size,
          uSize,
          [=] {
            unsigned char ucFound = 0;
            benchmark::DoNotOptimize(
                ki::FindBytesLast(pText->data(), pText->size(), *pSet, &ucFound));
          },
          [=] { benchmark::DoNotOptimize(memrchr(pText->data(), ucAbsent, pText->size())); });
    }

    // BlockFindLast: an absent 8-byte needle against memmem's forward find of it.
    const char* const pszNeedle = "qzvxjkwb";
    kb::RatioBenchmark(
        "Ratio/BlockFindLast absent 8-byte vs memmem/" + size, uSize,
        [=] {
          benchmark::DoNotOptimize(
              ki::FindBlockLast(pText->data(), pText->size(), AsBytes(pszNeedle), 8));
        },
        [=] { benchmark::DoNotOptimize(memmem(pText->data(), pText->size(), pszNeedle, 8)); });

    // BlockFindLast over text that defeats its filter: all 'a', a pattern of 'a's with one 'b'
    // in it (every position a candidate that fails only far inside), against memmem's forward
    // find of it; both take linear time (Two-Way).
    static const std::string kAdversarial = std::string(20, 'a') + "b" + std::string(60, 'a');
    const kb::Text* pAllA = &kb::FilledText(uSize, 'a');
    kb::RatioBenchmark(
        "Ratio/BlockFindLast a{20}ba{60} over all-a vs memmem/" + size, uSize,
        [=] {
          benchmark::DoNotOptimize(ki::FindBlockLast(
              pAllA->data(), pAllA->size(), AsBytes(kAdversarial.c_str()), kAdversarial.size()));
        },
        [=] {
          benchmark::DoNotOptimize(
              memmem(pAllA->data(), pAllA->size(), kAdversarial.data(), kAdversarial.size()));
        });
  }
  return 0;
}();

}  // namespace

#endif  // __GLIBC__
