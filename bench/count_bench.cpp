// The counts' scans against their byte-by-byte forms and the standard peers, on 1 MiB and
// 64 MiB of random text in which occurrences are frequent.

#include <benchmark/benchmark.h>
#include <string.h>

#include <algorithm>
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

// Times the byte, byte-set, block and block-list counts on shared random text. Each benchmark
// fetches the text for its size, has a byte-by-byte loop work out the expected count, and passes
// both to a common harness that checks one run before timing the rest. These constants are the
// needles for the library calls and the loops alike, so the counts can be compared. The second
// half builds ratio rows during static initialisation, each pairing a library call with a peer on
// the same text.
const unsigned char kByte = 'e';
const unsigned char kBytes[] = {'a', 'e', 'i', 'o', 'u'};
const char kBlock[] = "th";
const char* const kBlocks[] = {"th", "the", "he", "an"};

// Runs fCount over the text on every iteration; the first run must agree with uExpected, or
// the benchmark reports an error instead of a time.
template <typename Count>
void Measure(benchmark::State& state, const kb::Text& text, unsigned long long ullExpected,
             Count fCount) {
  // This check runs before the timed loop, so neither it nor the work of finding the expected
  // count is in the measured time. A mismatch returns before the loop is entered.
  if (fCount(text.data(), text.size()) != ullExpected) {
    state.SkipWithError("wrong answer");
    return;
  }
  // The count is otherwise unused, so DoNotOptimize keeps the compiler from dropping the call.
  for (auto _ : state) benchmark::DoNotOptimize(fCount(text.data(), text.size()));
  // The total over all iterations, from which the library derives bytes per second; the cast keeps
  // the product in 64 bits.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

const unsigned char* AsBytes(const char* psz) {
  return reinterpret_cast<const unsigned char*>(psz);
}

// The records point straight at the string literals, which live as long as the program, so the
// returned vector may outlive this call. strlen leaves the terminating NUL out of the pattern:
// "the" is stored with size 3.
std::vector<KMemory::SC_BLOCK> BlockList() {
  std::vector<KMemory::SC_BLOCK> records;
  for (const char* psz : kBlocks) records.push_back({psz, strlen(psz)});
  return records;
}

// The byte-by-byte counts: the byte-by-byte finds, restarted behind each occurrence.
unsigned long long LoopCountByte(const unsigned char* p, size_t u) {
  unsigned long long ullCount = 0;
  for (size_t i = 0; i < u; ++i) {
    if (p[i] == kByte) ++ullCount;
  }
  return ullCount;
}

// Counts the positions whose byte is in the set. The break ends the search at the first equal
// member, so a position adds at most 1 even if the set named a byte twice.
unsigned long long LoopCountBytes(const unsigned char* p, size_t u) {
  unsigned long long ullCount = 0;
  for (size_t i = 0; i < u; ++i) {
    for (unsigned char ucMember : kBytes) {
      if (p[i] == ucMember) {
        ++ullCount;
        break;
      }
    }
  }
  return ullCount;
}

// Counts occurrences without overlap by searching again from just behind each hit. With u = 10 and
// a hit at offset 3, the next search starts at offset 5 with 10 - 3 - 2 = 5 bytes. A hit ends
// within the text, so the remaining size cannot go below zero; a hit on the last two bytes leaves
// a search over 0 bytes.
unsigned long long LoopCountBlock(const unsigned char* p, size_t u) {
  unsigned long long ullCount = 0;
  const unsigned char* const pEnd = p + u;
  for (const unsigned char* pFound = kb::LoopFindBlock(p, u, AsBytes(kBlock), 2); pFound != nullptr;
       pFound = kb::LoopFindBlock(pFound + 2, static_cast<size_t>(pEnd - pFound) - 2,
                                  AsBytes(kBlock), 2)) {
    ++ullCount;
  }
  return ullCount;
}

// Like LoopCountBlock, but the step depends on which record was found. Also adds up the sizes of
// the found blocks: "the" followed by "an" gives a count of 2 and a weight of 5. Every record must
// have a size above zero, or the cursor would stay where it is.
unsigned long long LoopCountBlocks(const unsigned char* p, size_t u,
                                   std::vector<KMemory::SC_BLOCK>& records,
                                   unsigned long long* pullWeight) {
  unsigned long long ullCount = 0;
  *pullWeight = 0;
  const unsigned char* const pEnd = p + u;
  size_t uIdx = 0;
  for (const unsigned char* pFound =
           kb::LoopFindBlocks(p, u, records.data(), records.size(), &uIdx);
       pFound != nullptr;) {
    ++ullCount;
    // uIdx names the record just found and must be read before the next find overwrites it. That
    // is why the advance stands in the body and the for statement has no step.
    const size_t uSize = static_cast<size_t>(records[uIdx].ullBlockSize);
    *pullWeight += uSize;
    pFound = kb::LoopFindBlocks(pFound + uSize, static_cast<size_t>(pEnd - pFound) - uSize,
                                records.data(), records.size(), &uIdx);
  }
  return ullCount;
}

// ---- One byte

void BM_CountByte(benchmark::State& state) {
  const kb::Text& text = kb::RandomText(static_cast<size_t>(state.range(0)));
  Measure(state, text, LoopCountByte(text.data(), text.size()),
          [](const unsigned char* p, size_t u) { return ki::CountByte(p, u, kByte); });
}

void BM_CountByteByteLoop(benchmark::State& state) {
  const kb::Text& text = kb::RandomText(static_cast<size_t>(state.range(0)));
  // The loop supplies both the expected count and the timed one, so this row serves as the
  // baseline time for BM_CountByte.
  Measure(state, text, LoopCountByte(text.data(), text.size()), LoopCountByte);
}

void BM_CountBytePeerStdCount(benchmark::State& state) {
  const kb::Text& text = kb::RandomText(static_cast<size_t>(state.range(0)));
  Measure(state, text, LoopCountByte(text.data(), text.size()),
          [](const unsigned char* p, size_t u) {
            // std::count returns a signed difference type; the cast gives the unsigned type that
            // Measure compares with.
            return static_cast<unsigned long long>(std::count(p, p + u, kByte));
          });
}

// ---- A set of bytes

void BM_CountBytes(benchmark::State& state) {
  const kb::Text& text = kb::RandomText(static_cast<size_t>(state.range(0)));
  Measure(
      state, text, LoopCountBytes(text.data(), text.size()),
      [](const unsigned char* p, size_t u) { return ki::CountBytes(p, u, kBytes, sizeof kBytes); });
}

void BM_CountBytesByteLoop(benchmark::State& state) {
  const kb::Text& text = kb::RandomText(static_cast<size_t>(state.range(0)));
  Measure(state, text, LoopCountBytes(text.data(), text.size()), LoopCountBytes);
}

// ---- One block

void BM_CountBlock(benchmark::State& state) {
  const kb::Text& text = kb::RandomText(static_cast<size_t>(state.range(0)));
  Measure(
      state, text, LoopCountBlock(text.data(), text.size()),
      [](const unsigned char* p, size_t u) { return ki::CountBlock(p, u, AsBytes(kBlock), 2); });
}

void BM_CountBlockByteLoop(benchmark::State& state) {
  const kb::Text& text = kb::RandomText(static_cast<size_t>(state.range(0)));
  Measure(state, text, LoopCountBlock(text.data(), text.size()), LoopCountBlock);
}

// ---- A list of blocks

void BM_CountBlocks(benchmark::State& state) {
  const kb::Text& text = kb::RandomText(static_cast<size_t>(state.range(0)));
  std::vector<KMemory::SC_BLOCK> records = BlockList();
  unsigned long long ullWeight = 0;
  // Measure compares the count alone. The reference weight goes into the outer variable, while the
  // lambda has its own, reset to zero for every run. Capturing records by reference is sound
  // because Measure returns before the vector is destroyed.
  Measure(state, text, LoopCountBlocks(text.data(), text.size(), records, &ullWeight),
          [&records](const unsigned char* p, size_t u) {
            unsigned long long ullWeight = 0;
            return ki::CountBlocks(p, u, records.data(), records.size(), &ullWeight);
          });
}

void BM_CountBlocksByteLoop(benchmark::State& state) {
  const kb::Text& text = kb::RandomText(static_cast<size_t>(state.range(0)));
  std::vector<KMemory::SC_BLOCK> records = BlockList();
  unsigned long long ullWeight = 0;
  Measure(state, text, LoopCountBlocks(text.data(), text.size(), records, &ullWeight),
          [&records](const unsigned char* p, size_t u) {
            unsigned long long ullWeight = 0;
            return LoopCountBlocks(p, u, records, &ullWeight);
          });
}

// The arguments are text sizes in bytes: 1 << 20 is 1048576 and 64 << 20 is 67108864. A counting
// method and its loop need the same sizes for their times to be comparable.
BENCHMARK(BM_CountByte)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_CountByteByteLoop)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_CountBytePeerStdCount)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_CountBytes)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_CountBytesByteLoop)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_CountBlock)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_CountBlockByteLoop)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_CountBlocks)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(BM_CountBlocksByteLoop)->Arg(1 << 20)->Arg(64 << 20);

}  // namespace

// ---- Ratios against the peers (scripts/bench.sh)

namespace {

// ByteCountGet against memchr of a byte that is absent: counting must cost about one pass,
// in text and where every byte counts.
const int kRatioByteCount = [] {
  // The lambda runs once during static initialisation for its side effect; the 0 it returns merely
  // gives the constant a value. The texts are held by pointer because the [=] closures below would
  // copy a whole text if it were a reference.
  for (size_t uSize : {size_t{65536}, size_t{64} << 20}) {
    const kb::Text* pText = &kb::RandomText(uSize);
    const kb::Text* pAllA = &kb::FilledText(uSize, 'a');
    for (const auto& c :
         {std::make_pair("'e' in text", pText), std::make_pair("'a' in all-a", pAllA)}) {
      const kb::Text* pIn = c.second;
      // Picks the byte that fits the text: 'e' for the random text, 'a' for the filled one, where
      // every position counts.
      const unsigned char ucByte = pIn == pText ? 'e' : 'a';
      kb::RatioBenchmark(
          std::string("Ratio/ByteCountGet ") + c.first + " vs memchr absent/" +
              std::to_string(uSize),
          uSize, [=] { benchmark::DoNotOptimize(ki::CountByte(pIn->data(), pIn->size(), ucByte)); },
          [=] { benchmark::DoNotOptimize(memchr(pIn->data(), '#', pIn->size())); });
    }

    // BytesCountGet of the vowels.
    kb::RatioBenchmark(
        "Ratio/BytesCountGet {a,e,i,o,u} vs memchr absent/" + std::to_string(uSize), uSize,
        [=] {
          benchmark::DoNotOptimize(
              ki::CountBytes(pText->data(), pText->size(), kBytes, sizeof kBytes));
        },
        [=] { benchmark::DoNotOptimize(memchr(pText->data(), '#', pText->size())); });

    // BlockCountGet "ab" against memmem restarted behind each occurrence.
    kb::RatioBenchmark(
        "Ratio/BlockCountGet ab vs memmem loop/" + std::to_string(uSize), uSize,
        [=] {
          benchmark::DoNotOptimize(ki::CountBlock(pText->data(), pText->size(), AsBytes("ab"), 2));
        },
        [=] {
          size_t uCount = 0;
          const unsigned char* p = pText->data();
          const unsigned char* const pEnd = p + pText->size();
          // Steps 2 bytes past each hit, so occurrences are counted without overlap. After a hit
          // at the very end the remaining size is 0, memmem finds nothing and the loop stops.
          while (const void* pFound = memmem(p, static_cast<size_t>(pEnd - p), "ab", 2)) {
            ++uCount;
            p = static_cast<const unsigned char*>(pFound) + 2;
          }
          benchmark::DoNotOptimize(uCount);
        });

    // BlockCountGet of a 7-byte pattern that occurs once in every 64-byte line, against memmem
    // restarted behind each occurrence: the cost of meeting occurrences close together.
    const kb::Text* pDense = &kb::DenseText(uSize);
    kb::RatioBenchmark(
        "Ratio/BlockCountGet 7-byte once per 64-byte line vs memmem loop/" + std::to_string(uSize),
        uSize,
        [=] {
          benchmark::DoNotOptimize(ki::CountBlock(pDense->data(), pDense->size(),
                                                  AsBytes(kb::kDenseBlock), kb::kDenseBlockSize));
        },
        [=] {
          benchmark::DoNotOptimize(kb::MemmemLoopCount(pDense->data(), pDense->size(),
                                                       kb::kDenseBlock, kb::kDenseBlockSize));
        });

    // BlocksCountGet, 8 blocks of 2 to 5 bytes that occur in the text.
    static const std::vector<std::string> kPresent = {"qu",  "th",   "ing",  "ion",
                                                      "the", "tion", "ment", "ab"};
    // The records point into the strings of kPresent, which is static so that they stay valid. The
    // list itself is on the heap and is not freed, since the closures use it after this
    // initialiser has returned.
    std::vector<KMemory::SC_BLOCK>* pRecords =
        new std::vector<KMemory::SC_BLOCK>(kb::ListOf(kPresent));
    // This peer adds 1 for each position where a block ends, so its count can differ from
    // MemmemCount's: "the" ends both "th" and "the" and adds 2, where the longest match alone
    // gives 1.
    const kb::AhoCorasick* pAho = new kb::AhoCorasick(kPresent);
    // One closure serves as the library side of every row for this list, so those rows differ only
    // in the peer.
    auto fLibrary = [=] {
      unsigned long long ullWeight = 0;
      benchmark::DoNotOptimize(ki::CountBlocks(pText->data(), pText->size(), pRecords->data(),
                                               pRecords->size(), &ullWeight));
    };
    const std::string name = "Ratio/BlocksCountGet 8 present blocks of 2-5 bytes";
#if KMEMORY_BENCH_HYPERSCAN
    const kb::Hyperscan* pHyperscan = new kb::Hyperscan(kPresent);
    // Valid is false when compiling the literals or allocating the scratch space failed; the row
    // is then left out.
    if (pHyperscan->Valid()) {
      kb::RatioBenchmark(name + " vs Hyperscan/" + std::to_string(uSize), uSize, fLibrary, [=] {
        // Every literal's match is reported, so "tion" adds 2, for "ion" and "tion", where the
        // automaton adds 1 for their common end.
        benchmark::DoNotOptimize(pHyperscan->Count(pText->data(), pText->size()));
      });
    }
#endif
    kb::RatioBenchmark(
        name + " vs memmem composite/" + std::to_string(uSize), uSize, fLibrary,
        [=] { benchmark::DoNotOptimize(kb::MemmemCount(pText->data(), pText->size(), kPresent)); });
    kb::RatioBenchmark(name + " vs Aho-Corasick/" + std::to_string(uSize), uSize, fLibrary, [=] {
      benchmark::DoNotOptimize(pAho->Count(pText->data(), pText->size()));
    });
  }
  return 0;
}();

}  // namespace
