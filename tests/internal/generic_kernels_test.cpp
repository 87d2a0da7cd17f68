// The generic kernels, which every other level is compared with, held to plain byte-by-byte
// loops: short ranges (0 to about 200 bytes) at every misalignment within a word, every byte
// value where a byte is an argument, and text made of the values a word test may confuse with
// the one sought (those one bit away, the byte with its top bit flipped, the bytes next to it).
// The word helpers that a build for a machine with a vector unit does not take are compared
// with the same loops here, so that both forms are checked on every machine.

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "content/scan.h"
#include "kernels/cpu_level.h"
#include "kernels/kernel_levels.h"
#include "kernels/kernels.h"
#include "kernels/swar.h"
#include "support/scan_model.h"

namespace {

namespace ki = kmemory_internal;
using kmemory_test::Bytes;
using kmemory_test::kMissed;

constexpr unsigned kSeed = 20261231;

// uSize bytes around ucByte: itself, its neighbours, the values one bit away and its top bit
// flipped, with some random bytes between.
Bytes NearMisses(std::mt19937& rng, size_t uSize, unsigned char ucByte) {
  Bytes bytes(uSize);
  for (auto& uc : bytes) {
    const unsigned uPick = rng() % 8;
    if (uPick == 0) {
      uc = ucByte;
    } else if (uPick <= 2) {
      uc = static_cast<unsigned char>(ucByte + (uPick == 1 ? 1 : -1));
    } else if (uPick <= 4) {
      uc = static_cast<unsigned char>(ucByte ^ (1u << (rng() % 8)));
    } else if (uPick == 5) {
      uc = static_cast<unsigned char>(ucByte ^ 0x80);
    } else {
      uc = static_cast<unsigned char>(rng());
    }
  }
  return bytes;
}

size_t ModelFindLast(const Bytes& text, size_t uBegin, size_t uEnd, const Bytes& set) {
  for (size_t p = uEnd; p > uBegin; --p) {
    if (kmemory_test::IsMember(set, text[p - 1])) return p - 1;
  }
  return kMissed;
}

size_t ModelFindBlockLast(const Bytes& text, size_t uBegin, size_t uEnd, const Bytes& block) {
  for (size_t p = uEnd; p > uBegin; --p) {
    if (kmemory_test::MatchesAt(text, p - 1, uEnd, block)) return p - 1;
  }
  return kMissed;
}

// A kernel's pointer answer as an index into the buffer at pBase, kMissed for null.
size_t IndexOf(const unsigned char* p, const unsigned char* pBase) {
  return p == nullptr ? kMissed : static_cast<size_t>(p - pBase);
}

// Ranges of [0, kMaxLength] bytes at every start from 0 to 7 bytes into a word-aligned buffer.
constexpr size_t kMaxLength = 200;

struct Range {
  size_t uBegin;
  size_t uEnd;
};

Range RandomRange(std::mt19937& rng) {
  const size_t uBegin = rng() % 8;
  return {uBegin, uBegin + rng() % (kMaxLength + 1)};
}

TEST(GenericKernels, ByteScansMatchByteLoops) {
  const ki::Kernels generic = ki::KernelsForLevel(ki::KernelLevel_Generic);
  std::mt19937 rng(kSeed);
  for (unsigned v = 0; v < 256; ++v) {
    const unsigned char ucByte = static_cast<unsigned char>(v);
    SCOPED_TRACE("byte " + std::to_string(v));
    alignas(8) unsigned char aucBuffer[kMaxLength + 8];
    for (int lRound = 0; lRound < 24; ++lRound) {
      const Bytes text = NearMisses(rng, sizeof aucBuffer, ucByte);
      std::copy(text.begin(), text.end(), aucBuffer);
      const Range r = RandomRange(rng);
      SCOPED_TRACE("range " + std::to_string(r.uBegin) + " to " + std::to_string(r.uEnd));
      const unsigned char* const p = aucBuffer + r.uBegin;
      const size_t uSize = r.uEnd - r.uBegin;
      const Bytes one(1, ucByte);
      EXPECT_EQ(IndexOf(generic.scan.pFindByte(p, uSize, ucByte), aucBuffer),
                kmemory_test::ModelFindByte(text, r.uBegin, r.uEnd, ucByte));
      EXPECT_EQ(generic.scan.pCountByte(p, uSize, ucByte),
                kmemory_test::ModelCountByte(text, r.uBegin, r.uEnd, ucByte));
      EXPECT_EQ(IndexOf(generic.scan.pFindByteLast(p, uSize, ucByte), aucBuffer),
                ModelFindLast(text, r.uBegin, r.uEnd, one));
      if (HasFailure()) return;
    }
  }
}

// Sets of 2 to 8 values (compared a word at a time) and larger ones (by the table), around a
// random first value; find, count and find last.
TEST(GenericKernels, SetScansMatchByteLoops) {
  const ki::Kernels generic = ki::KernelsForLevel(ki::KernelLevel_Generic);
  std::mt19937 rng(kSeed + 1);
  alignas(8) unsigned char aucBuffer[kMaxLength + 8];
  for (int lRound = 0; lRound < 6000; ++lRound) {
    const unsigned char ucFirst = static_cast<unsigned char>(rng());
    const size_t uMembers = lRound % 5 == 0 ? 9 + rng() % 200 : 1 + rng() % 8;
    Bytes set;
    for (size_t k = 0; k < uMembers; ++k) {
      set.push_back(static_cast<unsigned char>(rng() % 2 ? ucFirst + rng() % 5 : rng()));
    }
    const Bytes text = NearMisses(rng, sizeof aucBuffer, ucFirst);
    std::copy(text.begin(), text.end(), aucBuffer);
    ki::ByteSet byteSet;
    ki::ByteSetBuild(set.data(), set.size(), &byteSet, rng() % 2 != 0);
    const Range r = RandomRange(rng);
    SCOPED_TRACE("round " + std::to_string(lRound) + ", " + std::to_string(byteSet.lMembers) +
                 " members, range " + std::to_string(r.uBegin) + " to " + std::to_string(r.uEnd));
    const unsigned char* const p = aucBuffer + r.uBegin;
    const size_t uSize = r.uEnd - r.uBegin;
    EXPECT_EQ(IndexOf(generic.scan.pFindInSet(p, uSize, byteSet), aucBuffer),
              kmemory_test::ModelFindBytes(text, r.uBegin, r.uEnd, set));
    EXPECT_EQ(generic.scan.pCountInSet(p, uSize, byteSet),
              kmemory_test::ModelCountBytes(text, r.uBegin, r.uEnd, set));
    EXPECT_EQ(IndexOf(generic.scan.pFindInSetLast(p, uSize, byteSet), aucBuffer),
              ModelFindLast(text, r.uBegin, r.uEnd, set));
    if (HasFailure()) return;
  }
}

// Short ranges, where the block finds test their last positions by words and one by one:
// patterns of 1 to 12 bytes taken from the text (perhaps with a byte changed) or made of 'a'
// and 'b' over nearly all-'a' text; the first, each and last occurrence.
TEST(GenericKernels, BlockFindsOnShortRangesMatchByteLoops) {
  const ki::Kernels generic = ki::KernelsForLevel(ki::KernelLevel_Generic);
  std::mt19937 rng(kSeed + 2);
  alignas(8) unsigned char aucBuffer[kMaxLength + 8];
  for (int lRound = 0; lRound < 6000; ++lRound) {
    Bytes text;
    Bytes block;
    const size_t uBlock = 1 + rng() % 12;
    if (lRound % 2 == 0) {
      text = NearMisses(rng, sizeof aucBuffer, static_cast<unsigned char>(rng()));
      const size_t uAt = rng() % (text.size() - uBlock);
      block.assign(text.begin() + static_cast<ptrdiff_t>(uAt),
                   text.begin() + static_cast<ptrdiff_t>(uAt + uBlock));
      if (rng() % 3 == 0) block[rng() % uBlock] ^= static_cast<unsigned char>(1u << (rng() % 8));
    } else {
      text.assign(sizeof aucBuffer, 'a');
      for (auto& uc : text) {
        if (rng() % 40 == 0) uc = 'b';
      }
      block.assign(uBlock, 'a');
      block[rng() % uBlock] = 'b';
    }
    std::copy(text.begin(), text.end(), aucBuffer);
    const Range r = RandomRange(rng);
    SCOPED_TRACE("round " + std::to_string(lRound) + ", pattern of " + std::to_string(uBlock) +
                 ", range " + std::to_string(r.uBegin) + " to " + std::to_string(r.uEnd));
    const unsigned char* const p = aucBuffer + r.uBegin;
    const size_t uSize = r.uEnd - r.uBegin;
    EXPECT_EQ(IndexOf(generic.scan.pFindBlock(p, uSize, block.data(), uBlock), aucBuffer),
              kmemory_test::ModelFindBlock(text, r.uBegin, r.uEnd, block));
    EXPECT_EQ(IndexOf(generic.scan.pFindBlockLast(p, uSize, block.data(), uBlock), aucBuffer),
              ModelFindBlockLast(text, r.uBegin, r.uEnd, block));
    std::vector<size_t> expected;
    for (size_t q = kmemory_test::ModelFindBlock(text, r.uBegin, r.uEnd, block); q != kMissed;
         q = kmemory_test::ModelFindBlock(text, q + uBlock, r.uEnd, block)) {
      expected.push_back(q - r.uBegin);
    }
    std::vector<size_t> offsets(expected.size() + 1);
    offsets.resize(generic.scan.pFindBlockEach(p, uSize, block.data(), uBlock, offsets.data(),
                                               offsets.size()));
    EXPECT_EQ(offsets, expected);
    if (HasFailure()) return;
  }
}

// Substitution and suppression of every byte value, and of sets of 2 to 8 values around one.
TEST(GenericKernels, ByteEditsMatchByteLoops) {
  const ki::Kernels generic = ki::KernelsForLevel(ki::KernelLevel_Generic);
  std::mt19937 rng(kSeed + 3);
  alignas(8) unsigned char aucBuffer[kMaxLength + 8];
  for (unsigned v = 0; v < 256; ++v) {
    const unsigned char ucByte = static_cast<unsigned char>(v);
    SCOPED_TRACE("byte " + std::to_string(v));
    for (int lRound = 0; lRound < 12; ++lRound) {
      const Bytes text = NearMisses(rng, sizeof aucBuffer, ucByte);
      const Range r = RandomRange(rng);
      const Bytes range(text.begin() + static_cast<ptrdiff_t>(r.uBegin),
                        text.begin() + static_cast<ptrdiff_t>(r.uEnd));
      SCOPED_TRACE("range " + std::to_string(r.uBegin) + " to " + std::to_string(r.uEnd));
      unsigned char* const p = aucBuffer + r.uBegin;
      const size_t uSize = range.size();
      Bytes set(1, ucByte);
      if (lRound % 2) {
        for (size_t k = 1 + rng() % 7; k > 0; --k) {
          set.push_back(static_cast<unsigned char>(ucByte + rng() % 9 - 4));
        }
      }
      ki::ByteSet byteSet;
      ki::ByteSetBuild(set.data(), set.size(), &byteSet, rng() % 2 != 0);
      const unsigned char ucNew = static_cast<unsigned char>(rng());

      Bytes expected = range;
      size_t uReplaced = 0;
      for (auto& uc : expected) {
        if (uc == ucByte) {
          uc = ucNew;
          ++uReplaced;
        }
      }
      std::copy(text.begin(), text.end(), aucBuffer);
      EXPECT_EQ(generic.edit.pSubstituteByte(p, uSize, ucNew, ucByte), uReplaced);
      EXPECT_EQ(Bytes(p, p + uSize), expected);

      expected = range;
      uReplaced = 0;
      for (auto& uc : expected) {
        if (kmemory_test::IsMember(set, uc)) {
          uc = ucNew;
          ++uReplaced;
        }
      }
      std::copy(text.begin(), text.end(), aucBuffer);
      EXPECT_EQ(generic.edit.pSubstituteInSet(p, uSize, ucNew, byteSet), uReplaced);
      EXPECT_EQ(Bytes(p, p + uSize), expected);

      expected.clear();
      for (unsigned char uc : range) {
        if (uc != ucByte) expected.push_back(uc);
      }
      std::copy(text.begin(), text.end(), aucBuffer);
      EXPECT_EQ(generic.edit.pSuppressByte(p, uSize, ucByte), uSize - expected.size());
      EXPECT_EQ(Bytes(p, p + expected.size()), expected);
      // Nothing past the range is written.
      EXPECT_TRUE(std::equal(aucBuffer + r.uEnd, aucBuffer + sizeof aucBuffer,
                             text.begin() + static_cast<ptrdiff_t>(r.uEnd)));

      expected.clear();
      for (unsigned char uc : range) {
        if (!kmemory_test::IsMember(set, uc)) expected.push_back(uc);
      }
      std::copy(text.begin(), text.end(), aucBuffer);
      EXPECT_EQ(generic.edit.pSuppressInSet(p, uSize, byteSet), uSize - expected.size());
      EXPECT_EQ(Bytes(p, p + expected.size()), expected);
      if (HasFailure()) return;
    }
  }
}

// Every set of hit bytes within one word (all 256), at every misalignment: suppression keeps
// exactly the other bytes in their order.
TEST(GenericKernels, SuppressionCompactsEveryHitSetOfAWord) {
  const ki::Kernels generic = ki::KernelsForLevel(ki::KernelLevel_Generic);
  alignas(8) unsigned char aucBuffer[32];
  for (unsigned uHits = 0; uHits < 256; ++uHits) {
    for (size_t uShift = 0; uShift < 8; ++uShift) {
      Bytes range;
      for (unsigned i = 0; i < 16; ++i) {
        range.push_back((uHits >> (i % 8)) & 1 ? 'x' : static_cast<unsigned char>('A' + i));
      }
      Bytes expected;
      for (unsigned char uc : range) {
        if (uc != 'x') expected.push_back(uc);
      }
      std::copy(range.begin(), range.end(), aucBuffer + uShift);
      ASSERT_EQ(generic.edit.pSuppressByte(aucBuffer + uShift, range.size(), 'x'),
                range.size() - expected.size())
          << "hits " << uHits;
      ASSERT_EQ(Bytes(aucBuffer + uShift, aucBuffer + uShift + expected.size()), expected)
          << "hits " << uHits << ", shift " << uShift;
    }
  }
}

// Suppression of one value, of a few and of a set looked up in its table, held to a byte
// loop at hit densities from none to every byte: whole runs without a hit, runs with a few
// (kept words stored as they are) and dense runs (every word compacted), over lengths up to
// 300 at every start within 16 bytes; nothing past the range is written.
TEST(GenericKernels, SuppressionMatchesByteLoopAtEveryDensity) {
  const ki::Kernels generic = ki::KernelsForLevel(ki::KernelLevel_Generic);
  std::mt19937 rng(kSeed + 7);
  constexpr size_t kLongest = 300;
  alignas(16) unsigned char aucBuffer[kLongest + 16 + 8];
  const Bytes aSets[] = {Bytes{'q'}, Bytes{'q', 'r', 0xF1},
                         Bytes{'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', 0x80, 0xFF}};
  for (const Bytes& set : aSets) {
    ki::ByteSet byteSet;
    ki::ByteSetBuild(set.data(), set.size(), &byteSet);
    for (unsigned uPercent : {0u, 10u, 50u, 100u}) {
      for (int lRound = 0; lRound < 200; ++lRound) {
        const size_t uSize = rng() % (kLongest + 1);
        const size_t uBegin = rng() % 16;
        SCOPED_TRACE("set of " + std::to_string(set.size()) + ", " + std::to_string(uPercent) +
                     "% hits, length " + std::to_string(uSize) + " at " + std::to_string(uBegin));
        Bytes text(sizeof aucBuffer);
        for (auto& uc : text) {
          uc = rng() % 100 < uPercent ? set[rng() % set.size()]
                                      : static_cast<unsigned char>('A' + rng() % 26);
        }
        const Bytes range(text.begin() + static_cast<ptrdiff_t>(uBegin),
                          text.begin() + static_cast<ptrdiff_t>(uBegin + uSize));
        Bytes expected;
        for (unsigned char uc : range) {
          if (!kmemory_test::IsMember(set, uc)) expected.push_back(uc);
        }
        unsigned char* const p = aucBuffer + uBegin;
        std::copy(text.begin(), text.end(), aucBuffer);
        const size_t uDropped = set.size() == 1 ? generic.edit.pSuppressByte(p, uSize, set[0])
                                                : generic.edit.pSuppressInSet(p, uSize, byteSet);
        EXPECT_EQ(uDropped, uSize - expected.size());
        EXPECT_EQ(Bytes(p, p + expected.size()), expected);
        EXPECT_TRUE(std::equal(p + uSize, aucBuffer + sizeof aucBuffer,
                               text.begin() + static_cast<ptrdiff_t>(uBegin + uSize)));
        EXPECT_TRUE(std::equal(aucBuffer, p, text.begin()));
        if (HasFailure()) return;
      }
    }
  }
}

// Mirrors, adjacent swaps and exchanges of units of 1 to 17 bytes, and pattern fills, on short
// ranges at every misalignment.
TEST(GenericKernels, SwapsAndFillsMatchByteLoops) {
  const ki::Kernels generic = ki::KernelsForLevel(ki::KernelLevel_Generic);
  std::mt19937 rng(kSeed + 4);
  alignas(8) unsigned char aucBuffer[2 * kMaxLength + 16];
  for (int lRound = 0; lRound < 4000; ++lRound) {
    const size_t uUnit = lRound % 3 == 0 ? 1 + rng() % 17 : size_t{1} << (rng() % 4);
    const Range r = RandomRange(rng);
    const size_t uSize = r.uEnd - r.uBegin;
    Bytes text(sizeof aucBuffer);
    for (auto& uc : text) uc = static_cast<unsigned char>(rng());
    SCOPED_TRACE("round " + std::to_string(lRound) + ", unit " + std::to_string(uUnit) +
                 ", range " + std::to_string(r.uBegin) + " to " + std::to_string(r.uEnd));
    unsigned char* const p = aucBuffer + r.uBegin;

    Bytes expected = text;
    const size_t uPairs = uSize / uUnit / 2;
    for (size_t k = 0; k < uPairs; ++k) {
      for (size_t j = 0; j < uUnit; ++j) {
        std::swap(expected[r.uBegin + k * uUnit + j], expected[r.uEnd - (k + 1) * uUnit + j]);
      }
    }
    std::copy(text.begin(), text.end(), aucBuffer);
    generic.edit.pSwapMirror(p, uSize, uUnit);
    EXPECT_EQ(Bytes(aucBuffer, aucBuffer + sizeof aucBuffer), expected);

    expected = text;
    for (size_t k = 0; k < uPairs; ++k) {
      for (size_t j = 0; j < uUnit; ++j) {
        std::swap(expected[r.uBegin + 2 * k * uUnit + j],
                  expected[r.uBegin + (2 * k + 1) * uUnit + j]);
      }
    }
    std::copy(text.begin(), text.end(), aucBuffer);
    generic.edit.pSwapAdjacent(p, uPairs, uUnit);
    EXPECT_EQ(Bytes(aucBuffer, aucBuffer + sizeof aucBuffer), expected);

    // The second range right behind the first, or further on.
    const size_t uSecond = r.uEnd + rng() % 8;
    expected = text;
    for (size_t i = 0; i < uSize; ++i) std::swap(expected[r.uBegin + i], expected[uSecond + i]);
    std::copy(text.begin(), text.end(), aucBuffer);
    generic.edit.pExchange(p, aucBuffer + uSecond, uSize);
    EXPECT_EQ(Bytes(aucBuffer, aucBuffer + sizeof aucBuffer), expected);

    const Bytes pattern(text.end() - static_cast<ptrdiff_t>(uUnit), text.end());
    expected = text;
    for (size_t i = 0; i < uSize; ++i) expected[r.uBegin + i] = pattern[i % uUnit];
    std::copy(text.begin(), text.end(), aucBuffer);
    generic.edit.pFillPattern(p, uSize, pattern.data(), uUnit);
    EXPECT_EQ(Bytes(aucBuffer, aucBuffer + sizeof aucBuffer), expected);
    if (HasFailure()) return;
  }
}

// Both forms of the word helpers, the one this build's kernels take and the other, against
// byte loops: whether a run holds one of a few values, and how many bytes of whole words are
// one of them; and the memory order of the marks.
template <int N>
void ExpectWordHelpersMatch(std::mt19937& rng) {
  Bytes values(N);
  for (auto& uc : values) uc = static_cast<unsigned char>(rng());
  const ki::swar::FewValues<N> few(values.data());
  alignas(8) unsigned char aucRun[64];
  for (int lRound = 0; lRound < 300; ++lRound) {
    const Bytes text = NearMisses(rng, sizeof aucRun, values[rng() % N]);
    std::copy(text.begin(), text.end(), aucRun);
    // Mostly without a hit, so that a single one is to be seen.
    for (auto& uc : aucRun) {
      if (kmemory_test::IsMember(values, uc) && rng() % 16 != 0) uc = static_cast<unsigned char>(uc + 1);
    }
    const Bytes run(aucRun, aucRun + sizeof aucRun);
    bool bAny = false;
    size_t uCount = 0;
    for (unsigned char uc : run) {
      bAny = bAny || kmemory_test::IsMember(values, uc);
      uCount += kmemory_test::IsMember(values, uc) ? 1 : 0;
    }
    EXPECT_EQ((ki::swar::RunHoldsAny<64, N, true>(aucRun, few, values.data())), bAny);
    EXPECT_EQ((ki::swar::RunHoldsAny<64, N, false>(aucRun, few, values.data())), bAny);
    EXPECT_EQ(ki::swar::CountInWords(aucRun, 8, few), uCount);
    const ki::swar::Word wMarks = few.Marks(ki::swar::LoadInOrder(aucRun));
    for (size_t i = 0; i < 8; ++i) {
      EXPECT_EQ((wMarks >> (8 * i + 7)) & 1, kmemory_test::IsMember(values, aucRun[i]) ? 1u : 0u);
    }
    if (wMarks != 0) {
      EXPECT_EQ(ki::swar::FirstMarked(wMarks),
                kmemory_test::ModelFindBytes(run, 0, 8, values));
    }
  }
}

TEST(GenericKernels, WordHelpersMatchByteLoops) {
  std::mt19937 rng(kSeed + 5);
  ExpectWordHelpersMatch<1>(rng);
  ExpectWordHelpersMatch<2>(rng);
  ExpectWordHelpersMatch<3>(rng);
  ExpectWordHelpersMatch<4>(rng);
  ExpectWordHelpersMatch<5>(rng);
  ExpectWordHelpersMatch<8>(rng);
}

}  // namespace
