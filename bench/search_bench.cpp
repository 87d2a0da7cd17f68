// The finds' scans against their byte-by-byte forms and the standard peers, on 1 MiB and
// 64 MiB of random text whose only occurrence is at the very end.

#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <random>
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

// The random text holds only 'a' to 'z' and spaces, so '#' occurs just where TextEndingWith plants
// it. A scan that answers earlier than the last byte is therefore wrong.
const unsigned char kByte = '#';
// Only '#', the third of the four, is planted. Every byte before it matches no member, so a scan
// that compares members in turn spends four comparisons on each of those bytes.
const unsigned char kBytes[] = {'!', '?', '#', '@'};
// Twelve bytes without the terminator. The comma cannot come from the random text, so the block
// cannot turn up by chance. Two of the peers below spell the length as a literal 12, which has to
// follow any change made here.
const char kBlock[] = "hello, world";
// Each entry holds a character that the random text lacks (',', '-', '.' or '!'), so none can
// occur unplanted. The list benchmarks plant the last entry, whose index is 3, and use its length
// of 6 to work out the expected offset.
const char* const kBlocks[] = {"hello, world", "good-bye", "kit.ten", "xyzzy!"};

// Runs fFind over the text on every iteration; the first run must find the occurrence at the
// end, or the benchmark reports an error instead of a time.
template <typename Find>
void Measure(benchmark::State& state, const kb::Text& text, size_t uExpected, Find fFind) {
  // This checking call stands outside the timed loop, so its cost, including the first pass over
  // the text, is not measured. The null test has to come before the subtraction, which has meaning
  // only for a pointer into the text.
  const unsigned char* pFound = fFind(text.data(), text.size());
  if (pFound == nullptr || static_cast<size_t>(pFound - text.data()) != uExpected) {
    state.SkipWithError("wrong answer");
    return;
  }
  // DoNotOptimize makes the result count as used. Without it the compiler could drop a scan it can
  // see through, such as the inline byte loops, and the loop would time nothing.
  for (auto _ : state) benchmark::DoNotOptimize(fFind(text.data(), text.size()));
  // The whole text counts as processed on each iteration because the sole occurrence lies at its
  // end: 1000 iterations over 1 MiB report 1000 MiB. The 64-bit casts keep the product from
  // overflowing on the large text.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

const unsigned char* AsBytes(const char* psz) {
  return reinterpret_cast<const unsigned char*>(psz);
}

// The records point at string literals, which live as long as the process, so the list can be
// returned by value. It is not const because a list search writes its match state into the
// records, as LoopFindBlocks does.
std::vector<KMemory::SC_BLOCK> BlockList() {
  std::vector<KMemory::SC_BLOCK> records;
  for (const char* psz : kBlocks) records.push_back({psz, strlen(psz)});
  return records;
}

// ---- One byte

void BM_FindByte(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  // The text is this function's own copy, made before Measure starts timing. For 1 MiB the '#'
  // lands at offset 1048575, which is the uSize - 1 passed as the expected answer.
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
    // memchr answers null when the byte is absent, which is the convention Measure checks, so only
    // the type needs converting.
    return static_cast<const unsigned char*>(memchr(p, kByte, u));
  });
}

// ---- A set of bytes

void BM_FindBytes(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, "#");
  Measure(state, text, uSize - 1, [](const unsigned char* p, size_t u) {
    // The call needs a place for its extra output. Measure judges the returned position alone, so
    // the value is dropped.
    unsigned char ucFound = 0;
    // kBytes is an array of single characters with no terminator, so sizeof gives exactly the four
    // members.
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
    // find_first_of reports a miss as the end of the range, not as null. The next line turns that
    // into null so that Measure sees the same kind of answer from each scan.
    const unsigned char* pFound = std::find_first_of(p, p + u, kBytes, kBytes + sizeof kBytes);
    return pFound == p + u ? nullptr : pFound;
  });
}

// ---- One block

void BM_FindBlock(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, kBlock);
  // The expected answer is where the block starts, not where it ends: for 1 MiB, 1048576 - 12 =
  // 1048564.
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
    // The end pointer stops after 12 bytes to leave out the literal's terminator. With the
    // terminator included the block would not match, since the text ends right after "world".
    const unsigned char* pFound = std::search(p, p + u, AsBytes(kBlock), AsBytes(kBlock) + 12);
    return pFound == p + u ? nullptr : pFound;
  });
}

void BM_FindBlockPeerBoyerMooreHorspool(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, kBlock);
  // The searcher builds its skip table in its constructor. Making it here, once, keeps that
  // preparation out of the timed calls, and the lambda may hold it by reference because it
  // outlives Measure.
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
// Registered here, not with the others below, because the function exists only under the same
// condition.
BENCHMARK(BM_FindBlockPeerMemmem)->Arg(1 << 20)->Arg(64 << 20);
#endif

// ---- A list of blocks

void BM_FindBlocks(benchmark::State& state) {
  const size_t uSize = static_cast<size_t>(state.range(0));
  const kb::Text text = kb::TextEndingWith(uSize, "xyzzy!");
  // One list serves all iterations, so the search must cope with records that an earlier call has
  // already used. LoopFindBlocks does so by resetting the work fields on entry.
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
    // Receives the index of the winning record, 3 for "xyzzy!". Measure does not look at it.
    size_t uIdx = 0;
    return kb::LoopFindBlocks(p, u, records.data(), records.size(), &uIdx);
  });
}

// Each function runs twice, on 1 MiB (1 << 20) and on 64 MiB (64 << 20), and reads the size back
// through state.range(0).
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

// ---- Ratios against the peers (scripts/bench.sh)

namespace {

// 65536 and 67108864 bytes. The shifts are done in size_t, as the names and byte counts built from
// them expect.
const size_t kRatioSizes[] = {size_t{64} << 10, size_t{64} << 20};

std::string SizeName(size_t uSize) { return std::to_string(uSize); }

// uCount byte values that never occur in the random text, from '0' up (digits and
// punctuation first, then the values from 0x80 and the control values).
std::vector<unsigned char> AbsentBytes(size_t uCount) {
  std::vector<unsigned char> bytes;
  // v runs through 256 consecutive values from 48 and wraps by the remainder below, so each byte
  // value is visited at most once and the members are distinct. With 27 values skipped, at most
  // 229 can be returned. Asking for 200 takes the 182 usable values from 48 to 255, then 0 to 17.
  for (int v = '0'; v < 256 + '0' && bytes.size() < uCount; ++v) {
    const unsigned char uc = static_cast<unsigned char>(v % 256);
    if (uc == ' ' || (uc >= 'a' && uc <= 'z')) continue;
    bytes.push_back(uc);
  }
  return bytes;
}

// uCount random 8-byte lower-case blocks, which the random text does not hold.
std::vector<std::string> AbsentBlocks(size_t uCount) {
  // The generator starts from the same seed on each call, so runs are comparable and the list of 8
  // blocks equals the first 8 of the list of 64.
  std::mt19937 random(777);
  std::vector<std::string> blocks;
  for (size_t k = 0; k < uCount; ++k) {
    std::string block;
    for (int i = 0; i < 8; ++i) block += static_cast<char>('a' + random() % 26);
    blocks.push_back(block);
  }
  return blocks;
}

// Initializing this constant runs the lambda during static initialization, which registers the
// rows before main starts. The timed lambdas run much later, when the locals here are gone. They
// therefore capture pointers by value, and what they point to is either allocated with new and
// kept, or held in a cache that lasts for the process.
const int kRatioFinds = [] {
  const unsigned char ucAbsent = '#';
  for (size_t uSize : kRatioSizes) {
    // A reference into RandomText's map stays valid when texts of other sizes are added later,
    // because std::map does not move its elements.
    const kb::Text* pText = &kb::RandomText(uSize);
    // TextEndingWith returns by value, so the copy is put on the heap to outlive this loop.
    const kb::Text* pLast = new kb::Text(kb::TextEndingWith(uSize, "#"));

    // ByteFind: memchr's speed, found or not.
    kb::RatioBenchmark(
        "Ratio/ByteFind absent vs memchr/" + SizeName(uSize), uSize,
        [=] { benchmark::DoNotOptimize(ki::FindByte(pText->data(), pText->size(), ucAbsent)); },
        [=] { benchmark::DoNotOptimize(memchr(pText->data(), ucAbsent, pText->size())); });
    // Both sides still read the whole text, but this time they end on a hit in the final byte, so
    // the way a match is located near the end is measured too.
    kb::RatioBenchmark(
        "Ratio/ByteFind last position vs memchr/" + SizeName(uSize), uSize,
        [=] { benchmark::DoNotOptimize(ki::FindByte(pLast->data(), pLast->size(), ucAbsent)); },
        [=] { benchmark::DoNotOptimize(memchr(pLast->data(), ucAbsent, pLast->size())); });

    // BytesFind: absent sets of many sizes against memchr of one absent byte.
    for (size_t uMembers : {size_t{2}, size_t{4}, size_t{16}, size_t{64}, size_t{200}}) {
      // The peer searches for a single byte whatever the size of the set, so comparing the rows
      // from 2 to 200 members shows what a larger set costs the library.
      const std::vector<unsigned char>* pSet =
          new std::vector<unsigned char>(AbsentBytes(uMembers));
      kb::RatioBenchmark(
          "Ratio/BytesFind absent " + std::to_string(uMembers) + "-byte set vs memchr/" +
              SizeName(uSize),
          uSize,
          [=] {
            unsigned char ucFound = 0;
            benchmark::DoNotOptimize(
                ki::FindBytes(pText->data(), pText->size(), pSet->data(), pSet->size(), &ucFound));
          },
          [=] { benchmark::DoNotOptimize(memchr(pText->data(), ucAbsent, pText->size())); });
    }
  }

  // BlockFind, absent needles: strstr on the NUL-terminated text in cache, memmem in memory.
  for (const char* pszNeedle : {"qzvxjkwb", "q#z"}) {
    const std::string* pNeedle = new std::string(pszNeedle);
    const std::string name = "Ratio/BlockFind absent " + std::to_string(pNeedle->size()) + "-byte";
    const kb::Text* pSmall = &kb::RandomTextWithNul(size_t{64} << 10);
    // strstr takes no length and stops at the terminator, while the library is told where to stop.
    // Leaving the final byte out of the count makes both cover the same text.
    const size_t uSmall = pSmall->size() - 1;
    kb::RatioBenchmark(
        name + " vs strstr/" + SizeName(uSmall), uSmall,
        [=] {
          benchmark::DoNotOptimize(
              ki::FindBlock(pSmall->data(), uSmall, AsBytes(pNeedle->c_str()), pNeedle->size()));
        },
        [=] {
          benchmark::DoNotOptimize(
              strstr(reinterpret_cast<const char*>(pSmall->data()), pNeedle->c_str()));
        });
    // memmem takes a length, so the large row can use the plain text without a terminator.
    const kb::Text* pLarge = &kb::RandomText(size_t{64} << 20);
    kb::RatioBenchmark(
        name + " vs memmem/" + SizeName(pLarge->size()), pLarge->size(),
        [=] {
          benchmark::DoNotOptimize(ki::FindBlock(pLarge->data(), pLarge->size(),
                                                 AsBytes(pNeedle->c_str()), pNeedle->size()));
        },
        [=] {
          benchmark::DoNotOptimize(
              memmem(pLarge->data(), pLarge->size(), pNeedle->data(), pNeedle->size()));
        });
  }

  // BlockFind over all-'a' text, with needles that nearly occur everywhere.
  const std::pair<const char*, std::string> adversarial[] = {
      {"aaaaaaab", "aaaaaaab"}, {"baaaaaaa", "baaaaaaa"}, {"a63b", std::string(63, 'a') + "b"}};
  // The first string of each pair is only the label in the row's name. "a63b" stands for a needle
  // of 64 bytes, 63 times 'a' and then 'b'.
  for (const auto& needle : adversarial) {
    // The array of needles is local to this initializer, so each needle is copied to the heap for
    // the lambdas that run later.
    const std::string* pNeedle = new std::string(needle.second);
    const std::string name = std::string("Ratio/BlockFind ") + needle.first + " over all-a";
    // A maker of timed calls: given a text, it returns a callable without arguments that holds its
    // own copies of both pointers. The same library call can so be registered over several texts.
    auto fLibrary = [=](const kb::Text* pText) {
      return [=] {
        benchmark::DoNotOptimize(
            ki::FindBlock(pText->data(), pText->size(), AsBytes(pNeedle->data()), pNeedle->size()));
      };
    };
    for (size_t uSize : kRatioSizes) {
      const kb::Text* pText = &kb::FilledText(uSize, 'a');
      kb::RatioBenchmark(name + " vs memmem/" + SizeName(uSize), uSize, fLibrary(pText), [=] {
        benchmark::DoNotOptimize(
            memmem(pText->data(), pText->size(), pNeedle->data(), pNeedle->size()));
      });
      // LoopFindBlock shows what the near matches cost. With the 64-byte needle on 65536 bytes it
      // tries 65473 starts and compares 64 bytes at each, about 4.2 million comparisons. With
      // "baaaaaaa" it gives up on the first byte of each start.
      kb::RatioBenchmark(name + " vs naive loop/" + SizeName(uSize), uSize, fLibrary(pText), [=] {
        benchmark::DoNotOptimize(kb::LoopFindBlock(pText->data(), pText->size(),
                                                   AsBytes(pNeedle->data()), pNeedle->size()));
      });
    }
    const kb::Text* pSmall = &kb::FilledText(size_t{64} << 10, 'a');
    // Each needle holds a 'b' and the text holds none, so memchr reads the text once to the end.
    // That makes it the measure of a single plain pass.
    kb::RatioBenchmark(
        name + " vs memchr/" + SizeName(pSmall->size()), pSmall->size(), fLibrary(pSmall),
        [=] { benchmark::DoNotOptimize(memchr(pSmall->data(), 'b', pSmall->size())); });
    // Linear time: twice the text, about twice the time (the "peer" is the 64 MiB search).
    const kb::Text* pLarge = &kb::FilledText(size_t{128} << 20, 'a');
    // The library stands on both sides. The larger text is in the library's place, so the reported
    // time and throughput belong to the 128 MiB search, and the byte count must be that text's
    // size.
    kb::RatioBenchmark(name + " 128 MiB vs 64 MiB/" + SizeName(pLarge->size()), pLarge->size(),
                       fLibrary(pLarge), fLibrary(&kb::FilledText(size_t{64} << 20, 'a')));
  }

  // BlockFind called once per occurrence (a caller finding them all), a 7-byte pattern once
  // in every 64-byte line, against memmem called the same way: the cost of a find whose hit
  // is near.
  for (size_t uSize : kRatioSizes) {
    const kb::Text* pDense = &kb::DenseText(uSize);
    kb::RatioBenchmark(
        "Ratio/BlockFind each 7-byte once per 64-byte line vs memmem loop/" + SizeName(uSize),
        uSize,
        [=] {
          size_t uCount = 0;
          const unsigned char* p = pDense->data();
          const unsigned char* const pEnd = p + pDense->size();
          // What remains of the text shrinks with each hit and can reach zero length, when the
          // last line's pattern sits at offset 57 and ends with the text. The 64 KiB text holds
          // 1024 occurrences, so the loop makes 1025 calls, the last of which finds nothing.
          while (const unsigned char* pFound =
                     ki::FindBlock(p, static_cast<unsigned long long>(pEnd - p),
                                   AsBytes(kb::kDenseBlock), kb::kDenseBlockSize)) {
            ++uCount;
            // Stepping over the whole pattern is also what MemmemLoopCount does, so the two sides
            // make matching sequences of searches.
            p = pFound + kb::kDenseBlockSize;
          }
          benchmark::DoNotOptimize(uCount);
        },
        [=] {
          benchmark::DoNotOptimize(kb::MemmemLoopCount(pDense->data(), pDense->size(),
                                                       kb::kDenseBlock, kb::kDenseBlockSize));
        });
  }

  // BlockFindEach, the same occurrences gathered 256 a call (offsets stored), against the same
  // memmem loop.
  for (size_t uSize : kRatioSizes) {
    const kb::Text* pDense = &kb::DenseText(uSize);
    kb::RatioBenchmark(
        "Ratio/BlockFindEach 7-byte once per 64-byte line 256 a call vs memmem loop/" +
            SizeName(uSize),
        uSize,
        [=] {
          unsigned long long aullOffsets[256];
          const unsigned long long ullSize = pDense->size();
          unsigned long long ullFrom = 0, ullCount = 0;
          for (;;) {
            // The starting offset is passed along with the shifted pointer because the stored
            // offsets are used as positions from the start of the whole text, not of the remaining
            // part.
            const unsigned long long ullFound = ki::FindBlockEach(
                pDense->data() + ullFrom, ullSize - ullFrom, AsBytes(kb::kDenseBlock),
                kb::kDenseBlockSize, ullFrom, 256, aullOffsets);
            ullCount += ullFound;
            // A batch that is not full means the text is used up. The test must come before the
            // next line, since the last slot is filled only by a full batch. For 64 KiB, 1024
            // occurrences fill four batches exactly, and a fifth call that finds none ends the
            // loop.
            if (ullFound < 256) break;
            ullFrom = aullOffsets[255] + kb::kDenseBlockSize;
          }
          benchmark::DoNotOptimize(ullCount);
          // Marking the array as used as well keeps the storing of the offsets part of the
          // measured work.
          benchmark::DoNotOptimize(aullOffsets);
        },
        [=] {
          benchmark::DoNotOptimize(kb::MemmemLoopCount(pDense->data(), pDense->size(),
                                                       kb::kDenseBlock, kb::kDenseBlockSize));
        });
  }

  // BlocksFind, absent lists of 8 and 64 blocks of 8 bytes.
  for (size_t uBlocks : {size_t{8}, size_t{64}}) {
    // The blocks, the records and the peers' matchers are built once per list length and shared by
    // both text sizes, so their construction stays outside the timed calls.
    const std::vector<std::string>* pBlocks = new std::vector<std::string>(AbsentBlocks(uBlocks));
    std::vector<KMemory::SC_BLOCK>* pRecords =
        new std::vector<KMemory::SC_BLOCK>(kb::ListOf(*pBlocks));
    const kb::AhoCorasick* pAho = new kb::AhoCorasick(*pBlocks);
#if KMEMORY_BENCH_HYPERSCAN
    const kb::Hyperscan* pHyperscan = new kb::Hyperscan(*pBlocks);
#endif
    const std::string name =
        "Ratio/BlocksFind " + std::to_string(uBlocks) + " absent 8-byte blocks";
    for (size_t uSize : kRatioSizes) {
      const kb::Text* pText = &kb::RandomText(uSize);
      auto fLibrary = [=] {
        unsigned long long ullIdx = 0;
        benchmark::DoNotOptimize(ki::FindBlocks(pText->data(), pText->size(), pRecords->data(),
                                                pRecords->size(), &ullIdx));
      };
#if KMEMORY_BENCH_HYPERSCAN
      // When the matcher does not report itself valid, only this row is left out. The two peers
      // below are registered either way.
      if (pHyperscan->Valid()) {
        kb::RatioBenchmark(name + " vs Hyperscan/" + SizeName(uSize), uSize, fLibrary, [=] {
          benchmark::DoNotOptimize(pHyperscan->Find(pText->data(), pText->size()));
        });
      }
#endif
      // The peers receive the same strings the records were made from, so all sides look for the
      // same blocks.
      kb::RatioBenchmark(name + " vs memmem composite/" + SizeName(uSize), uSize, fLibrary, [=] {
        benchmark::DoNotOptimize(kb::MemmemFirstOf(pText->data(), pText->size(), *pBlocks));
      });
      kb::RatioBenchmark(name + " vs Aho-Corasick/" + SizeName(uSize), uSize, fLibrary, [=] {
        benchmark::DoNotOptimize(pAho->Find(pText->data(), pText->size()));
      });
    }
  }
  // The value has no use beyond giving the constant something to be initialized with.
  return 0;
}();

}  // namespace
