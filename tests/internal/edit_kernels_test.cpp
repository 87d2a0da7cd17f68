// The edit kernels: every level this machine has gives the bytes of plain byte-by-byte models
// (and so the generic level's bytes), on random ranges of many lengths, alignments, units,
// intervals and patterns; writes nothing outside its range (canary bytes around it stay); and
// reads nothing outside it (ranges that end right before an inaccessible page, or begin right
// after one).

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "content/scan.h"
#include "kernels/cpu_level.h"
#include "kernels/kernel_levels.h"
#include "kernels/kernels.h"
#include "support/guarded_pages.h"
#include "support/kernel_levels_to_test.h"

namespace {

namespace ki = kmemory_internal;
using Bytes = std::vector<unsigned char>;

constexpr size_t kMargin = 80;
// A stray write goes unnoticed if it happens to store this very value; the letters that
// RandomBytes produces differ from it.
constexpr unsigned char kCanary = 0xC5;

using kmemory_test::LevelsToTest;
using kmemory_test::LevelTrace;

// Values run from 'a' to 'a' + uSpread - 1, so a spread of 1 gives nothing but 'a'. The spread
// must not be 0, as it is a divisor; a size of 0 gives an empty range.
Bytes RandomBytes(std::mt19937& rng, size_t uSize, unsigned uSpread) {
  Bytes bytes(uSize);
  for (auto& uc : bytes) uc = static_cast<unsigned char>('a' + rng() % uSpread);
  return bytes;
}

// A range with kMargin canary bytes on both sides, placed at a chosen misalignment.
class Framed {
 public:
  // The 64 extra bytes make room for the shift, which is reduced modulo 64, so any random number
  // will do. At the largest shift, 63, there are 143 canary bytes before the range and 81 behind
  // it, so kMargin holds on both sides.
  Framed(const Bytes& range, size_t uShift)
      : m_bytes(range.size() + 2 * kMargin + 64, kCanary), m_uStart(kMargin + uShift % 64) {
    std::copy(range.begin(), range.end(), m_bytes.begin() + static_cast<ptrdiff_t>(m_uStart));
    m_uSize = range.size();
  }
  // Points into m_bytes, which is not resized after construction, so the pointer stays valid as
  // long as the object lives.
  unsigned char* Start() { return m_bytes.data() + m_uStart; }
  // Returns the full original length, even after a kernel that keeps fewer bytes; callers then
  // compare just the leading part.
  Bytes Range() const {
    return Bytes(m_bytes.begin() + static_cast<ptrdiff_t>(m_uStart),
                 m_bytes.begin() + static_cast<ptrdiff_t>(m_uStart + m_uSize));
  }
  // Looks at every byte outside the range, including those that the shift added to either margin.
  bool MarginsIntact() const {
    for (size_t i = 0; i < m_bytes.size(); ++i) {
      if ((i < m_uStart || i >= m_uStart + m_uSize) && m_bytes[i] != kCanary) return false;
    }
    return true;
  }

 private:
  Bytes m_bytes;
  // Set from the shift in the initializer list. It counts from the start of the vector's storage,
  // so the alignment in memory also depends on where that storage lies.
  size_t m_uStart;
  size_t m_uSize;
};

// Sets of every shape the kernels tell apart: a few values, up to all 256, and runs of
// consecutive values (which may cross 0x80 or wrap past 0xFF).
Bytes RandomSet(std::mt19937& rng) {
  static const size_t auSizes[] = {1, 2, 3, 4, 5, 8, 9, 16, 17, 20, 255, 256};
  // The two picks beyond the table lead to a random size from 1 to 256. The set therefore has at
  // least one byte, and callers may use set[0].
  const size_t uPick = rng() % (sizeof auSizes / sizeof auSizes[0] + 2);
  const size_t uSize =
      uPick < sizeof auSizes / sizeof auSizes[0] ? auSizes[uPick] : 1 + rng() % 256;
  Bytes set(uSize);
  // All 256 values are written out in order, because random draws would repeat some and leave
  // others out, and then not every byte would be a hit.
  if (uSize == 256) {
    for (size_t i = 0; i < 256; ++i) set[i] = static_cast<unsigned char>(i);
  } else if (rng() % 4 == 0) {
    // A run starting at a letter, or anywhere.
    const unsigned uFirst = rng() % 2 ? 'a' + rng() % 26 : rng() % 256;
    // The cast makes the run wrap: a first value of 250 and a size of 10 give 250 to 255 followed
    // by 0 to 3.
    for (size_t i = 0; i < uSize; ++i) set[i] = static_cast<unsigned char>(uFirst + i);
  } else {
    // Mostly letters, so that hits occur, sometimes any value (high bit included).
    for (auto& uc : set) uc = static_cast<unsigned char>(rng() % 3 ? 'a' + rng() % 26 : rng());
  }
  return set;
}

// ---- Models

size_t ModelSubstitute(Bytes& bytes, unsigned char ucByteNew, const Bytes& set) {
  size_t uCount = 0;
  for (auto& uc : bytes) {
    // A member is counted even if it already equals ucByteNew, so the count is the number of hits
    // and not the number of bytes that changed.
    if (std::find(set.begin(), set.end(), uc) != set.end()) {
      uc = ucByteNew;
      ++uCount;
    }
  }
  return uCount;
}

// The kept bytes stay in order. Callers get the number of dropped bytes by subtracting the
// result's size from the original size.
Bytes ModelSuppress(const Bytes& bytes, const Bytes& set) {
  Bytes kept;
  for (unsigned char uc : bytes) {
    if (std::find(set.begin(), set.end(), uc) == set.end()) kept.push_back(uc);
  }
  return kept;
}

// The pattern starts at offset 0 and is cut at the end, so 5 bytes of "ab" are ababa. It must not
// be empty, as its size is a divisor.
Bytes ModelFill(size_t uSize, const Bytes& pattern) {
  Bytes bytes(uSize);
  for (size_t i = 0; i < uSize; ++i) bytes[i] = pattern[i % pattern.size()];
  return bytes;
}

// Unit k counted from the front changes places with unit k counted from the end, each keeping its
// inner byte order. What lies between stays: "abcdefg" with units of 2 has one pair and becomes
// "fgcdeab".
Bytes ModelMirror(Bytes bytes, size_t uUnit) {
  const size_t uPairs = bytes.size() / uUnit / 2;
  for (size_t k = 0; k < uPairs; ++k) {
    for (size_t j = 0; j < uUnit; ++j) {
      std::swap(bytes[k * uUnit + j], bytes[bytes.size() - (k + 1) * uUnit + j]);
    }
  }
  return bytes;
}

// Swaps units 0 and 1, 2 and 3, and so on; one pair of 2-byte units turns "abcde" into "cdabe".
// The caller must see to it that 2 * uPairs * uUnit bytes are there, and whatever follows them
// stays.
Bytes ModelAdjacent(Bytes bytes, size_t uPairs, size_t uUnit) {
  for (size_t k = 0; k < uPairs; ++k) {
    for (size_t j = 0; j < uUnit; ++j) {
      std::swap(bytes[2 * k * uUnit + j], bytes[(2 * k + 1) * uUnit + j]);
    }
  }
  return bytes;
}

// ---- Substitution and suppression

// Runs both substitutions and both suppressions of `kernels` on a copy of [p, p + uSize) each
// time, written back before the next, and compares with the models.
void ExpectByteEditsMatch(const ki::Kernels& kernels, unsigned char* p, size_t uSize,
                          std::mt19937& rng) {
  const Bytes original(p, p + uSize);
  const Bytes set = RandomSet(rng);
  // Now and then without the vector kernels' tables, as some callers build their sets.
  const bool bVectorTables = rng() % 4 != 0;
  ki::ByteSet byteSet;
  ki::ByteSetBuild(set.data(), set.size(), &byteSet, bVectorTables);
  const unsigned char ucByteNew = static_cast<unsigned char>(rng() % 2 ? rng() : set[0]);
  SCOPED_TRACE("set of " + std::to_string(set.size()) + (bVectorTables ? "" : ", no tables"));

  Bytes expected = original;
  const Bytes one(1, set[0]);
  size_t uExpected = ModelSubstitute(expected, ucByteNew, one);
  EXPECT_EQ(kernels.edit.pSubstituteByte(p, uSize, ucByteNew, set[0]), uExpected);
  EXPECT_EQ(Bytes(p, p + uSize), expected);
  std::copy(original.begin(), original.end(), p);

  expected = original;
  uExpected = ModelSubstitute(expected, ucByteNew, set);
  EXPECT_EQ(kernels.edit.pSubstituteInSet(p, uSize, ucByteNew, byteSet), uExpected);
  EXPECT_EQ(Bytes(p, p + uSize), expected);
  std::copy(original.begin(), original.end(), p);

  expected = ModelSuppress(original, one);
  EXPECT_EQ(kernels.edit.pSuppressByte(p, uSize, set[0]), uSize - expected.size());
  EXPECT_EQ(Bytes(p, p + expected.size()), expected);
  std::copy(original.begin(), original.end(), p);

  expected = ModelSuppress(original, set);
  EXPECT_EQ(kernels.edit.pSuppressInSet(p, uSize, byteSet), uSize - expected.size());
  EXPECT_EQ(Bytes(p, p + expected.size()), expected);
  std::copy(original.begin(), original.end(), p);
}

TEST(EditKernels, ByteEditsMatchModelsOnRandomRanges) {
  std::mt19937 rng(1412);
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (int lRound = 0; lRound < 1500; ++lRound) {
      // Every tenth round may reach 2999 bytes and the others 299; a length of 0 can occur in
      // both.
      const size_t uSize = rng() % (lRound % 10 == 0 ? 3000 : 300);
      // Small spreads make hits dense, large ones sparse; some ranges hold any byte value.
      Bytes range = RandomBytes(rng, uSize, 1 + rng() % 26);
      // Letters all lie below 0x80, so these rounds bring in values with the high bit set.
      if (lRound % 4 == 1) {
        for (auto& uc : range) uc = static_cast<unsigned char>(rng());
      }
      Framed framed(range, rng());
      SCOPED_TRACE("length " + std::to_string(uSize));
      ExpectByteEditsMatch(kernels, framed.Start(), uSize, rng);
      EXPECT_TRUE(framed.MarginsIntact());
      // Ends the test at the first failing round, whose level, length and set size the traces have
      // already reported.
      if (HasFailure()) return;
    }
  }
}

// Counts kept in registers across many steps (byte lanes summed now and then, masks joined):
// long ranges of hits only, and of hits among other bytes.
TEST(EditKernels, SubstitutionCountsLongRanges) {
  std::mt19937 rng(77);
  const Bytes set = {'a', 'b', 'c', 'd', 'e'};
  ki::ByteSet byteSet;
  ki::ByteSetBuild(set.data(), set.size(), &byteSet);
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (size_t uSize : {size_t{65536}, size_t{100003}}) {
      // A spread of 1 makes every byte a hit for both kernels. With 5 every byte is in the set but
      // about one in five is 'a', and with 9 about five in nine are in the set.
      for (unsigned uSpread : {1u, 5u, 9u}) {
        const Bytes range = RandomBytes(rng, uSize, uSpread);
        Framed framed(range, rng());
        Bytes expected = range;
        const size_t uExpected = ModelSubstitute(expected, 'a', Bytes(1, 'a'));
        // Replacing 'a' by 'a' leaves the bytes as they are, so the count alone shows whether the
        // hits were found. It also means that the range needs no restoring before the second
        // kernel runs on it.
        EXPECT_EQ(kernels.edit.pSubstituteByte(framed.Start(), uSize, 'a', 'a'), uExpected);
        EXPECT_EQ(framed.Range(), expected);
        expected = range;
        const size_t uExpectedSet = ModelSubstitute(expected, 'z', set);
        EXPECT_EQ(kernels.edit.pSubstituteInSet(framed.Start(), uSize, 'z', byteSet), uExpectedSet);
        EXPECT_EQ(framed.Range(), expected);
        EXPECT_TRUE(framed.MarginsIntact());
      }
    }
  }
}

// Drops far apart: long runs of kept bytes between them move whole once the write cursor
// trails the read cursor, and a drop may fall on any byte of a vector or of a 64-byte step.
TEST(EditKernels, SuppressionMovesLongRunsBetweenSparseDrops) {
  std::mt19937 rng(8080);
  const Bytes set = {'q', 0xE9};
  ki::ByteSet byteSet;
  ki::ByteSetBuild(set.data(), set.size(), &byteSet);
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (int lRound = 0; lRound < 300; ++lRound) {
      const size_t uSize = rng() % 2000;
      Bytes range = RandomBytes(rng, uSize, 16);
      const size_t uDrops = rng() % 6;
      for (size_t k = 0; k < uDrops && uSize != 0; ++k) range[rng() % uSize] = set[rng() % 2];
      SCOPED_TRACE("length " + std::to_string(uSize));
      for (size_t uWhich = 0; uWhich < 2; ++uWhich) {
        Framed framed(range, rng());
        const Bytes expected = ModelSuppress(range, uWhich == 0 ? Bytes(1, 'q') : set);
        const size_t uDropped = uWhich == 0
                                    ? kernels.edit.pSuppressByte(framed.Start(), uSize, 'q')
                                    : kernels.edit.pSuppressInSet(framed.Start(), uSize, byteSet);
        EXPECT_EQ(uDropped, uSize - expected.size());
        const Bytes result = framed.Range();
        EXPECT_EQ(Bytes(result.begin(), result.begin() + static_cast<ptrdiff_t>(expected.size())),
                  expected);
        EXPECT_TRUE(framed.MarginsIntact());
      }
      if (HasFailure()) return;
    }
  }
}

// ---- One-byte block replacement

Bytes ModelExpand(const Bytes& bytes, unsigned char ucByte, const Bytes& replacement) {
  Bytes out;
  for (unsigned char uc : bytes) {
    if (uc == ucByte) {
      out.insert(out.end(), replacement.begin(), replacement.end());
    } else {
      out.push_back(uc);
    }
  }
  return out;
}

TEST(EditKernels, ExpandByteMatchesModel) {
  std::mt19937 rng(2718);
  const size_t auReplacements[] = {0, 1, 2, 3, 31, 32, 33, 64, 65, 200};
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (size_t uNew : auReplacements) {
      for (int lRound = 0; lRound < 150; ++lRound) {
        const size_t uSize = rng() % (lRound % 10 == 0 ? 3000 : 300);
        const Bytes range = RandomBytes(rng, uSize, 1 + rng() % 26);
        const Bytes replacement = RandomBytes(rng, uNew, 26);
        // One of 'a' to 'd', while the range may hold fewer letters than that, so some rounds have
        // no hit and the output must be a plain copy.
        const unsigned char ucByte = static_cast<unsigned char>('a' + rng() % 4);
        const Bytes expected = ModelExpand(range, ucByte, replacement);
        // Room for all of it, or (rarely, as a disagreeing count would give) less.
        const size_t uRoom = lRound % 7 == 3 ? rng() % (expected.size() + 1) : expected.size();
        SCOPED_TRACE("replacement " + std::to_string(uNew) + ", length " + std::to_string(uSize) +
                     ", room " + std::to_string(uRoom));
        Framed input(range, rng());
        // The output range is exactly uRoom long with canaries right behind it, so a single byte
        // written past the room is found by MarginsIntact.
        Framed output(Bytes(uRoom, 0), rng());
        const size_t uWritten = kernels.edit.pExpandByte(output.Start(), uRoom, input.Start(),
                                                         uSize, ucByte, replacement.data(), uNew);
        EXPECT_LE(uWritten, uRoom);
        const Bytes result = output.Range();
        // Whatever was written must be the beginning of the full result, also when the room was
        // too small for all of it.
        EXPECT_TRUE(std::equal(result.begin(), result.begin() + static_cast<ptrdiff_t>(uWritten),
                               expected.begin()));
        // Tests the room itself rather than the round, since a randomly drawn room can happen to
        // be large enough too.
        if (uRoom == expected.size()) {
          EXPECT_EQ(uWritten, expected.size());
        }
        EXPECT_TRUE(output.MarginsIntact());
        if (HasFailure()) return;
      }
    }
  }
}

// ---- Fills, swaps and spaced copies on framed ranges

TEST(EditKernels, FillPatternMatchesModel) {
  std::mt19937 rng(77);
  // Every length up to the widest run a level builds, and longer ones.
  std::vector<size_t> patterns;
  for (size_t uPattern = 1; uPattern <= 66; ++uPattern) patterns.push_back(uPattern);
  for (size_t uPattern : {100, 1000}) patterns.push_back(uPattern);
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (size_t uPattern : patterns) {
      for (int lRound = 0; lRound < 60; ++lRound) {
        const size_t uSize = rng() % (lRound % 6 == 0 ? 5000 : 400);
        const Bytes pattern = RandomBytes(rng, uPattern, 26);
        Framed framed(Bytes(uSize, 0), rng());
        SCOPED_TRACE("pattern " + std::to_string(uPattern) + ", length " + std::to_string(uSize));
        kernels.edit.pFillPattern(framed.Start(), uSize, pattern.data(), uPattern);
        EXPECT_EQ(framed.Range(), ModelFill(uSize, pattern));
        EXPECT_TRUE(framed.MarginsIntact());
        if (HasFailure()) return;
      }
    }
  }
}

// Every pattern length a level treats apart (up to 16: shuffled registers; up to 64: a built
// run; longer: the generic fill), from every place within the widest vector, at sizes that
// end anywhere within it: the head, the steps, the aligned vectors after them and the tail.
TEST(EditKernels, FillPatternMatchesModelFromEveryStart) {
  std::mt19937 rng(2027);
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (size_t uPattern = 1; uPattern <= 70; ++uPattern) {
      for (size_t uShift = 0; uShift < 64; ++uShift) {
        for (int lRound = 0; lRound < 3; ++lRound) {
          const size_t uSize = rng() % 601;
          const Bytes pattern = RandomBytes(rng, uPattern, lRound == 0 ? 256 : 26);
          Framed framed(Bytes(uSize, 0), uShift);
          SCOPED_TRACE("pattern " + std::to_string(uPattern) + ", shift " + std::to_string(uShift) +
                       ", length " + std::to_string(uSize));
          kernels.edit.pFillPattern(framed.Start(), uSize, pattern.data(), uPattern);
          EXPECT_EQ(framed.Range(), ModelFill(uSize, pattern));
          EXPECT_TRUE(framed.MarginsIntact());
          if (HasFailure()) return;
        }
      }
    }
  }
}

// Large fills take the path that bypasses the caches.
TEST(EditKernels, LargeFillPatternMatchesModel) {
  const size_t uSize = (size_t{9} << 20) + 13;
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (size_t uPattern : {3, 16, 24, 64}) {
      std::mt19937 rng(static_cast<unsigned>(uPattern));
      const Bytes pattern = RandomBytes(rng, uPattern, 26);
      Framed framed(Bytes(uSize, 0), 5);
      kernels.edit.pFillPattern(framed.Start(), uSize, pattern.data(), uPattern);
      EXPECT_TRUE(framed.Range() == ModelFill(uSize, pattern)) << "pattern " << uPattern;
      EXPECT_TRUE(framed.MarginsIntact());
    }
  }
}

// Every unit up to 17 bytes (powers of two and the others take different forms), and longer.
const size_t kUnits[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,
                         15, 16, 17, 24, 31, 32, 33, 48, 63, 64, 65, 100, 4096};

TEST(EditKernels, SwapsMatchModels) {
  std::mt19937 rng(4242);
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (size_t uUnit : kUnits) {
      for (int lRound = 0; lRound < 80; ++lRound) {
        // Large units get a limit in units, as 700 bytes would not hold even one of 4096; with
        // that unit the length goes up to 122879 bytes. The length need not be a multiple of the
        // unit, so bytes that belong to no pair occur as well.
        const size_t uLimit = uUnit >= 64 ? 30 * uUnit : 700;
        const size_t uSize = rng() % uLimit;
        const Bytes range = RandomBytes(rng, uSize, 26);
        SCOPED_TRACE("unit " + std::to_string(uUnit) + ", length " + std::to_string(uSize));

        Framed mirrored(range, rng());
        kernels.edit.pSwapMirror(mirrored.Start(), uSize, uUnit);
        EXPECT_EQ(mirrored.Range(), ModelMirror(range, uUnit));
        EXPECT_TRUE(mirrored.MarginsIntact());

        // From 0 to as many pairs as fit: 100 bytes in units of 8 are 12 units, so 0 to 6 pairs.
        // With fewer than the maximum, the units left over must stay as they are.
        const size_t uPairs = uSize / uUnit / 2 == 0 ? 0 : rng() % (uSize / uUnit / 2 + 1);
        Framed adjacent(range, rng());
        kernels.edit.pSwapAdjacent(adjacent.Start(), uPairs, uUnit);
        EXPECT_EQ(adjacent.Range(), ModelAdjacent(range, uPairs, uUnit));
        EXPECT_TRUE(adjacent.MarginsIntact());

        // Two ranges of one length anywhere in the range, apart or touching.
        const size_t uLength = rng() % (uSize / 2 + 1);
        const size_t uFirst = rng() % (uSize - 2 * uLength + 1);
        // The second range starts at or after the end of the first and ends within the range. For
        // 10 bytes and a length of 3, a first range at 4 leaves just 7 for the second, which then
        // touches it and ends at 10.
        const size_t uSecond = uFirst + uLength + rng() % (uSize - uFirst - 2 * uLength + 1);
        Bytes expected = range;
        std::swap_ranges(expected.begin() + static_cast<ptrdiff_t>(uFirst),
                         expected.begin() + static_cast<ptrdiff_t>(uFirst + uLength),
                         expected.begin() + static_cast<ptrdiff_t>(uSecond));
        Framed exchanged(range, rng());
        kernels.edit.pExchange(exchanged.Start() + uFirst, exchanged.Start() + uSecond, uLength);
        EXPECT_EQ(exchanged.Range(), expected);
        EXPECT_TRUE(exchanged.MarginsIntact());
        if (HasFailure()) return;
      }
    }
  }
}

// Every unit from 1 to 40 bytes at every start within a 32-byte vector, with 0 to 100 units (and
// once up to 1200 bytes of them, so that short units reach the forms that need many vectors)
// and a leftover of less than a unit behind them (the mirror's back units end at the range's
// end, so the leftover moves where they lie): the forms by groups, by shuffles and by aligned
// vectors meet their heads, middles and tails at every phase.
TEST(EditKernels, SwapsOfEveryUnitAndStartMatchModels) {
  std::mt19937 rng(31337);
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (size_t uUnit = 1; uUnit <= 40; ++uUnit) {
      for (size_t uStart = 0; uStart < 32; ++uStart) {
        for (int lRound = 0; lRound < 4; ++lRound) {
          const size_t uUnits = lRound < 3 ? rng() % 101 : rng() % (1200 / uUnit + 1);
          const size_t uSize = uUnits * uUnit + rng() % uUnit;
          const Bytes range = RandomBytes(rng, uSize, 256);
          SCOPED_TRACE("unit " + std::to_string(uUnit) + ", start " + std::to_string(uStart) +
                       ", length " + std::to_string(uSize));

          Framed mirrored(range, uStart);
          kernels.edit.pSwapMirror(mirrored.Start(), uSize, uUnit);
          EXPECT_EQ(mirrored.Range(), ModelMirror(range, uUnit));
          EXPECT_TRUE(mirrored.MarginsIntact());

          Framed adjacent(range, uStart);
          kernels.edit.pSwapAdjacent(adjacent.Start(), uUnits / 2, uUnit);
          EXPECT_EQ(adjacent.Range(), ModelAdjacent(range, uUnits / 2, uUnit));
          EXPECT_TRUE(adjacent.MarginsIntact());
          if (HasFailure()) return;
        }
      }
    }
  }
}

// Intervals and spaces on both sides of the lengths where the vector forms change.
const size_t kIntervals[] = {1, 2, 3, 4, 7, 8, 15, 16, 31, 60, 63, 64, 65, 200, 4096};
const size_t kSpaces[] = {1, 2, 3, 5, 8, 13, 16, 33, 64, 65, 256};

TEST(EditKernels, InsertSpacedMatchesModel) {
  std::mt19937 rng(999);
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (size_t uInterval : kIntervals) {
      for (size_t uSpace : kSpaces) {
        for (int lRound = 0; lRound < 6; ++lRound) {
          const size_t uIntervals = rng() % (uInterval >= 64 ? 6 : 60);
          const Bytes source = RandomBytes(rng, uIntervals * uInterval, 26);
          const Bytes space = RandomBytes(rng, uSpace, 26);
          // Rounds 0 and 3 of the six pass a null space, which asks the kernel to leave room
          // without filling it.
          const bool bUnset = lRound % 3 == 0;
          SCOPED_TRACE("interval " + std::to_string(uInterval) + ", space " +
                       std::to_string(uSpace) + ", intervals " + std::to_string(uIntervals) +
                       (bUnset ? ", unset" : ""));
          Framed input(source, rng());
          // The output has a space after every interval, the last one included: three intervals of
          // 3 with spaces of 2 take 15 bytes and start at 0, 5 and 10.
          Framed output(Bytes(uIntervals * (uInterval + uSpace), 0), rng());
          kernels.edit.pInsertSpaced(output.Start(), input.Start(), uIntervals, uInterval,
                                     bUnset ? nullptr : space.data(), uSpace);
          const Bytes result = output.Range();
          for (size_t k = 0; k < uIntervals; ++k) {
            const size_t uAt = k * (uInterval + uSpace);
            EXPECT_TRUE(std::equal(source.begin() + static_cast<ptrdiff_t>(k * uInterval),
                                   source.begin() + static_cast<ptrdiff_t>((k + 1) * uInterval),
                                   result.begin() + static_cast<ptrdiff_t>(uAt)))
                << "interval " << k;
            // Unset spaces hold unspecified bytes.
            if (!bUnset) {
              EXPECT_TRUE(std::equal(space.begin(), space.end(),
                                     result.begin() + static_cast<ptrdiff_t>(uAt + uInterval)))
                  << "space " << k;
            }
          }
          EXPECT_TRUE(output.MarginsIntact());
          // The input must come back unchanged, since this kernel copies to a separate output.
          EXPECT_EQ(input.Range(), source);
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST(EditKernels, SuppressSpacedMatchesModel) {
  std::mt19937 rng(31337);
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (size_t uInterval : kIntervals) {
      for (size_t uSpace : kSpaces) {
        for (int lRound = 0; lRound < 6; ++lRound) {
          const size_t uIntervals = rng() % (uInterval >= 64 ? 6 : 60);
          // A leading part already compacted (the write cursor trails the read cursor by it),
          // and the range ends with the last interval or with its space.
          const size_t uLead = rng() % 3 == 0 ? rng() % 40 : 0;
          const size_t uTail = rng() % 2 ? uSpace : 0;
          // The last interval's space is taken off and then put back or not by uTail. With a lead
          // of 4 and three intervals of 5 with spaces of 2, the size is 23 or 25. With no
          // intervals there is no space to take off, and subtracting one could wrap the unsigned
          // sum.
          const size_t uSize =
              uLead + uIntervals * (uInterval + uSpace) - (uIntervals != 0 ? uSpace : 0) + uTail;
          const Bytes range = RandomBytes(rng, uSize, 26);
          SCOPED_TRACE("interval " + std::to_string(uInterval) + ", space " +
                       std::to_string(uSpace) + ", intervals " + std::to_string(uIntervals) +
                       ", lead " + std::to_string(uLead));
          Bytes expected;
          for (size_t k = 0; k < uIntervals; ++k) {
            const size_t uAt = uLead + k * (uInterval + uSpace);
            // Gathered from the untouched copy. The leading bytes are not part of the expected
            // result, because the kernel writes over them.
            expected.insert(expected.end(), range.begin() + static_cast<ptrdiff_t>(uAt),
                            range.begin() + static_cast<ptrdiff_t>(uAt + uInterval));
          }
          Framed framed(range, rng());
          // Writes from the start of the range while reading from uLead on, in the same buffer, so
          // source and destination can overlap.
          kernels.edit.pSuppressSpaced(framed.Start(), framed.Start() + uLead, uIntervals,
                                       uInterval, uSpace);
          const Bytes result = framed.Range();
          // Just the compacted bytes are compared; what follows them in the range is left open.
          EXPECT_EQ(Bytes(result.begin(), result.begin() + static_cast<ptrdiff_t>(expected.size())),
                    expected);
          EXPECT_TRUE(framed.MarginsIntact());
          if (HasFailure()) return;
        }
      }
    }
  }
}

// ---- Page edges: nothing read or written outside the range

TEST(EditKernels, NoAccessOutsideTheRangeAtPageEdges) {
  kmemory_test::GuardedPages pages;
  ASSERT_TRUE(pages.Valid());
  std::mt19937 rng(5);
  for (const ki::Kernels& kernels : LevelsToTest()) {
    SCOPED_TRACE(LevelTrace(kernels));
    for (size_t uSize = 0; uSize <= 300; ++uSize) {
      SCOPED_TRACE("length " + std::to_string(uSize));
      for (unsigned char* p : {pages.End() - uSize, pages.Begin()}) {
        const Bytes range = RandomBytes(rng, uSize, 4);
        std::copy(range.begin(), range.end(), p);
        ExpectByteEditsMatch(kernels, p, uSize, rng);

        const Bytes pattern = RandomBytes(rng, 1 + rng() % 70, 26);
        kernels.edit.pFillPattern(p, uSize, pattern.data(), pattern.size());
        EXPECT_EQ(Bytes(p, p + uSize), ModelFill(uSize, pattern));

        for (size_t uUnit : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 15, 16, 17, 32, 33}) {
          std::copy(range.begin(), range.end(), p);
          kernels.edit.pSwapMirror(p, uSize, uUnit);
          EXPECT_EQ(Bytes(p, p + uSize), ModelMirror(range, uUnit));
          std::copy(range.begin(), range.end(), p);
          kernels.edit.pSwapAdjacent(p, uSize / uUnit / 2, uUnit);
          EXPECT_EQ(Bytes(p, p + uSize), ModelAdjacent(range, uSize / uUnit / 2, uUnit));
        }
        // The two halves exchanged: one meets the edge.
        std::copy(range.begin(), range.end(), p);
        kernels.edit.pExchange(p, p + uSize - uSize / 2, uSize / 2);
        Bytes halves = range;
        std::swap_ranges(halves.begin(), halves.begin() + static_cast<ptrdiff_t>(uSize / 2),
                         halves.end() - static_cast<ptrdiff_t>(uSize / 2));
        EXPECT_EQ(Bytes(p, p + uSize), halves);

        // Spaced copies whose source (insertion) or range (suppression) meets the edge.
        const size_t uInterval = 1 + rng() % 20;
        const size_t uSpace = 1 + rng() % 12;
        const size_t uIntervals = uSize / (uInterval + uSpace);
        std::copy(range.begin(), range.end(), p);
        Bytes out(uIntervals * (uInterval + uSpace) + 1);
        const unsigned char* pSource =
            p == pages.Begin() ? p : pages.End() - uIntervals * uInterval;
        kernels.edit.pInsertSpaced(out.data(), pSource, uIntervals, uInterval, pattern.data(),
                                   std::min(uSpace, pattern.size()));
        Bytes expectedSuppressed;
        const size_t uUsed = uIntervals * (uInterval + uSpace) - (uIntervals ? uSpace : 0);
        unsigned char* pRange = p == pages.Begin() ? p : pages.End() - uUsed;
        for (size_t k = 0; k < uIntervals; ++k) {
          const unsigned char* pInterval = pRange + k * (uInterval + uSpace);
          expectedSuppressed.insert(expectedSuppressed.end(), pInterval, pInterval + uInterval);
        }
        kernels.edit.pSuppressSpaced(pRange, pRange, uIntervals, uInterval, uSpace);
        EXPECT_EQ(Bytes(pRange, pRange + expectedSuppressed.size()), expectedSuppressed);

        // A one-byte block replaced from a source that meets the edge.
        std::copy(range.begin(), range.end(), p);
        const Bytes expanded = ModelExpand(range, 'a', pattern);
        Bytes expandedOut(expanded.size());
        EXPECT_EQ(kernels.edit.pExpandByte(expandedOut.data(), expandedOut.size(), p, uSize, 'a',
                                           pattern.data(), pattern.size()),
                  expanded.size());
        EXPECT_EQ(expandedOut, expanded);
      }
      if (HasFailure()) return;
    }
  }
}

}  // namespace
