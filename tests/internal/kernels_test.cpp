// The kernel table: every level this machine has gives the generic level's answers, on random
// ranges of many lengths and alignments, and reads nothing outside its range (ranges that end
// right before an inaccessible page, or begin right after one). The block finds, the
// each-occurrence one included, are also held to brute force on dense text and on text made to
// defeat their filters, and the list searches, work fields included, are compared level by
// level.

#include "kernels/kernels.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "content/scan.h"
#include "kernels/cpu_level.h"
#include "kernels/kernel_levels.h"
#include "kernels/probe_offsets.h"
#include "support/guarded_pages.h"
#include "support/kernel_levels_to_test.h"
#include "support/list_rule.h"
#include "support/work_fields.h"

namespace {

using kmemory_test::ExpectWorkFieldsEqual;

namespace ki = kmemory_internal;

using kmemory_test::LevelsToTest;
using kmemory_test::LevelTrace;

// Random bytes drawn from a small alphabet, so that finds and counts have hits to report.
std::vector<unsigned char> RandomBytes(std::mt19937& rng, size_t uSize, int lAlphabet) {
  std::vector<unsigned char> bytes(uSize);
  std::uniform_int_distribution<int> pick(0, lAlphabet - 1);
  for (auto& uc : bytes) uc = static_cast<unsigned char>('a' + pick(rng));
  return bytes;
}

// A list of 1 to 40 records (some inert), most of them taken from [p, p + uSize) so that they
// occur, some of them random; their bytes live in *pStore, which must outlive the list.
std::vector<KMemory::SC_BLOCK> RandomList(const unsigned char* p, size_t uSize, std::mt19937& rng,
                                          std::vector<std::vector<unsigned char>>* pStore) {
  std::uniform_int_distribution<int> byte(0, 255);
  const size_t uRecords =
      static_cast<size_t>(1 + (byte(rng) % 4 == 0 ? byte(rng) % 40 : byte(rng) % 8));
  const size_t uLongest = static_cast<size_t>(1 + byte(rng) % 9);
  pStore->assign(uRecords, {});
  std::vector<KMemory::SC_BLOCK> records(uRecords);
  for (size_t k = 0; k < uRecords; ++k) {
    std::vector<unsigned char>& bytes = (*pStore)[k];
    const size_t uLength = 1 + static_cast<size_t>(byte(rng)) % uLongest;
    if (uSize >= uLength && byte(rng) % 4 != 0) {
      const size_t uAt = static_cast<size_t>(byte(rng) * 131 + byte(rng)) % (uSize - uLength + 1);
      bytes.assign(p + uAt, p + uAt + uLength);
    } else {
      for (size_t i = 0; i < uLength; ++i)
        bytes.push_back(static_cast<unsigned char>('a' + byte(rng) % 6));
    }
    records[k].pBlock = bytes.data();
    records[k].ullBlockSize = byte(rng) % 16 == 0 ? 0 : bytes.size();
  }
  return records;
}

// The list search by the one model of the list rule: the lowest position with a winner, whose
// index goes to *puIdx; every record's work fields reset, then those matching there Complete.
const unsigned char* ModelFindBlocks(const unsigned char* pStart, size_t uSize,
                                     std::vector<KMemory::SC_BLOCK>& records, size_t* puIdx) {
  const kmemory_test::Bytes text(pStart, pStart + uSize);
  const std::vector<kmemory_test::Bytes> patterns =
      kmemory_test::PatternsOf(records.data(), records.size());
  const size_t uAt = kmemory_test::ModelFindBlocks(text, 0, uSize, patterns, puIdx);
  for (size_t k = 0; k < records.size(); ++k) {
    KMemory::SC_BLOCK& r = records[k];
    const bool bMatched = uAt != kmemory_test::kMissed && !patterns[k].empty() &&
                          kmemory_test::MatchesAt(text, uAt, uSize, patterns[k]);
    r.ullBlockMatched = bMatched ? patterns[k].size() : 0;
    r.pucBlockStart = bMatched ? pStart + uAt : nullptr;
    r.lBlockStatus = bMatched ? KMemory::BlockStatus_Complete : KMemory::BlockStatus_None;
  }
  return uAt != kmemory_test::kMissed ? pStart + uAt : nullptr;
}

// The list searches of `kernels` on [p, p + uSize) against brute force and the generic table:
// the start filter passes every position where a record matches, and the finds and counts give
// the same answers and work fields.
void ExpectListAgrees(const ki::Kernels& kernels, const ki::Kernels& generic,
                      const unsigned char* p, size_t uSize, std::vector<KMemory::SC_BLOCK>& records,
                      unsigned long long ullScanSize) {
  ki::BlocksStarts starts;
  ki::BlocksStartsBuild(records.data(), records.size(), &starts, ullScanSize);
  std::vector<KMemory::SC_BLOCK> model = records;
  size_t uModelIdx = 0;
  const unsigned char* pModel = ModelFindBlocks(p, uSize, model, &uModelIdx);

  const unsigned char* pStart = kernels.scan.pFindBlocksStart(p, uSize, starts);
  if (pModel != nullptr) {
    EXPECT_NE(pStart, nullptr);
    EXPECT_LE(pStart, pModel);
  }
  if (pStart != nullptr) {
    EXPECT_GE(pStart, p);
    EXPECT_LE(pStart + starts.ullShortest, p + uSize);
  }

  unsigned long long ullIdx = ~0ull;
  EXPECT_EQ(
      ki::FindBlocksWith(kernels.scan, p, uSize, records.data(), records.size(), starts, &ullIdx),
      pModel);
  if (pModel != nullptr) {
    EXPECT_EQ(ullIdx, uModelIdx);
  }
  ExpectWorkFieldsEqual(records, model);

  std::vector<KMemory::SC_BLOCK> genericRecords = records;
  unsigned long long ullWeight = 0, ullGenericWeight = 0;
  EXPECT_EQ(ki::CountBlocksWith(kernels.scan, p, uSize, records.data(), records.size(), starts,
                                &ullWeight),
            ki::CountBlocksWith(generic.scan, p, uSize, genericRecords.data(),
                                genericRecords.size(), starts, &ullGenericWeight));
  EXPECT_EQ(ullWeight, ullGenericWeight);
  ExpectWorkFieldsEqual(records, genericRecords);
}

void ExpectListSearchesAgree(const ki::Kernels& kernels, const ki::Kernels& generic,
                             const unsigned char* p, size_t uSize, std::mt19937& rng) {
  std::vector<std::vector<unsigned char>> store;
  std::vector<KMemory::SC_BLOCK> records = RandomList(p, uSize, rng, &store);
  // Starts built for a shorter search lack some filters (all under 64 bytes, the split hash and
  // the whole hash table under 512 bytes); the kernels must do without.
  const unsigned long long aullScanSizes[] = {0, 63, 64, 512, ~0ull};
  ExpectListAgrees(kernels, generic, p, uSize, records, aullScanSizes[rng() % 5]);
}

// The last position of [p, p + uSize) at which bHit holds, by brute force.
template <typename Hit>
const unsigned char* ModelFindLast(const unsigned char* p, size_t uSize, Hit hit) {
  for (size_t i = uSize; i > 0; --i) {
    if (hit(i - 1)) return p + i - 1;
  }
  return nullptr;
}

// The reverse finds of `kernels` on [p, p + uSize) against the generic level, and the generic
// level against brute force: the byte and set given, and a block taken from the range, at
// times with one byte changed so that it may be absent.
void ExpectReverseFindsAgree(const ki::Kernels& kernels, const ki::Kernels& generic,
                             const unsigned char* p, size_t uSize, unsigned char ucByte,
                             const ki::ByteSet& set, std::mt19937& rng) {
  const unsigned char* pByte = generic.scan.pFindByteLast(p, uSize, ucByte);
  EXPECT_EQ(pByte, ModelFindLast(p, uSize, [&](size_t i) { return p[i] == ucByte; }));
  EXPECT_EQ(kernels.scan.pFindByteLast(p, uSize, ucByte), pByte);
  const unsigned char* pMember = generic.scan.pFindInSetLast(p, uSize, set);
  EXPECT_EQ(pMember, ModelFindLast(p, uSize, [&](size_t i) { return set.aucMember[p[i]] != 0; }))
      << set.lMembers << " members";
  EXPECT_EQ(kernels.scan.pFindInSetLast(p, uSize, set), pMember) << set.lMembers << " members";
  if (uSize == 0) return;
  std::uniform_int_distribution<int> byte(0, 255);
  const size_t uBlock = 1 + static_cast<size_t>(byte(rng)) % (uSize < 12 ? uSize : 12);
  const size_t uAt = static_cast<size_t>(byte(rng) * 997) % (uSize - uBlock + 1);
  std::vector<unsigned char> block(p + uAt, p + uAt + uBlock);
  if (byte(rng) % 3 == 0) block[static_cast<size_t>(byte(rng)) % uBlock] ^= 1;
  const unsigned char* pBlock = generic.scan.pFindBlockLast(p, uSize, block.data(), uBlock);
  EXPECT_EQ(pBlock, ModelFindLast(p, uSize, [&](size_t i) {
              return uBlock <= uSize - i && memcmp(p + i, block.data(), uBlock) == 0;
            }));
  EXPECT_EQ(kernels.scan.pFindBlockLast(p, uSize, block.data(), uBlock), pBlock)
      << "pattern of " << uBlock;
}

// The occurrences of the pattern without overlap by brute force: each position in turn, and
// behind each match the next one.
std::vector<size_t> ModelFindEach(const unsigned char* p, size_t uSize, const unsigned char* pBlock,
                                  size_t uBlock) {
  std::vector<size_t> offsets;
  for (size_t i = 0; uBlock <= uSize && i <= uSize - uBlock;) {
    if (memcmp(p + i, pBlock, uBlock) == 0) {
      offsets.push_back(i);
      i += uBlock;
    } else {
      ++i;
    }
  }
  return offsets;
}

// The each-occurrence find of `kernels` on [p, p + uSize) in batches of uMax, each call from
// the byte behind the last offset of the one before, against `expected`; a call reports at
// most uMax offsets and writes no entry behind those it reports.
void ExpectFindEachAgrees(const ki::Kernels& kernels, const unsigned char* p, size_t uSize,
                          const unsigned char* pBlock, size_t uBlock, size_t uMax,
                          const std::vector<size_t>& expected) {
  SCOPED_TRACE("pattern of " + std::to_string(uBlock) + ", batches of " + std::to_string(uMax));
  constexpr size_t kUntouched = 0xA5A5A5A5u;
  std::vector<size_t> offsets;
  std::vector<size_t> batch(uMax + 1);
  size_t uFrom = 0;
  for (;;) {
    std::fill(batch.begin(), batch.end(), kUntouched);
    const size_t uFound =
        kernels.scan.pFindBlockEach(p + uFrom, uSize - uFrom, pBlock, uBlock, batch.data(), uMax);
    ASSERT_LE(uFound, uMax);
    for (size_t k = uFound; k < batch.size(); ++k) ASSERT_EQ(batch[k], kUntouched);
    for (size_t k = 0; k < uFound; ++k) offsets.push_back(uFrom + batch[k]);
    if (uFound < uMax) break;
    uFrom = offsets.back() + uBlock;
    ASSERT_LE(offsets.size(), expected.size());
  }
  EXPECT_EQ(offsets, expected);
}

// Runs every scan kernel of `kernels` on [p, p + uSize) and compares with the generic level.
void ExpectScansAgree(const ki::Kernels& kernels, const ki::Kernels& generic,
                      const unsigned char* p, size_t uSize, std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255);
  const unsigned char ucByte =
      uSize > 0 && byte(rng) % 2 ? p[byte(rng) % uSize] : static_cast<unsigned char>(byte(rng));
  EXPECT_EQ(kernels.scan.pFindByte(p, uSize, ucByte), generic.scan.pFindByte(p, uSize, ucByte));
  EXPECT_EQ(kernels.scan.pCountByte(p, uSize, ucByte), generic.scan.pCountByte(p, uSize, ucByte));

  // Sets of every size: a few letters, many letters and other values, or any of the 256
  // values (high ones included), up to all of them.
  std::vector<unsigned char> members;
  const int lShape = byte(rng) % 3;
  const size_t uMembers = static_cast<size_t>(lShape == 0   ? 1 + byte(rng) % 8
                                              : lShape == 1 ? 1 + byte(rng) % 40
                                                            : 1 + byte(rng) * 2);
  for (size_t k = 0; k < uMembers; ++k) {
    members.push_back(
        static_cast<unsigned char>(lShape < 2 && byte(rng) % 3 ? 'a' + byte(rng) % 26 : byte(rng)));
  }
  if (uSize > 0 && byte(rng) % 2) members.push_back(p[byte(rng) % uSize]);
  // Sets built for a short scan lack the vector tables; the kernels must do without.
  ki::ByteSet set;
  ki::ByteSetBuild(members.data(), members.size(), &set, byte(rng) % 4 != 0);
  EXPECT_EQ(kernels.scan.pFindInSet(p, uSize, set), generic.scan.pFindInSet(p, uSize, set))
      << set.lMembers << " members";
  EXPECT_EQ(kernels.scan.pCountInSet(p, uSize, set), generic.scan.pCountInSet(p, uSize, set))
      << set.lMembers << " members";
  // The same set built for one scan of the range as FindBytes, CountBytes and FindBytesLast
  // build it at a vector level: without the member table, which those kernels then never read.
  if (kernels.lLevel != ki::KernelLevel_Generic && uSize >= 16) {
    const bool bTables = members.size() > static_cast<size_t>(ki::kByteSetFew) || byte(rng) % 2;
    if (ki::KernelsGet().lLevel != ki::KernelLevel_Generic) {
      ASSERT_FALSE(ki::ByteSetMemberTableNeeded(uSize, members.size(), bTables));
    }
    ki::ByteSet bare;
    ki::ByteSetBuild(members.data(), members.size(), &bare, bTables, false);
    // Wrong bytes in the table where it is left out: a kernel that reads them answers wrongly.
    if (!bare.bMemberTable) memset(bare.aucMember, 1, sizeof bare.aucMember);
    EXPECT_EQ(kernels.scan.pFindInSet(p, uSize, bare), generic.scan.pFindInSet(p, uSize, set))
        << set.lMembers << " members, no member table";
    EXPECT_EQ(kernels.scan.pCountInSet(p, uSize, bare), generic.scan.pCountInSet(p, uSize, set))
        << set.lMembers << " members, no member table";
    EXPECT_EQ(kernels.scan.pFindInSetLast(p, uSize, bare),
              generic.scan.pFindInSetLast(p, uSize, set))
        << set.lMembers << " members, no member table";
  }

  if (uSize > 0) {
    const size_t uBlock = 1 + static_cast<size_t>(byte(rng)) % (uSize < 12 ? uSize : 12);
    const size_t uAt = static_cast<size_t>(byte(rng) * 997) % (uSize - uBlock + 1);
    const std::vector<unsigned char> block(p + uAt, p + uAt + uBlock);
    EXPECT_EQ(kernels.scan.pFindBlock(p, uSize, block.data(), uBlock),
              generic.scan.pFindBlock(p, uSize, block.data(), uBlock));
    const size_t auMax[] = {1, 2, 1000};
    ExpectFindEachAgrees(kernels, p, uSize, block.data(), uBlock, auMax[byte(rng) % 3],
                         ModelFindEach(p, uSize, block.data(), uBlock));
  }
  ExpectReverseFindsAgree(kernels, generic, p, uSize, ucByte, set, rng);
  ExpectListSearchesAgree(kernels, generic, p, uSize, rng);
}

TEST(Kernels, LevelNamesAndCap) {
  struct {
    const char* pszValue;
    int lCap;
  } const cases[] = {
      {"generic", ki::KernelLevel_Generic},
#if KMEMORY_X86
      {"sse4.2", ki::KernelLevel_Sse42},
      {"avx2", ki::KernelLevel_Avx2},
      {"avx512", ki::KernelLevel_Avx512},
      {"neon", -1},
#elif KMEMORY_NEON
      {"neon", ki::KernelLevel_Neon},
      {"avx2", -1},
#endif
      {"AVX2", -1},
      {"", -1},
      {nullptr, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszValue == nullptr ? "(unset)" : c.pszValue);
    EXPECT_EQ(ki::CpuLevelCapGet(c.pszValue), c.lCap);
    if (c.lCap >= 0) {
      EXPECT_STREQ(ki::KernelLevelName(c.lCap), c.pszValue);
    }
  }
#if KMEMORY_X86
  // The older name of the 128-bit level caps there too.
  EXPECT_EQ(ki::CpuLevelCapGet("sse2"), ki::KernelLevel_Sse42);
#endif
  EXPECT_LE(ki::KernelLevelActive(), ki::CpuFeaturesGet().lLevel);
  EXPECT_EQ(ki::KernelsGet().lLevel, ki::KernelLevelActive());
}

TEST(Kernels, EveryLevelAgreesWithGenericOnRandomRanges) {
  const ki::Kernels generic = ki::KernelsForLevel(ki::KernelLevel_Generic);
  std::mt19937 rng(20261216);
  std::vector<unsigned char> buffer = RandomBytes(rng, 3 * 4096, 6);
  // The last third holds bytes of every value, the high ones included.
  std::uniform_int_distribution<int> anyByte(0, 255);
  for (size_t i = 2 * 4096; i < buffer.size(); ++i) {
    buffer[i] =
        static_cast<unsigned char>(anyByte(rng) % 2 ? anyByte(rng) : 'a' + anyByte(rng) % 4);
  }
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (int lRound = 0; lRound < 3000; ++lRound) {
      std::uniform_int_distribution<size_t> length(0, lRound % 10 == 0 ? 4096 : 300);
      const size_t uSize = length(rng);
      const size_t uAt = std::uniform_int_distribution<size_t>(0, buffer.size() - uSize)(rng);
      SCOPED_TRACE("offset " + std::to_string(uAt) + ", length " + std::to_string(uSize));
      ExpectScansAgree(kernels, generic, buffer.data() + uAt, uSize, rng);
      if (HasFailure()) return;
    }
  }
}

// Text that defeats the first-and-last-byte filters: nearly all 'a', with patterns of 'a' and
// 'b' whose first and last bytes are common there, long enough that the finds give up
// filtering and go on with Two-Way. Every level must still give the first occurrence, and the
// last one from the reverse find.
// The counts of a run of one value, at lengths around the points where a level's 8-bit lanes,
// one per byte of a vector, are full and are summed (255 steps of 16, 32 or 64 bytes; 252
// vectors, 63 steps of four into two sets of lanes): every lane then holds its largest count,
// which a lane added once too often would wrap. The runs start at offsets that leave a head
// before the first aligned vector, and the sets are matched by compares, by one table row and
// by two (members from 0x80 up).
TEST(Kernels, CountsOfLongRunsFillEveryLane) {
  const size_t auFull[] = {255 * 16, 255 * 32, 255 * 64, 252 * 16, 252 * 32, 252 * 64};
  const size_t auOffsets[] = {0, 1, 17, 63};
  std::vector<unsigned char> run(3 * 255 * 64 + 200, 'x');
  const std::vector<std::vector<unsigned char>> sets = {
      {'x', 'y', 'z'}, {'x', 'y', 'z', '0', '~'}, {'x', 0x80, 0xF7, 0xFF, 'A', 0x01}};
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (size_t uOffset : auOffsets) {
      const unsigned char* p = run.data() + uOffset;
      for (size_t uFull : auFull) {
        for (size_t uTimes = 1; uTimes <= 2; ++uTimes) {
          for (size_t uSize = uTimes * uFull - 1; uSize <= uTimes * uFull + 17; uSize += 6) {
            SCOPED_TRACE("offset " + std::to_string(uOffset) + ", length " +
                         std::to_string(uSize));
            EXPECT_EQ(kernels.scan.pCountByte(p, uSize, 'x'), uSize);
            // One byte of another value, where the last full step ends.
            const size_t uOther = uTimes * uFull - 1;
            run[uOffset + uOther] = 'a';
            EXPECT_EQ(kernels.scan.pCountByte(p, uSize, 'x'), uSize - (uOther < uSize));
            for (const std::vector<unsigned char>& members : sets) {
              ki::ByteSet set;
              ki::ByteSetBuild(members.data(), members.size(), &set, true);
              EXPECT_EQ(kernels.scan.pCountInSet(p, uSize, set), uSize - (uOther < uSize))
                  << members.size() << " members";
            }
            run[uOffset + uOther] = 'x';
          }
        }
      }
    }
  }
}

// Sets that hold every value from 0x80 up, alone, with a few values below it, or with all but
// a few, and a set with some high values: each level's find, count and last find of them on
// ranges of bytes of every value, against the generic level, at every offset of a vector.
TEST(Kernels, SetsOfEveryHighValueAgreeWithGeneric) {
  const ki::Kernels generic = ki::KernelsForLevel(ki::KernelLevel_Generic);
  std::mt19937 rng(8080);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::vector<std::vector<unsigned char>> sets(4);
  for (int v = 0x80; v < 256; ++v) {
    for (int k = 0; k < 3; ++k) sets[k].push_back(static_cast<unsigned char>(v));
  }
  for (int v = 0; v < 0x80; ++v) {
    if (v == 'a' || v == '0' || v == 0x7F) sets[1].push_back(static_cast<unsigned char>(v));
    if (v != 'b' && v != ' ' && v != 0) sets[2].push_back(static_cast<unsigned char>(v));
  }
  sets[3] = {0x80, 0x9A, 0xFF, 'q', '\n'};
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (int lRound = 0; lRound < 400; ++lRound) {
      // Mostly low bytes, so that the members are rare; some ranges hold none.
      const size_t uSize = static_cast<size_t>(anyByte(rng) * 3 + anyByte(rng) % 7);
      const int lHighEvery = 1 + anyByte(rng) % 300;
      std::vector<unsigned char> bytes(uSize + 64);
      for (auto& uc : bytes) {
        uc = anyByte(rng) % lHighEvery == 0 ? static_cast<unsigned char>(anyByte(rng))
                                            : static_cast<unsigned char>(anyByte(rng) % 3 ? 'b' : ' ');
      }
      const unsigned char* p = bytes.data() + anyByte(rng) % 64;
      for (const std::vector<unsigned char>& members : sets) {
        ki::ByteSet set;
        ki::ByteSetBuild(members.data(), members.size(), &set, true);
        SCOPED_TRACE("length " + std::to_string(uSize) + ", " + std::to_string(set.lMembers) +
                     " members");
        EXPECT_EQ(kernels.scan.pFindInSet(p, uSize, set), generic.scan.pFindInSet(p, uSize, set));
        EXPECT_EQ(kernels.scan.pCountInSet(p, uSize, set), generic.scan.pCountInSet(p, uSize, set));
        EXPECT_EQ(kernels.scan.pFindInSetLast(p, uSize, set),
                  generic.scan.pFindInSetLast(p, uSize, set));
      }
      if (HasFailure()) return;
    }
  }
}

TEST(Kernels, BlockFindsAgreeWithBruteForceOnAdversarialText) {
  std::mt19937 rng(1313);
  std::uniform_int_distribution<int> pick(0, 999);
  const std::vector<ki::Kernels> levels = LevelsToTest();
  for (int lRound = 0; lRound < 120; ++lRound) {
    const size_t uSize = 1000 + static_cast<size_t>(pick(rng)) * 30;
    const int lSparse = 1 + pick(rng) % 400;  // one 'b' in about lSparse bytes
    std::vector<unsigned char> text(uSize, 'a');
    for (auto& uc : text) {
      if (pick(rng) % lSparse == 0) uc = 'b';
    }
    const size_t uBlock = 2 + static_cast<size_t>(pick(rng)) % 70;
    std::vector<unsigned char> block(uBlock, 'a');
    block[static_cast<size_t>(pick(rng)) % uBlock] = 'b';
    if (pick(rng) % 2) block[static_cast<size_t>(pick(rng)) % uBlock] = 'b';
    if (pick(rng) % 3 == 0) {  // an occurrence near the end
      const size_t uAt = uSize - uBlock - static_cast<size_t>(pick(rng)) % 50;
      std::copy(block.begin(), block.end(), text.begin() + static_cast<ptrdiff_t>(uAt));
    }
    const auto expected = std::search(text.begin(), text.end(), block.begin(), block.end());
    const unsigned char* pExpected =
        expected == text.end() ? nullptr : text.data() + (expected - text.begin());
    SCOPED_TRACE("round " + std::to_string(lRound) + ", pattern " +
                 std::string(block.begin(), block.end()));
    const auto expectedLast = std::find_end(text.begin(), text.end(), block.begin(), block.end());
    const unsigned char* pExpectedLast =
        expectedLast == text.end() ? nullptr : text.data() + (expectedLast - text.begin());
    EXPECT_EQ(ki::FindBlockTwoWay(text.data(), uSize, block.data(), uBlock), pExpected);
    EXPECT_EQ(ki::FindBlockLastTwoWay(text.data(), uSize, block.data(), uBlock), pExpectedLast);
    for (const ki::Kernels& kernels : levels) {
      SCOPED_TRACE(LevelTrace(kernels));
      EXPECT_EQ(kernels.scan.pFindBlock(text.data(), uSize, block.data(), uBlock), pExpected);
      EXPECT_EQ(kernels.scan.pFindBlockLast(text.data(), uSize, block.data(), uBlock),
                pExpectedLast);
    }
    if (HasFailure()) return;
  }
}

// The each-occurrence find at every level against brute force, on ranges that end right
// before an inaccessible page or begin right after one: patterns of 2 to 70 bytes, periodic
// ones ("aa", "aba", ...) among them, in text where they occur densely, in random text of a
// small alphabet, and in nearly all-'a' text that defeats the filters (the finds go on with
// Two-Way there), with batches of 1, 2 and many offsets.
TEST(Kernels, BlockFindEachAgreesWithBruteForce) {
  kmemory_test::GuardedPages pages;
  ASSERT_TRUE(pages.Valid());
  std::mt19937 rng(4711);
  std::uniform_int_distribution<int> pick(0, 999);
  const std::vector<ki::Kernels> levels = LevelsToTest();
  for (int lRound = 0; lRound < 600; ++lRound) {
    // The pattern: random letters, a short piece repeated, or 'a's with one or two 'b's.
    const size_t uBlock = 2 + static_cast<size_t>(pick(rng)) % (lRound % 4 == 0 ? 69 : 12);
    std::vector<unsigned char> block;
    const int lPatternShape = pick(rng) % 3;
    if (lPatternShape == 0) {
      block = RandomBytes(rng, uBlock, 3);
    } else if (lPatternShape == 1) {
      const std::vector<unsigned char> piece = RandomBytes(rng, 1 + pick(rng) % 3, 2);
      for (size_t i = 0; i < uBlock; ++i) block.push_back(piece[i % piece.size()]);
    } else {
      block.assign(uBlock, 'a');
      block[static_cast<size_t>(pick(rng)) % uBlock] = 'b';
      if (pick(rng) % 2) block[static_cast<size_t>(pick(rng)) % uBlock] = 'b';
    }
    // The text, at most the pages' size.
    const size_t uSize = static_cast<size_t>(pick(rng)) * pages.Size() / 1000;
    std::vector<unsigned char> text;
    const int lTextShape = pick(rng) % 3;
    if (lTextShape == 0) {  // copies of the pattern with short random gaps
      while (text.size() < uSize) {
        const std::vector<unsigned char> gap = RandomBytes(rng, pick(rng) % 70, 3);
        text.insert(text.end(), gap.begin(), gap.end());
        text.insert(text.end(), block.begin(), block.end());
      }
      text.resize(uSize);
    } else if (lTextShape == 1) {
      text = RandomBytes(rng, uSize, 2);
    } else {  // nearly all 'a', a 'b' in about lSparse bytes, and a few copies of the pattern
      const int lSparse = 1 + pick(rng) % 400;
      text.assign(uSize, 'a');
      for (auto& uc : text) {
        if (pick(rng) % lSparse == 0) uc = 'b';
      }
      for (int k = pick(rng) % 8; k > 0 && uSize >= uBlock; --k) {
        const size_t uAt = static_cast<size_t>(pick(rng)) * (uSize - uBlock + 1) / 1000;
        std::copy(block.begin(), block.end(), text.begin() + static_cast<ptrdiff_t>(uAt));
      }
    }
    SCOPED_TRACE("round " + std::to_string(lRound) + ", length " + std::to_string(uSize) +
                 ", pattern " + std::string(block.begin(), block.end()));
    const std::vector<size_t> expected = ModelFindEach(text.data(), uSize, block.data(), uBlock);
    for (unsigned char* p : {pages.End() - uSize, pages.Begin()}) {
      std::copy(text.begin(), text.end(), p);
      for (const ki::Kernels& kernels : levels) {
        SCOPED_TRACE(LevelTrace(kernels));
        const unsigned char* pFirst = kernels.scan.pFindBlock(p, uSize, block.data(), uBlock);
        EXPECT_EQ(pFirst, expected.empty() ? nullptr : p + expected[0]);
        for (size_t uMax : {size_t{1}, size_t{2}, size_t{5000}}) {
          ExpectFindEachAgrees(kernels, p, uSize, block.data(), uBlock, uMax, expected);
        }
      }
      if (HasFailure()) return;
    }
  }
}

// Two-Way, forward and from the end, against brute force over small alphabets, where patterns
// are periodic, nearly periodic and ordered every way, and both factorizations are taken.
TEST(Kernels, TwoWayAgreesWithBruteForce) {
  std::mt19937 rng(99);
  for (int lRound = 0; lRound < 20000; ++lRound) {
    const int lAlphabet = 2 + lRound % 3;
    const std::vector<unsigned char> text = RandomBytes(rng, 1 + rng() % 60, lAlphabet);
    std::vector<unsigned char> block = RandomBytes(rng, 1 + rng() % 12, lAlphabet);
    if (lRound % 4 == 0) {  // a repeated piece, perhaps with its last byte changed
      const size_t uPiece = 1 + rng() % 3;
      for (size_t i = uPiece; i < block.size(); ++i) block[i] = block[i % uPiece];
      if (rng() % 2) block.back() = static_cast<unsigned char>('a' + rng() % lAlphabet);
    }
    const auto expected = std::search(text.begin(), text.end(), block.begin(), block.end());
    const unsigned char* pExpected =
        expected == text.end() ? nullptr : text.data() + (expected - text.begin());
    ASSERT_EQ(ki::FindBlockTwoWay(text.data(), text.size(), block.data(), block.size()), pExpected)
        << std::string(text.begin(), text.end()) << " / "
        << std::string(block.begin(), block.end());
    const auto last = std::find_end(text.begin(), text.end(), block.begin(), block.end());
    ASSERT_EQ(ki::FindBlockLastTwoWay(text.data(), text.size(), block.data(), block.size()),
              last == text.end() ? nullptr : text.data() + (last - text.begin()))
        << std::string(text.begin(), text.end()) << " / "
        << std::string(block.begin(), block.end());
  }
}

// The set scans at every level against brute force, with one or two members placed at every
// position of ranges around the vector widths and the runs of 64, which end at an
// inaccessible page or begin right after one: sets of 2 and 3 values (compared), of 4 to 16
// (by the nibble tables, or compared when built without them), with members from 0x80 up or
// not.
TEST(Kernels, SetScansFindEveryPositionAroundVectorWidths) {
  kmemory_test::GuardedPages pages;
  ASSERT_TRUE(pages.Valid());
  struct {
    const char* pszMembers;
    bool bVectorTables;
  } const sets[] = {
      {"\x01\x02", true},          {"xyz", true},   {"xyz", false},
      {"\x80\xFFq", true},         {"wxyz", true},  {"wxyz", false},
      {"\x7F\x80\x0F\xF0", true}, {"qrstuvwx", false}, {"0123456789ABCDEF", true},
      {"\x90\xA1\xB2\xC3\xD4\xE5\xF6\x07\x18", true},
  };
  const size_t auLengths[] = {15,  16,  17,  31,  32,  33,  63,  64,  65,
                              95,  127, 128, 129, 200, 223, 224, 225, 287, 353};
  const std::vector<ki::Kernels> levels = LevelsToTest();
  for (const auto& c : sets) {
    const size_t uMembers = strlen(c.pszMembers);
    ki::ByteSet set;
    ki::ByteSetBuild(reinterpret_cast<const unsigned char*>(c.pszMembers), uMembers, &set,
                     c.bVectorTables);
    const unsigned char ucMember = static_cast<unsigned char>(c.pszMembers[uMembers - 1]);
    const unsigned char ucOther = static_cast<unsigned char>(c.pszMembers[0]);
    SCOPED_TRACE(std::to_string(uMembers) + " members" + (c.bVectorTables ? "" : ", no tables"));
    for (size_t uSize : auLengths) {
      for (unsigned char* p : {pages.End() - uSize, pages.Begin()}) {
        for (size_t uAt = 0; uAt < uSize; ++uAt) {
          // Bytes outside every set, one member at uAt, then a second behind it.
          std::fill(p, p + uSize, uAt % 2 ? '.' : 'n');
          p[uAt] = ucMember;
          const size_t uSecond = uAt + (uSize - uAt) / 2;
          SCOPED_TRACE("length " + std::to_string(uSize) + ", member at " + std::to_string(uAt) +
                       (p == pages.Begin() ? " from the page start" : " to the page end"));
          for (const ki::Kernels& kernels : levels) {
            SCOPED_TRACE(LevelTrace(kernels));
            EXPECT_EQ(kernels.scan.pFindInSet(p, uSize, set), p + uAt);
            EXPECT_EQ(kernels.scan.pFindInSetLast(p, uSize, set), p + uAt);
            EXPECT_EQ(kernels.scan.pCountInSet(p, uSize, set), 1u);
            EXPECT_EQ(kernels.scan.pFindByteLast(p, uSize, ucMember), p + uAt);
            EXPECT_EQ(kernels.scan.pCountByte(p, uSize, ucMember), 1u);
          }
          p[uSecond] = ucOther;
          for (const ki::Kernels& kernels : levels) {
            SCOPED_TRACE(LevelTrace(kernels));
            EXPECT_EQ(kernels.scan.pFindInSet(p, uSize, set), p + uAt);
            EXPECT_EQ(kernels.scan.pFindInSetLast(p, uSize, set), p + uSecond);
            EXPECT_EQ(kernels.scan.pCountInSet(p, uSize, set), uSecond == uAt ? 1u : 2u);
          }
          if (HasFailure()) return;
        }
      }
    }
  }
}

// The block finds at every level against brute force, where a copy of the pattern differs from
// it in one byte, for each byte of patterns of 2 to 80 bytes (the inside is compared by words,
// by vectors, or both), with a true occurrence before it, after it, or none. Every other
// pattern has an upper-case letter and a digit inside, and a text long enough beside it that
// the finds test those at every position in place of the first and last bytes, which are then
// compared with the rest.
TEST(Kernels, BlockFindsCompareEveryByte) {
  std::mt19937 rng(2027);
  const std::vector<ki::Kernels> levels = LevelsToTest();
  for (size_t uBlock = 2; uBlock <= 80; ++uBlock) {
    std::vector<unsigned char> block = RandomBytes(rng, uBlock, 26);
    const bool bRareInside = uBlock % 2 == 1 && uBlock >= 5;
    if (bRareInside) {
      block[1 + rng() % (uBlock - 2)] = static_cast<unsigned char>('A' + rng() % 26);
      block[1 + rng() % (uBlock - 2)] = static_cast<unsigned char>('0' + rng() % 10);
    }
    for (size_t uAt = 0; uAt < uBlock; ++uAt) {
      for (int lPlace = 0; lPlace < 3; ++lPlace) {
        // Filler, the near copy, filler; a true copy before or after it, or none.
        std::vector<unsigned char> text(bRareInside ? 37 + ki::kProbeSearchPositions * uBlock : 37,
                                        '.');
        std::vector<unsigned char> nearCopy = block;
        nearCopy[uAt] ^= 0x20;
        const std::vector<unsigned char> filler(3 + uAt % 61, '.');
        if (lPlace == 0) text.insert(text.end(), block.begin(), block.end());
        text.insert(text.end(), nearCopy.begin(), nearCopy.end());
        text.insert(text.end(), filler.begin(), filler.end());
        if (lPlace == 1) text.insert(text.end(), block.begin(), block.end());
        text.insert(text.end(), filler.begin(), filler.end());
        const std::vector<size_t> expected =
            ModelFindEach(text.data(), text.size(), block.data(), uBlock);
        const unsigned char* pLast = ModelFindLast(text.data(), text.size(), [&](size_t i) {
          return uBlock <= text.size() - i && memcmp(text.data() + i, block.data(), uBlock) == 0;
        });
        // The finds test the inside bytes where the test means them to.
        ASSERT_EQ(ki::ProbeOffsetsOf(block.data(), uBlock, text.size() - uBlock + 1).bEnds,
                  !bRareInside);
        SCOPED_TRACE("pattern of " + std::to_string(uBlock) + ", byte " +
                     std::to_string(uAt) + ", place " + std::to_string(lPlace));
        for (const ki::Kernels& kernels : levels) {
          SCOPED_TRACE(LevelTrace(kernels));
          EXPECT_EQ(kernels.scan.pFindBlock(text.data(), text.size(), block.data(), uBlock),
                    expected.empty() ? nullptr : text.data() + expected[0]);
          EXPECT_EQ(kernels.scan.pFindBlockLast(text.data(), text.size(), block.data(), uBlock),
                    pLast);
          ExpectFindEachAgrees(kernels, text.data(), text.size(), block.data(), uBlock, 1000,
                               expected);
        }
        if (HasFailure()) return;
      }
    }
  }
}

// The each-occurrence find of a one-byte pattern at every level against brute force, where
// it is every byte, every third byte or absent, in ranges around the vector widths that end at
// an inaccessible page or begin right after one, in batches of 1, 7 and many offsets.
TEST(Kernels, ByteFindEachAtEveryDensity) {
  kmemory_test::GuardedPages pages;
  ASSERT_TRUE(pages.Valid());
  const std::vector<ki::Kernels> levels = LevelsToTest();
  const unsigned char ucByte = 'x';
  for (size_t uSize : {1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 96, 127, 128, 129, 1000}) {
    for (int lEvery : {1, 3, 0}) {
      for (unsigned char* p : {pages.End() - uSize, pages.Begin()}) {
        for (size_t i = 0; i < uSize; ++i) {
          p[i] = lEvery != 0 && i % static_cast<size_t>(lEvery) == 0 ? ucByte : 'y';
        }
        const std::vector<size_t> expected = ModelFindEach(p, uSize, &ucByte, 1);
        SCOPED_TRACE("length " + std::to_string(uSize) + ", every " + std::to_string(lEvery));
        for (const ki::Kernels& kernels : levels) {
          SCOPED_TRACE(LevelTrace(kernels));
          for (size_t uMax : {size_t{1}, size_t{7}, size_t{5000}}) {
            ExpectFindEachAgrees(kernels, p, uSize, &ucByte, 1, uMax, expected);
          }
        }
        if (HasFailure()) return;
      }
    }
  }
}

// Long lists of mixed lengths (1 to 24 bytes), many sharing their first bytes, some with high
// bytes, most taken from the text: the filters for many prefixes (the hashes, the index by
// first byte, lists too long for that index) against brute force and the generic level.
TEST(Kernels, LongMixedListsAgreeWithBruteForce) {
  const ki::Kernels generic = ki::KernelsForLevel(ki::KernelLevel_Generic);
  std::mt19937 rng(20261231);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<unsigned char> text = RandomBytes(rng, 4096, 5);
  for (size_t i = 0; i < text.size(); i += 1 + byte(rng) % 8) {
    text[i] = static_cast<unsigned char>(byte(rng) % 2 ? 0x80 + byte(rng) % 4 : 0xFF);
  }
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (int lRound = 0; lRound < 150; ++lRound) {
      const size_t auRecords[] = {17, 40, 64, 100, 256, 257, 300};
      const size_t uRecords = auRecords[lRound % 7];
      const size_t uSize = 1 + static_cast<size_t>(byte(rng) * 16 + byte(rng)) % text.size();
      const unsigned char* p = text.data() + (text.size() - uSize) / (1 + lRound % 3);
      // Lengths: all long, or from one byte on (the shortest sets the key of the filters).
      const size_t uShortest = static_cast<size_t>(1 + byte(rng) % 12);
      std::vector<std::vector<unsigned char>> store(uRecords);
      std::vector<KMemory::SC_BLOCK> records(uRecords);
      for (size_t k = 0; k < uRecords; ++k) {
        std::vector<unsigned char>& bytes = store[k];
        const size_t uLength = uShortest + static_cast<size_t>(byte(rng)) % (25 - uShortest);
        if (k > 0 && byte(rng) % 3 == 0) {
          // A repeated prefix: an earlier record's first bytes, then bytes of its own.
          const std::vector<unsigned char>& earlier = store[byte(rng) % k];
          bytes.assign(earlier.begin(), earlier.begin() + std::min(earlier.size(), uLength));
        }
        if (uSize >= uLength && bytes.empty() && byte(rng) % 2) {
          const size_t uAt =
              static_cast<size_t>(byte(rng) * 131 + byte(rng)) % (uSize - uLength + 1);
          bytes.assign(p + uAt, p + uAt + uLength);
        }
        while (bytes.size() < uLength) {
          bytes.push_back(
              static_cast<unsigned char>(byte(rng) % 4 ? 'a' + byte(rng) % 5 : byte(rng)));
        }
        records[k].pBlock = bytes.data();
        records[k].ullBlockSize = byte(rng) % 20 == 0 ? 0 : bytes.size();
      }
      SCOPED_TRACE("round " + std::to_string(lRound));
      ExpectListAgrees(kernels, generic, p, uSize, records, ~0ull);
      if (HasFailure()) return;
    }
  }
}

TEST(Kernels, NoReadOutsideTheRangeAtPageEdges) {
  kmemory_test::GuardedPages pages;
  ASSERT_TRUE(pages.Valid());
  const ki::Kernels generic = ki::KernelsForLevel(ki::KernelLevel_Generic);
  std::mt19937 rng(7);
  const std::vector<unsigned char> bytes = RandomBytes(rng, pages.Size(), 4);
  std::copy(bytes.begin(), bytes.end(), pages.Begin());
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (size_t uSize = 0; uSize <= 300; ++uSize) {
      SCOPED_TRACE("length " + std::to_string(uSize));
      ExpectScansAgree(kernels, generic, pages.End() - uSize, uSize, rng);  // ends at the guard
      ExpectScansAgree(kernels, generic, pages.Begin(), uSize, rng);  // begins after the guard
      if (HasFailure()) return;
    }
  }
}

}  // namespace
