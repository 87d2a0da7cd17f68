// Ratio rows (scripts/bench.sh) over the shapes that the rows of the other programs hold fixed:
// the sizes between and around 64 KiB and 64 MiB (1 KiB, 4 KiB, 1 MiB), ranges that start one
// and three bytes past an aligned address, byte sets of 2 to 200 members, patterns of 2 to 40
// bytes, lists of 8 and 64 patterns of mixed lengths, fill patterns of odd lengths and the unit
// sizes of the swaps. The peers are those of the same rows at the usual shapes.

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "content/scan.h"
#include "k_memory.h"
#include "peers.h"
#include "ratio.h"
#include "ratio_peers.h"
#include "scan_bench_data.h"

namespace {

namespace kb = kmemory_bench;
namespace ki = kmemory_internal;

const size_t kKiB = 1024, kMiB = size_t{1} << 20;
const size_t kSmallSizes[] = {kKiB, 4 * kKiB, kMiB};
const size_t kRatioSizes[] = {64 * kKiB, 64 * kMiB};
const size_t kOffsets[] = {1, 3};
const unsigned char kAbsent = '#';

const unsigned char* AsBytes(const char* psz) {
  return reinterpret_cast<const unsigned char*>(psz);
}

// Calls per timed sample: below 64 KiB a sample repeats the call over 64 KiB of bytes, so that
// the clock's own cost (tens of nanoseconds a reading) weighs on neither side's short calls.
size_t CallsPerSample(size_t uSize) { return uSize < 64 * kKiB ? 64 * kKiB / uSize : 1; }

std::function<void()> Repeated(size_t uCalls, std::function<void()> fCall) {
  if (uCalls == 1) return fCall;
  return [=] {
    for (size_t k = 0; k < uCalls; ++k) fCall();
  };
}

// Registers "Ratio/<row>/<uSize>", each side's call repeated as CallsPerSample says.
void Row(const std::string& row, size_t uSize, std::function<void()> fLibrary,
         std::function<void()> fPeer, std::function<void()> fSetUp = nullptr) {
  const size_t uCalls = CallsPerSample(uSize);
  kb::RatioBenchmark("Ratio/" + row + "/" + std::to_string(uSize), uSize * uCalls,
                     Repeated(uCalls, std::move(fLibrary)), Repeated(uCalls, std::move(fPeer)),
                     std::move(fSetUp));
}

// Row for a member that answers a result code: a call that fails would measure nothing, so
// the row is left out when the first call does not succeed (with a line on standard error).
void EditRow(const std::string& row, size_t uSize, std::function<int()> fLibrary,
             std::function<void()> fPeer) {
  const int lResult = fLibrary();
  if (lResult != KMemory::ErrorCode_None) {
    fprintf(stderr, "%s/%zu left out: %s\n", row.c_str(), uSize,
            KMemory::ErrorCodeNameGet(lResult));
    return;
  }
  Row(
      row, uSize, [=] { benchmark::DoNotOptimize(fLibrary()); }, std::move(fPeer));
}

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

// A random lower-case pattern of uLength bytes whose middle byte (index uLength / 2) is upper
// case: absent from the random text, at any length, with a first and a last byte that are
// everywhere in it.
std::string AbsentPattern(size_t uLength, std::mt19937& random) {
  std::string pattern;
  for (size_t i = 0; i < uLength; ++i) pattern += static_cast<char>('a' + random() % 26);
  pattern[uLength / 2] = static_cast<char>('A' + random() % 26);
  return pattern;
}

// A pattern of uLength bytes (2 to 40) none of which the random text holds.
std::string DensePattern(size_t uLength) {
  static const char kBytes[] = "[0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ@#";
  return std::string(kBytes, uLength - 1) + "]";
}

// RandomText cut in lines of 64 bytes, each holding the pattern once at a random place.
const kb::Text& DenseTextOf(size_t uSize, const std::string& pattern) {
  static std::map<std::pair<size_t, std::string>, kb::Text> texts;
  kb::Text& text = texts[{uSize, pattern}];
  if (text.size() != uSize) {
    text = kb::RandomText(uSize);
    std::mt19937 random(4242);
    for (size_t uLine = 0; uLine + 64 <= uSize; uLine += 64) {
      memcpy(text.data() + uLine + random() % (64 - pattern.size() + 1), pattern.data(),
             pattern.size());
    }
  }
  return text;
}

// ---- Scans: one byte, a set, a pattern, a list

void ByteRows(const std::string& at, size_t uSize, const unsigned char* p) {
  Row(
      "ByteFind absent" + at + " vs memchr", uSize,
      [=] { benchmark::DoNotOptimize(ki::FindByte(p, uSize, kAbsent)); },
      [=] { benchmark::DoNotOptimize(memchr(p, kAbsent, uSize)); });
  Row(
      "ByteFindLast absent" + at + " vs memrchr", uSize,
      [=] { benchmark::DoNotOptimize(ki::FindByteLast(p, uSize, kAbsent)); },
      [=] { benchmark::DoNotOptimize(memrchr(p, kAbsent, uSize)); });
  Row(
      "ByteCountGet 'e' in text" + at + " vs memchr absent", uSize,
      [=] { benchmark::DoNotOptimize(ki::CountByte(p, uSize, 'e')); },
      [=] { benchmark::DoNotOptimize(memchr(p, kAbsent, uSize)); });
  Row(
      "BytesCountGet {a,e,i,o,u}" + at + " vs memchr absent", uSize,
      [=] { benchmark::DoNotOptimize(ki::CountBytes(p, uSize, AsBytes("aeiou"), 5)); },
      [=] { benchmark::DoNotOptimize(memchr(p, kAbsent, uSize)); });
}

void BytesFindRow(const std::string& at, size_t uSize, const unsigned char* p, size_t uMembers) {
  const std::vector<unsigned char>* pSet = new std::vector<unsigned char>(AbsentBytes(uMembers));
  Row(
      "BytesFind absent " + std::to_string(uMembers) + "-byte set" + at + " vs memchr", uSize,
      [=] {
        unsigned char ucFound = 0;
        benchmark::DoNotOptimize(ki::FindBytes(p, uSize, pSet->data(), pSet->size(), &ucFound));
      },
      [=] { benchmark::DoNotOptimize(memchr(p, kAbsent, uSize)); });
}

void BlockFindRow(const std::string& at, size_t uSize, const unsigned char* p,
                  const std::string& pattern) {
  const std::string* pPattern = new std::string(pattern);
  Row(
      "BlockFind absent " + std::to_string(pattern.size()) + "-byte upper-case middle" + at +
          " vs memmem",
      uSize,
      [=] {
        benchmark::DoNotOptimize(
            ki::FindBlock(p, uSize, AsBytes(pPattern->c_str()), pPattern->size()));
      },
      [=] { benchmark::DoNotOptimize(memmem(p, uSize, pPattern->data(), pPattern->size())); });
}

void DenseRows(size_t uSize, size_t uLength, bool bEach) {
  const std::string* pPattern = new std::string(DensePattern(uLength));
  const kb::Text* pText = &DenseTextOf(uSize, *pPattern);
  const std::string sRow = std::to_string(uLength) + "-byte once per 64-byte line";
  const auto fPeer = [=] {
    benchmark::DoNotOptimize(
        kb::MemmemLoopCount(pText->data(), uSize, pPattern->data(), pPattern->size()));
  };
  Row(
      "BlockCountGet " + sRow + " vs memmem loop", uSize,
      [=] {
        benchmark::DoNotOptimize(
            ki::CountBlock(pText->data(), uSize, AsBytes(pPattern->c_str()), pPattern->size()));
      },
      fPeer);
  if (!bEach) return;
  Row(
      "BlockFindEach " + sRow + " 256 a call vs memmem loop", uSize,
      [=] {
        unsigned long long aullOffsets[256];
        unsigned long long ullFrom = 0, ullCount = 0;
        for (;;) {
          const unsigned long long ullFound = ki::FindBlockEach(
              pText->data() + ullFrom, uSize - ullFrom, AsBytes(pPattern->c_str()),
              pPattern->size(), ullFrom, 256, aullOffsets);
          ullCount += ullFound;
          if (ullFound < 256) break;
          ullFrom = aullOffsets[255] + pPattern->size();
        }
        benchmark::DoNotOptimize(ullCount);
        benchmark::DoNotOptimize(aullOffsets);
      },
      fPeer);
}

// BlocksFind of an absent list, against each peer that searches lists.
void BlocksFindRows(const std::string& list, size_t uSize, const std::vector<std::string>& blocks,
                    bool bComposite) {
  const std::vector<std::string>* pBlocks = new std::vector<std::string>(blocks);
  std::vector<KMemory::SC_BLOCK>* pRecords =
      new std::vector<KMemory::SC_BLOCK>(kb::ListOf(*pBlocks));
  const kb::Text* pText = &kb::RandomText(uSize);
  const auto fLibrary = [=] {
    unsigned long long ullIdx = 0;
    benchmark::DoNotOptimize(
        ki::FindBlocks(pText->data(), uSize, pRecords->data(), pRecords->size(), &ullIdx));
  };
  const std::string name = "BlocksFind " + list;
#if KMEMORY_BENCH_HYPERSCAN
  const kb::Hyperscan* pHyperscan = new kb::Hyperscan(*pBlocks);
  if (pHyperscan->Valid()) {
    Row(name + " vs Hyperscan", uSize, fLibrary,
        [=] { benchmark::DoNotOptimize(pHyperscan->Find(pText->data(), uSize)); });
  }
#endif
  if (bComposite) {
    Row(name + " vs memmem composite", uSize, fLibrary,
        [=] { benchmark::DoNotOptimize(kb::MemmemFirstOf(pText->data(), uSize, *pBlocks)); });
  }
  const kb::AhoCorasick* pAho = new kb::AhoCorasick(*pBlocks);
  Row(name + " vs Aho-Corasick", uSize, fLibrary,
      [=] { benchmark::DoNotOptimize(pAho->Find(pText->data(), uSize)); });
}

// BlocksCountGet of a list whose blocks occur in the text.
void BlocksCountRows(const std::string& list, size_t uSize, const std::vector<std::string>& blocks,
                     bool bComposite) {
  const std::vector<std::string>* pBlocks = new std::vector<std::string>(blocks);
  std::vector<KMemory::SC_BLOCK>* pRecords =
      new std::vector<KMemory::SC_BLOCK>(kb::ListOf(*pBlocks));
  const kb::Text* pText = &kb::RandomText(uSize);
  const auto fLibrary = [=] {
    unsigned long long ullWeight = 0;
    benchmark::DoNotOptimize(
        ki::CountBlocks(pText->data(), uSize, pRecords->data(), pRecords->size(), &ullWeight));
  };
  const std::string name = "BlocksCountGet " + list;
#if KMEMORY_BENCH_HYPERSCAN
  const kb::Hyperscan* pHyperscan = new kb::Hyperscan(*pBlocks);
  if (pHyperscan->Valid()) {
    Row(name + " vs Hyperscan", uSize, fLibrary,
        [=] { benchmark::DoNotOptimize(pHyperscan->Count(pText->data(), uSize)); });
  }
#endif
  if (bComposite) {
    Row(name + " vs memmem composite", uSize, fLibrary,
        [=] { benchmark::DoNotOptimize(kb::MemmemCount(pText->data(), uSize, *pBlocks)); });
  }
  const kb::AhoCorasick* pAho = new kb::AhoCorasick(*pBlocks);
  Row(name + " vs Aho-Corasick", uSize, fLibrary,
      [=] { benchmark::DoNotOptimize(pAho->Count(pText->data(), uSize)); });
}

const int kRatioScans = [] {
  std::mt19937 random(2024);
  const std::string sEight = AbsentPattern(8, random);

  // Other sizes.
  for (size_t uSize : kSmallSizes) {
    const unsigned char* p = kb::RandomText(uSize).data();
    ByteRows("", uSize, p);
    if (uSize < 4 * kKiB) BytesFindRow("", uSize, p, 4);  // the set sizes below take 4 KiB up
    BlockFindRow("", uSize, p, sEight);
    DenseRows(uSize, 7, uSize >= 64 * kKiB);
  }

  // Ranges that start past an aligned address: the text is allocated 64 bytes longer.
  for (size_t uOffset : kOffsets) {
    const size_t uSize = 64 * kKiB;
    const unsigned char* p = kb::RandomText(uSize + 64).data() + uOffset;
    const std::string at = " from +" + std::to_string(uOffset);
    ByteRows(at, uSize, p);
    BytesFindRow(at, uSize, p, 16);
    BlockFindRow(at, uSize, p, sEight);
  }

  // Set sizes: every size in the cache and at 1 MiB; those the search program leaves out at its
  // two sizes.
  for (size_t uMembers : {2, 3, 4, 8, 16, 64, 200}) {
    for (size_t uSize : {4 * kKiB, kMiB}) {
      BytesFindRow("", uSize, kb::RandomText(uSize).data(), uMembers);
    }
  }
  for (size_t uMembers : {3, 8}) {
    for (size_t uSize : kRatioSizes) {
      BytesFindRow("", uSize, kb::RandomText(uSize).data(), uMembers);
    }
  }
  // The reverse set find and the set count over the set sizes, in the cache.
  for (size_t uMembers : {2, 3, 8, 64, 200}) {
    const kb::Text* pText = &kb::RandomText(64 * kKiB);
    ki::ByteSet* pSet = new ki::ByteSet;
    const std::vector<unsigned char> members = AbsentBytes(uMembers);
    ki::ByteSetBuild(members.data(), members.size(), pSet);
    Row(
        "BytesFindLast absent " + std::to_string(uMembers) + "-byte set vs memrchr", pText->size(),
        [=] {
          unsigned char ucFound = 0;
          benchmark::DoNotOptimize(
              ki::FindBytesLast(pText->data(), pText->size(), *pSet, &ucFound));
        },
        [=] { benchmark::DoNotOptimize(memrchr(pText->data(), kAbsent, pText->size())); });
  }
  for (size_t uMembers : {2, 3, 8, 16}) {
    for (size_t uSize : kRatioSizes) {
      const kb::Text* pText = &kb::RandomText(uSize);
      Row(
          "BytesCountGet first " + std::to_string(uMembers) + " letters vs memchr absent", uSize,
          [=] {
            benchmark::DoNotOptimize(
                ki::CountBytes(pText->data(), uSize, AsBytes("abcdefghijklmnop"), uMembers));
          },
          [=] { benchmark::DoNotOptimize(memchr(pText->data(), kAbsent, uSize)); });
    }
  }

  // Pattern lengths: absent patterns (first and reverse finds), and patterns met once in every
  // 64-byte line (counts and each-occurrence finds).
  for (size_t uLength : {2, 3, 5, 16, 24, 40}) {
    const std::string* pPattern = new std::string(AbsentPattern(uLength, random));
    for (size_t uSize : kRatioSizes) {
      BlockFindRow("", uSize, kb::RandomText(uSize).data(), *pPattern);
      DenseRows(uSize, uLength, uSize == 64 * kKiB);
    }
    const kb::Text* pText = &kb::RandomText(64 * kKiB);
    Row(
        "BlockFindLast absent " + std::to_string(uLength) + "-byte upper-case middle vs memmem",
        pText->size(),
        [=] {
          benchmark::DoNotOptimize(ki::FindBlockLast(pText->data(), pText->size(),
                                                     AsBytes(pPattern->c_str()), pPattern->size()));
        },
        [=] {
          benchmark::DoNotOptimize(
              memmem(pText->data(), pText->size(), pPattern->data(), pPattern->size()));
        });
  }

  // List shapes: 8 and 64 absent patterns of 2 to 24 bytes; 64 present patterns of 2 to 5.
  static const size_t kMixedLengths[] = {2, 3, 4, 5, 8, 12, 16, 24};
  for (size_t uBlocks : {8, 64}) {
    std::vector<std::string> blocks;
    for (size_t k = 0; k < uBlocks; ++k)
      blocks.push_back(AbsentPattern(kMixedLengths[k % 8], random));
    for (size_t uSize : kRatioSizes) {
      BlocksFindRows(std::to_string(uBlocks) + " absent blocks of 2-24 bytes", uSize, blocks, true);
    }
  }
  std::vector<std::string> present;
  for (size_t k = 0; k < 64; ++k) {
    std::string block;
    for (size_t i = 0; i < 2 + k % 4; ++i) block += static_cast<char>('a' + random() % 26);
    present.push_back(block);
  }
  for (size_t uSize : kRatioSizes) {
    // The composite of 64 memmem loops takes seconds over 64 MiB: only in the cache.
    BlocksCountRows("64 present blocks of 2-5 bytes", uSize, present, uSize == 64 * kKiB);
  }
  return 0;
}();

// ---- Fills and swaps

const unsigned char kPattern[64] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";

void FillRows(const std::string& at, size_t uSize, size_t uOffset,
              std::initializer_list<unsigned long long> patterns) {
  KMemory* pkMem = new KMemory(uSize + uOffset, static_cast<unsigned char>(1));
  unsigned char* pPeer = kb::PeerBuffer(uSize + uOffset, 2);
  const auto fPeer = [=] {
    memset(pPeer + uOffset, 'x', uSize);
    benchmark::DoNotOptimize(pPeer);
    benchmark::ClobberMemory();
  };
  EditRow(
      "ByteFill" + at + " vs memset", uSize, [=] { return pkMem->ByteFill('x', uOffset, uSize); },
      fPeer);
  for (unsigned long long ullPattern : patterns) {
    EditRow(
        "BlockFill pattern " + std::to_string(ullPattern) + at + " vs memset", uSize,
        [=] { return pkMem->BlockFill(kPattern, ullPattern, uOffset, uSize); }, fPeer);
  }
}

const int kRatioEdits = [] {
  for (size_t uSize : kSmallSizes) FillRows("", uSize, 0, {3, 7, 13, 24});
  for (size_t uOffset : kOffsets)
    FillRows(" from +" + std::to_string(uOffset), 64 * kKiB, uOffset, {7});
  for (size_t uSize : kRatioSizes) {
    KMemory* pkMem = new KMemory(uSize, static_cast<unsigned char>(1));
    for (unsigned long long ullPattern : {13ull, 24ull}) {
      EditRow(
          "BlockFill pattern " + std::to_string(ullPattern) + " vs memset", uSize,
          [=] { return pkMem->BlockFill(kPattern, ullPattern, 0, KMemory::SizeToEnd); },
          [=] { kb::PeerMemset(uSize, 'x'); });
    }
  }

  // Unit sizes of the mirror and the pairwise swap, against memcpy of the bytes; a unit that
  // does not divide the size leaves a leftover in place.
  for (size_t uSize : kRatioSizes) {
    const kb::Text* pText = &kb::RandomText(uSize);
    KMemory* pkMem = new KMemory();
    pkMem->BlockCopyExact(pText->data(), pText->size());
    const auto fPeer = [=] { kb::PeerMemcpy(pText->data(), uSize); };
    for (unsigned long long ullUnit : {2ull, 3ull, 8ull}) {
      EditRow(
          "SpaceSwapSymetric unit " + std::to_string(ullUnit) + " vs memcpy", uSize,
          [=] { return pkMem->SpaceSwapSymetric(ullUnit, 0, KMemory::SizeToEnd); }, fPeer);
    }
    for (unsigned long long ullUnit : {2ull, 3ull, 4ull, 8ull, 16ull}) {
      EditRow(
          "SpaceSwapAdjacent unit " + std::to_string(ullUnit) + " vs memcpy", uSize,
          [=] { return pkMem->SpaceSwapAdjacent(ullUnit, 0, KMemory::SizeToEnd); }, fPeer);
    }
  }
  // The mirror of a range that starts past an aligned address.
  for (size_t uOffset : kOffsets) {
    const size_t uSize = 64 * kKiB;
    const kb::Text* pText = &kb::RandomText(uSize + uOffset);
    KMemory* pkMem = new KMemory();
    pkMem->BlockCopyExact(pText->data(), pText->size());
    for (unsigned long long ullUnit : {1ull, 4ull}) {
      EditRow(
          "SpaceSwapSymetric unit " + std::to_string(ullUnit) + " from +" +
              std::to_string(uOffset) + " vs memcpy",
          uSize, [=] { return pkMem->SpaceSwapSymetric(ullUnit, uOffset, uSize); },
          [=] { kb::PeerMemcpy(pText->data() + uOffset, uSize); });
    }
  }
  return 0;
}();

}  // namespace
