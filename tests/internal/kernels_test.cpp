// The kernel table: every level this machine has gives the generic level's answers, on random
// ranges of many lengths and alignments, and reads nothing outside its range (ranges that end
// right before an inaccessible page, or begin right after one).

#include "kernels/kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "content/scan.h"
#include "kernels/cpu_level.h"
#include "support/guarded_pages.h"

namespace {

namespace ki = kmemory_internal;

// The levels up to the one this process runs at (KMEMORY_CPU caps it), each once.
std::vector<ki::Kernels> LevelsToTest() {
  std::vector<ki::Kernels> levels;
  for (int l = ki::KernelLevel_Generic; l <= ki::KernelLevelActive(); ++l) {
    levels.push_back(ki::KernelsForLevel(l));
  }
  return levels;
}

std::string LevelTrace(const ki::Kernels& kernels) {
  return std::string("level ") + ki::KernelLevelName(kernels.lLevel);
}

// Random bytes drawn from a small alphabet, so that finds and counts have hits to report.
std::vector<unsigned char> RandomBytes(std::mt19937& rng, size_t uSize, int lAlphabet) {
  std::vector<unsigned char> bytes(uSize);
  std::uniform_int_distribution<int> pick(0, lAlphabet - 1);
  for (auto& uc : bytes) uc = static_cast<unsigned char>('a' + pick(rng));
  return bytes;
}

ki::ByteSet SetOf(const std::vector<unsigned char>& values) {
  ki::ByteSet set;
  ki::ByteSetBuild(values.data(), values.size(), &set);
  return set;
}

// Runs every scan kernel of `kernels` on [p, p + uSize) and compares with the generic level.
void ExpectScansAgree(const ki::Kernels& kernels, const ki::Kernels& generic,
                      const unsigned char* p, size_t uSize, std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255);
  const unsigned char ucByte =
      uSize > 0 && byte(rng) % 2 ? p[byte(rng) % uSize] : static_cast<unsigned char>(byte(rng));
  EXPECT_EQ(kernels.scan.pFindByte(p, uSize, ucByte), generic.scan.pFindByte(p, uSize, ucByte));
  EXPECT_EQ(kernels.scan.pCountByte(p, uSize, ucByte), generic.scan.pCountByte(p, uSize, ucByte));

  std::vector<unsigned char> members(static_cast<size_t>(1 + byte(rng) % 40));
  for (auto& uc : members)
    uc = static_cast<unsigned char>(byte(rng) % 3 ? 'a' + byte(rng) % 26 : byte(rng));
  const ki::ByteSet set = SetOf(members);
  EXPECT_EQ(kernels.scan.pFindInSet(p, uSize, set), generic.scan.pFindInSet(p, uSize, set));
  EXPECT_EQ(kernels.scan.pCountInSet(p, uSize, set), generic.scan.pCountInSet(p, uSize, set));

  if (uSize > 0) {
    const size_t uBlock = 1 + static_cast<size_t>(byte(rng)) % (uSize < 12 ? uSize : 12);
    const size_t uAt = static_cast<size_t>(byte(rng) * 997) % (uSize - uBlock + 1);
    const std::vector<unsigned char> block(p + uAt, p + uAt + uBlock);
    EXPECT_EQ(kernels.scan.pFindBlock(p, uSize, block.data(), uBlock),
              generic.scan.pFindBlock(p, uSize, block.data(), uBlock));
  }
}

TEST(Kernels, LevelNamesAndCap) {
  struct {
    const char* pszValue;
    int lCap;
  } const cases[] = {
      {"generic", ki::KernelLevel_Generic},
      {"sse2", ki::KernelLevel_Sse2},
      {"avx2", ki::KernelLevel_Avx2},
      {"avx512", ki::KernelLevel_Avx512},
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
  EXPECT_LE(ki::KernelLevelActive(), ki::CpuFeaturesGet().lLevel);
  EXPECT_EQ(ki::KernelsGet().lLevel, ki::KernelLevelActive());
}

TEST(Kernels, EveryLevelAgreesWithGenericOnRandomRanges) {
  const ki::Kernels generic = ki::KernelsForLevel(ki::KernelLevel_Generic);
  std::mt19937 rng(20261216);
  std::vector<unsigned char> buffer = RandomBytes(rng, 3 * 4096, 6);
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
