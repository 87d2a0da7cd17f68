// The generic edit kernels: portable C++ that every platform runs and every other level must
// agree with. Byte-parallel work goes eight bytes at a time in 64-bit words (swar.h): compares,
// blends, compaction, byte reversals and lane swaps; memcpy and memmove move the longer pieces.
// The sets of more values than a few compares serve are looked up byte by byte in their table.

#include <assert.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <type_traits>

#include "kernels/kernel_levels.h"
#include "kernels/swar.h"

namespace kmemory_internal {

namespace {

using swar::Word;
using swar::kWordBytes;

// Runs of positions tested whole for a hit before any is rewritten or moved (the table sets).
constexpr size_t kRun = 64;

// Membership tests. Has answers for one byte, without branches; the word matchers also answer
// for eight (swar::OneValue, swar::FewValues: Marks, Any).
struct MatchOne : swar::OneValue {
  static constexpr bool kWords = true;
  unsigned char ucByte;
  explicit MatchOne(unsigned char uc) : swar::OneValue(uc), ucByte(uc) {}
  unsigned Has(unsigned char ucValue) const { return static_cast<unsigned>(ucValue == ucByte); }
};

// At most N values (the set's own ones, or the unused places of aucFew, which repeat the first).
template <int N>
struct MatchFew : swar::FewValues<N> {
  static constexpr bool kWords = true;
  unsigned char aucFew[N];
  explicit MatchFew(const swar::FewValues<N>& values, const ByteSet& set)
      : swar::FewValues<N>(values) {
    for (int k = 0; k < N; ++k) aucFew[k] = set.aucFew[k];
  }
  unsigned Has(unsigned char ucValue) const { return IsOneOfFew<N>(ucValue, aucFew); }
};

// f called with the MatchFew of exactly the set's values (2 to kByteSetFew of them).
template <typename F>
auto WithFewMatch(const ByteSet& set, F f) {
  return swar::WithFewValues(set, [&](const auto& values) {
    constexpr int N = sizeof(values.awSplat) / sizeof(values.awSplat[0]);
    return f(MatchFew<N>(values, set));
  });
}

struct MatchTable {
  static constexpr bool kWords = false;
  const unsigned char* aucMember;
  unsigned Has(unsigned char ucValue) const { return aucMember[ucValue]; }
};

template <typename Match>
inline bool RunHasAny(const unsigned char* p, const Match& match) {
  unsigned uAny = 0;
  for (size_t j = 0; j < kRun; ++j) uAny |= match.Has(p[j]);
  return uAny != 0;
}

// The uSize bytes at p rewritten without branches: each hit becomes ucByteNew, every other
// byte is written back unchanged. Returns the hits.
template <typename Match>
inline size_t RewriteRun(unsigned char* p, size_t uSize, unsigned char ucByteNew,
                         const Match& match) {
  size_t uHits = 0;
  for (size_t i = 0; i < uSize; ++i) {
    const unsigned char ucValue = p[i];
    const unsigned uHit = match.Has(ucValue);
    p[i] = uHit ? ucByteNew : ucValue;
    uHits += uHit;
  }
  return uHits;
}

// The word matchers take byte loops where the compiler has a vector unit by default (below),
// and elsewhere eight words a step: the words' marks, joined; a step without a hit writes
// nothing; in the others each word is blended with the new byte where its marks are. The
// marks, shifted to bit 0, add up to at most 8 a byte, and one multiply sums the bytes.
template <typename Match>
size_t SubstituteWith(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                      const Match& matchFrom) {
  // A local copy, which the byte stores cannot alias: the compiler keeps it in registers, where
  // through the reference it reloads it after every store.
  const Match match = matchFrom;
  size_t uCount = 0;
  size_t i = 0;
  if constexpr (Match::kWords && swar::kCompilerVectors) {
    // Where the compiler has a vector unit by default, every run is rewritten by byte
    // compares and blends, its hits summed in a byte: a loop the compiler vectorizes whole,
    // and better than words (a test of the run first, to skip its stores, costs more than
    // the stores). A run is 192 bytes, whose hits a byte still holds: the lanes the compiler
    // counts them in are summed once a run. A hit of one value becomes the new byte by an xor
    // with the two bytes' difference, one instruction fewer than a blend.
    constexpr size_t kCountRun = 192;
    for (; uSize - i >= kCountRun; i += kCountRun) {
      unsigned char* const p = pStart + i;
      unsigned char ucHits = 0;
      for (size_t j = 0; j < kCountRun; ++j) {
        const unsigned char ucValue = p[j];
        const unsigned char ucHit = static_cast<unsigned char>(match.Has(ucValue));
        if constexpr (std::is_same<Match, MatchOne>::value) {
          const unsigned char ucFlip = static_cast<unsigned char>(match.ucByte ^ ucByteNew);
          p[j] = static_cast<unsigned char>(ucValue ^ (ucFlip & (0u - ucHit)));
        } else {
          p[j] = ucHit ? ucByteNew : ucValue;
        }
        ucHits = static_cast<unsigned char>(ucHits + ucHit);
      }
      uCount += ucHits;
    }
  } else if constexpr (Match::kWords) {
    constexpr size_t kWords = 8;
    constexpr size_t kStep = kWords * kWordBytes;
    const Word wNew = swar::Splat(ucByteNew);
    for (; uSize - i >= kStep; i += kStep) {
      unsigned char* const p = pStart + i;
      Word awMarks[kWords];
      Word wAll = 0;
      for (size_t k = 0; k < kWords; ++k) {
        awMarks[k] = match.Marks(swar::Load(p + k * kWordBytes));
        wAll |= awMarks[k];
      }
      if (wAll == 0) continue;
      Word wLanes = 0;
      for (size_t k = 0; k < kWords; ++k) {
        const Word w = swar::Load(p + k * kWordBytes);
        const Word wWhole = swar::WholeBytes(awMarks[k]);
        swar::Store(p + k * kWordBytes, w ^ ((w ^ wNew) & wWhole));
        wLanes += awMarks[k] >> 7;
      }
      uCount += static_cast<size_t>((wLanes * swar::kLowBits) >> 56);
    }
  } else {
    for (; uSize - i >= kRun; i += kRun) {
      if (RunHasAny(pStart + i, match)) uCount += RewriteRun(pStart + i, kRun, ucByteNew, match);
    }
  }
  return uCount + RewriteRun(pStart + i, uSize - i, ucByteNew, match);
}

// The first hit at or after p before pEnd, or pEnd.
template <typename Match>
const unsigned char* SkipToHit(const unsigned char* p, const unsigned char* pEnd,
                               const Match& match) {
  if constexpr (Match::kWords) {
    while (static_cast<size_t>(pEnd - p) >= 2 * kWordBytes &&
           (match.Any(swar::Load(p)) | match.Any(swar::Load(p + kWordBytes))) == 0) {
      p += 2 * kWordBytes;
    }
  } else {
    while (static_cast<size_t>(pEnd - p) >= kRun && !RunHasAny(p, match)) p += kRun;
  }
  while (p != pEnd && !match.Has(*p)) ++p;
  return p;
}

inline const unsigned char* SkipToHit(const unsigned char* p, const unsigned char* pEnd,
                                      const MatchOne& match) {
  const void* pFound = memchr(p, match.ucByte, static_cast<size_t>(pEnd - p));
  return pFound != nullptr ? static_cast<const unsigned char*>(pFound) : pEnd;
}

// How a word read in memory order drops its hits and moves its kept bytes down to its first
// bytes, in their order, for each of the 256 sets of hit bytes (bit i: byte i is a hit). Each
// kept byte moves down by the number of hits before it, in three stages of 1, 2 and 4 bytes,
// each taking the bytes whose distance has that bit: as the kept bytes keep their order and
// the distances grow with position by at most the bytes between, no stage moves a byte onto
// one that stays. awLand[s] masks the places where the bytes that stage s moves land; the
// other places keep what they hold, so that the bytes above the kept ones are left over from
// the word. uKept is how many bytes are kept.
struct CompactStep {
  Word awLand[3] = {0, 0, 0};
  size_t uKept = 0;
};
struct CompactTable {
  CompactStep aSteps[256];
  constexpr CompactTable() : aSteps() {
    for (unsigned uHits = 0; uHits < 256; ++uHits) {
      CompactStep& step = aSteps[uHits];
      unsigned auAt[8] = {};
      unsigned auMove[8] = {};
      unsigned uBefore = 0;
      for (unsigned i = 0; i < 8; ++i) {
        auAt[i] = i;
        if ((uHits >> i) & 1) {
          ++uBefore;
        } else {
          auMove[i] = uBefore;
        }
      }
      step.uKept = 8 - uBefore;
      for (unsigned s = 0; s < 3; ++s) {
        for (unsigned i = 0; i < 8; ++i) {
          if (((uHits >> i) & 1) || !((auMove[i] >> s) & 1)) continue;
          auAt[i] -= 1u << s;
          step.awLand[s] |= Word{0xFF} << (8 * auAt[i]);
        }
      }
    }
  }
};
constexpr CompactTable kCompactTable;

// The hit bytes that marks (bit 7 of each) give, gathered into one byte: bit 7 of byte i to
// bit i.
inline unsigned HitBits(Word wMarks) {
  return static_cast<unsigned>((wMarks * 0x0002040810204081ull) >> 56);
}

// The word w, read in memory order, with the bytes that uHits (HitBits) marks dropped: the
// kept bytes in its first bytes, left-overs of the word above them. Each stage takes, at the
// places where its bytes land, the word shifted down by its distance.
inline Word CompactWord(Word w, unsigned uHits) {
  const CompactStep& step = kCompactTable.aSteps[uHits];
  w ^= (w ^ (w >> 8)) & step.awLand[0];
  w ^= (w ^ (w >> 16)) & step.awLand[1];
  w ^= (w ^ (w >> 32)) & step.awLand[2];
  return w;
}

// Runs of kRun bytes with this many hits or more are compacted word by word without a
// branch; sparser ones store their words without a hit as they are.
constexpr unsigned kDenseRun = 8;

// The kRun bytes at pRead, whose hits aucHit marks (1 for a hit, 0 for a kept byte), compacted
// at pWrite, which does not pass pRead; returns the write cursor past the kept bytes. Each word
// is compacted in a register and stored whole at the write cursor, which then passes only its
// kept bytes: the store reaches no further than the word just read, so every word is read
// before a store reaches it.
inline unsigned char* CompactRun(unsigned char* pWrite, const unsigned char* pRead,
                                 const unsigned char* aucHit, unsigned uHits) {
  if (uHits >= kDenseRun) {
    for (size_t k = 0; k < kRun; k += kWordBytes) {
      const unsigned uWordHits = HitBits(swar::LoadInOrder(aucHit + k) << 7);
      swar::StoreInOrder(pWrite, CompactWord(swar::LoadInOrder(pRead + k), uWordHits));
      pWrite += kCompactTable.aSteps[uWordHits].uKept;
    }
    return pWrite;
  }
  for (size_t k = 0; k < kRun; k += kWordBytes) {
    const Word wFlags = swar::LoadInOrder(aucHit + k);
    const Word w = swar::LoadInOrder(pRead + k);
    if (wFlags == 0) {
      swar::StoreInOrder(pWrite, w);
      pWrite += kWordBytes;
      continue;
    }
    const unsigned uWordHits = HitBits(wFlags << 7);
    swar::StoreInOrder(pWrite, CompactWord(w, uWordHits));
    pWrite += kCompactTable.aSteps[uWordHits].uKept;
  }
  return pWrite;
}

// Nothing moves before the first hit. From there, runs of kRun bytes have their hits marked
// and counted in one pass before any of their bytes moves (byte compares, which the compiler
// vectorizes where it has a vector unit by default, or the table's look-ups): a run without
// a hit moves down in one piece together with what follows it up to the next hit; any other
// is compacted word by word (CompactRun). Elsewhere the word matchers take the range a word at
// a time, as they do the bytes that runs leave: a word without a hit moves down whole, with
// the words behind it up to the next hit when there are some; a word with hits is compacted.
// The last bytes go one by one without branches.
template <typename Match>
size_t SuppressWith(unsigned char* pStart, size_t uSize, const Match& matchFrom) {
  const Match match = matchFrom;
  const unsigned char* const pEnd = pStart + uSize;
  const unsigned char* pRead = SkipToHit(pStart, pEnd, match);
  unsigned char* pWrite = pStart + (pRead - pStart);
  if constexpr (!Match::kWords || swar::kCompilerVectors) {
    unsigned char aucHit[kRun];
    while (static_cast<size_t>(pEnd - pRead) >= kRun) {
      unsigned char ucHits = 0;
      for (size_t j = 0; j < kRun; ++j) {
        aucHit[j] = static_cast<unsigned char>(match.Has(pRead[j]));
        ucHits = static_cast<unsigned char>(ucHits + aucHit[j]);
      }
      if (ucHits == 0) {
        const unsigned char* const pStop = SkipToHit(pRead + kRun, pEnd, match);
        const size_t uKept = static_cast<size_t>(pStop - pRead);
        memmove(pWrite, pRead, uKept);
        pWrite += uKept;
        pRead = pStop;
        continue;
      }
      pWrite = CompactRun(pWrite, pRead, aucHit, ucHits);
      pRead += kRun;
    }
  }
  if constexpr (Match::kWords) {
    while (static_cast<size_t>(pEnd - pRead) >= kWordBytes) {
      const Word w = swar::LoadInOrder(pRead);
      const Word wMarks = match.Marks(w);
      if (wMarks != 0) {
        const unsigned uHits = HitBits(wMarks);
        swar::StoreInOrder(pWrite, CompactWord(w, uHits));
        pWrite += kCompactTable.aSteps[uHits].uKept;
        pRead += kWordBytes;
        continue;
      }
      if (static_cast<size_t>(pEnd - pRead) < 2 * kWordBytes ||
          match.Any(swar::Load(pRead + kWordBytes)) != 0) {
        swar::StoreInOrder(pWrite, w);
        pWrite += kWordBytes;
        pRead += kWordBytes;
        continue;
      }
      const unsigned char* const pStop = SkipToHit(pRead + 2 * kWordBytes, pEnd, match);
      const size_t uKept = static_cast<size_t>(pStop - pRead);
      memmove(pWrite, pRead, uKept);
      pWrite += uKept;
      pRead = pStop;
    }
  }
  for (; pRead != pEnd; ++pRead) {
    *pWrite = *pRead;
    pWrite += 1 - match.Has(*pRead);
  }
  return static_cast<size_t>(pEnd - pWrite);
}

// Exchanges uSize bytes between two ranges that do not overlap: two words a step, then a
// word, then bytes.
inline void ExchangeBytes(unsigned char* pFirst, unsigned char* pSecond, size_t uSize) {
  size_t i = 0;
  for (; uSize - i >= 2 * kWordBytes; i += 2 * kWordBytes) {
    const Word wFirst0 = swar::Load(pFirst + i);
    const Word wFirst1 = swar::Load(pFirst + i + kWordBytes);
    const Word wSecond0 = swar::Load(pSecond + i);
    const Word wSecond1 = swar::Load(pSecond + i + kWordBytes);
    swar::Store(pFirst + i, wSecond0);
    swar::Store(pFirst + i + kWordBytes, wSecond1);
    swar::Store(pSecond + i, wFirst0);
    swar::Store(pSecond + i + kWordBytes, wFirst1);
  }
  for (; uSize - i >= kWordBytes; i += kWordBytes) {
    const Word wFirst = swar::Load(pFirst + i);
    swar::Store(pFirst + i, swar::Load(pSecond + i));
    swar::Store(pSecond + i, wFirst);
  }
  for (; i < uSize; ++i) std::swap(pFirst[i], pSecond[i]);
}

// Copies uSize bytes forward where the destination lies at or below the source (the two may
// overlap): up to 16 bytes by loads of the whole piece before any store, up to 64 by words
// forward (each store reaches only bytes already loaded) and a last word loaded first, without
// a call.
inline void MoveDown(unsigned char* pDestination, const unsigned char* pSource, size_t uSize) {
  if (uSize > 64) {
    memmove(pDestination, pSource, uSize);
  } else if (uSize > 16) {
    const Word wTail = swar::Load(pSource + uSize - kWordBytes);
    for (size_t i = 0; i + kWordBytes < uSize; i += kWordBytes) {
      swar::Store(pDestination + i, swar::Load(pSource + i));
    }
    swar::Store(pDestination + uSize - kWordBytes, wTail);
  } else if (uSize >= 8) {
    const Word wHead = swar::Load(pSource);
    const Word wTail = swar::Load(pSource + uSize - 8);
    swar::Store(pDestination, wHead);
    swar::Store(pDestination + uSize - 8, wTail);
  } else if (uSize >= 4) {
    uint32_t uHead, uTail;
    memcpy(&uHead, pSource, 4);
    memcpy(&uTail, pSource + uSize - 4, 4);
    memcpy(pDestination, &uHead, 4);
    memcpy(pDestination + uSize - 4, &uTail, 4);
  } else if (uSize != 0) {
    const unsigned char ucFirst = pSource[0];
    const unsigned char ucMiddle = pSource[uSize / 2];
    const unsigned char ucLast = pSource[uSize - 1];
    pDestination[0] = ucFirst;
    pDestination[uSize / 2] = ucMiddle;
    pDestination[uSize - 1] = ucLast;
  }
}

// A word's units of uUnit bytes (1, 2, 4 or 8) in the reverse order: the bytes reversed, the
// two halves swapped, and for units of 2 the 2-byte lanes of each half swapped too. The same in
// either byte order, as these swaps pair bytes the same way in memory and in the register.
inline Word ReverseUnits(Word w, size_t uUnit) {
  if (uUnit == 1) return swar::ByteSwap(w);
  if (uUnit == 8) return w;
  w = (w >> 32) | (w << 32);
  if (uUnit == 2) w = ((w >> 16) & 0x0000FFFF0000FFFFull) | ((w & 0x0000FFFF0000FFFFull) << 16);
  return w;
}

// Units of uUnit bytes (1, 2 or 4) of a word, traded in pairs: units 2k and 2k + 1 swap.
inline Word SwapUnitPairs(Word w, size_t uUnit) {
  if (uUnit == 1) return ((w >> 8) & 0x00FF00FF00FF00FFull) | ((w & 0x00FF00FF00FF00FFull) << 8);
  if (uUnit == 2) return ((w >> 16) & 0x0000FFFF0000FFFFull) | ((w & 0x0000FFFF0000FFFFull) << 16);
  return (w >> 32) | (w << 32);
}

// The mirror of units of 1, 2, 4 or 8 bytes: uPairs units from pStart and the uPairs units that
// end at pEnd. Whole words trade places from both ends, their units reversed; the fewer than
// eight bytes left on each side in the middle go unit by unit.
template <size_t kUnit>
void MirrorSmallUnits(unsigned char* pStart, unsigned char* pEnd, size_t uPairs) {
  size_t uLeft = uPairs * kUnit;  // bytes of each side still to trade
  while (uLeft >= 2 * kWordBytes) {
    const Word wFront0 = swar::Load(pStart);
    const Word wFront1 = swar::Load(pStart + kWordBytes);
    const Word wBack0 = swar::Load(pEnd - kWordBytes);
    const Word wBack1 = swar::Load(pEnd - 2 * kWordBytes);
    swar::Store(pStart, ReverseUnits(wBack0, kUnit));
    swar::Store(pStart + kWordBytes, ReverseUnits(wBack1, kUnit));
    swar::Store(pEnd - kWordBytes, ReverseUnits(wFront0, kUnit));
    swar::Store(pEnd - 2 * kWordBytes, ReverseUnits(wFront1, kUnit));
    pStart += 2 * kWordBytes;
    pEnd -= 2 * kWordBytes;
    uLeft -= 2 * kWordBytes;
  }
  if (uLeft >= kWordBytes) {
    const Word wFront = swar::Load(pStart);
    swar::Store(pStart, ReverseUnits(swar::Load(pEnd - kWordBytes), kUnit));
    swar::Store(pEnd - kWordBytes, ReverseUnits(wFront, kUnit));
    pStart += kWordBytes;
    pEnd -= kWordBytes;
    uLeft -= kWordBytes;
  }
  for (; uLeft != 0; uLeft -= kUnit) {
    pEnd -= kUnit;
    for (size_t j = 0; j < kUnit; ++j) std::swap(pStart[j], pEnd[j]);
    pStart += kUnit;
  }
}

// Units of 3 bytes go by groups of 24 bytes (8 units), three words read in memory order
// (LoadInOrder), so that a shift moves bytes the same way in memory on either byte order.
constexpr size_t kTripleGroup = 3 * kWordBytes;

// The masks of a 24-byte group's three words (memory order): 0xFF in the bytes j of the group
// for which f(j) holds.
struct GroupMasks {
  Word a[3];
};
template <typename F>
constexpr GroupMasks GroupMasksOf(F f) {
  GroupMasks masks{};
  for (size_t j = 0; j < kTripleGroup; ++j) {
    if (f(j)) masks.a[j / kWordBytes] |= Word{0xFF} << (8 * (j % kWordBytes));
  }
  return masks;
}
constexpr GroupMasks kUnitFirst = GroupMasksOf([](size_t j) { return j % 3 == 0; });
constexpr GroupMasks kUnitMiddle = GroupMasksOf([](size_t j) { return j % 3 == 1; });
constexpr GroupMasks kUnitLast = GroupMasksOf([](size_t j) { return j % 3 == 2; });
constexpr GroupMasks kPairFirst = GroupMasksOf([](size_t j) { return j % 6 < 3; });

// The 24 bytes of a group (words a[0..2] in memory order) moved toward the start by kBytes
// (byte j takes byte j + kBytes, zeros behind) or toward the end (byte j takes j - kBytes).
template <unsigned kBytes>
inline void GroupTowardStart(const Word* a, Word* aOut) {
  aOut[0] = (a[0] >> (8 * kBytes)) | (a[1] << (64 - 8 * kBytes));
  aOut[1] = (a[1] >> (8 * kBytes)) | (a[2] << (64 - 8 * kBytes));
  aOut[2] = a[2] >> (8 * kBytes);
}
template <unsigned kBytes>
inline void GroupTowardEnd(const Word* a, Word* aOut) {
  aOut[0] = a[0] << (8 * kBytes);
  aOut[1] = (a[1] << (8 * kBytes)) | (a[0] >> (64 - 8 * kBytes));
  aOut[2] = (a[2] << (8 * kBytes)) | (a[1] >> (64 - 8 * kBytes));
}

// The 8 units of 3 bytes of the group at p in reverse order, in aOut (memory order): the 24
// bytes reversed (each word's bytes, and the words' order), which leaves each unit's bytes
// reversed too, then the first and last byte of every unit traded.
inline void TriplesReversed(const unsigned char* p, Word* aOut) {
  const Word aReversed[3] = {swar::ByteSwap(swar::LoadInOrder(p + 2 * kWordBytes)),
                             swar::ByteSwap(swar::LoadInOrder(p + kWordBytes)),
                             swar::ByteSwap(swar::LoadInOrder(p))};
  Word aFromBehind[3], aFromBefore[3];
  GroupTowardStart<2>(aReversed, aFromBehind);
  GroupTowardEnd<2>(aReversed, aFromBefore);
  for (size_t k = 0; k < 3; ++k) {
    aOut[k] = (aFromBehind[k] & kUnitFirst.a[k]) | (aReversed[k] & kUnitMiddle.a[k]) |
              (aFromBefore[k] & kUnitLast.a[k]);
  }
}

inline void GroupStore(unsigned char* p, const Word* a) {
  for (size_t k = 0; k < 3; ++k) swar::StoreInOrder(p + k * kWordBytes, a[k]);
}

// The mirror of units of 3 bytes: a group of 8 units from each end a step, each reversed into
// the other's place; the fewer than 8 pairs in the middle unit by unit.
void MirrorTriples(unsigned char* pStart, unsigned char* pEnd, size_t uPairs) {
  for (; uPairs >= 8; uPairs -= 8) {
    Word aFront[3], aBack[3];
    TriplesReversed(pStart, aFront);
    TriplesReversed(pEnd - kTripleGroup, aBack);
    GroupStore(pStart, aBack);
    GroupStore(pEnd - kTripleGroup, aFront);
    pStart += kTripleGroup;
    pEnd -= kTripleGroup;
  }
  for (; uPairs != 0; --uPairs) {
    pEnd -= 3;
    for (size_t j = 0; j < 3; ++j) std::swap(pStart[j], pEnd[j]);
    pStart += 3;
  }
}

// Adjacent units of 3 bytes: 4 pairs a group, whose first units take the bytes 3 further on
// and whose second units those 3 before.
void SwapTriplePairs(unsigned char* pStart, size_t uPairs) {
  for (; uPairs >= 4; uPairs -= 4) {
    const Word a[3] = {swar::LoadInOrder(pStart), swar::LoadInOrder(pStart + kWordBytes),
                       swar::LoadInOrder(pStart + 2 * kWordBytes)};
    Word aFromBehind[3], aFromBefore[3], aOut[3];
    GroupTowardStart<3>(a, aFromBehind);
    GroupTowardEnd<3>(a, aFromBefore);
    for (size_t k = 0; k < 3; ++k) {
      aOut[k] = (aFromBehind[k] & kPairFirst.a[k]) | (aFromBefore[k] & ~kPairFirst.a[k]);
    }
    GroupStore(pStart, aOut);
    pStart += kTripleGroup;
  }
  for (; uPairs != 0; --uPairs) {
    for (size_t j = 0; j < 3; ++j) std::swap(pStart[j], pStart[3 + j]);
    pStart += 6;
  }
}

// Units of kWords words, for units of 8 and 16 bytes: the words of a pair, or of the two units
// that trade places, loaded before either is stored.
template <size_t kWords>
inline void ExchangeWords(unsigned char* pFirst, unsigned char* pSecond) {
  Word aFirst[kWords], aSecond[kWords];
  for (size_t k = 0; k < kWords; ++k) {
    aFirst[k] = swar::Load(pFirst + k * kWordBytes);
    aSecond[k] = swar::Load(pSecond + k * kWordBytes);
  }
  for (size_t k = 0; k < kWords; ++k) {
    swar::Store(pFirst + k * kWordBytes, aSecond[k]);
    swar::Store(pSecond + k * kWordBytes, aFirst[k]);
  }
}

template <size_t kWords>
void SwapWordPairs(unsigned char* pStart, size_t uPairs) {
  constexpr size_t kUnit = kWords * kWordBytes;
  for (; uPairs != 0; --uPairs) {
    ExchangeWords<kWords>(pStart, pStart + kUnit);
    pStart += 2 * kUnit;
  }
}

}  // namespace

size_t SubstituteByteGeneric(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                             unsigned char ucByte) {
  return SubstituteWith(pStart, uSize, ucByteNew, MatchOne{ucByte});
}

size_t SubstituteInSetGeneric(unsigned char* pStart, size_t uSize, unsigned char ucByteNew,
                              const ByteSet& set) {
  assert(set.bMemberTable);
  if (set.lMembers == 0) return 0;
  switch (ByteSetShapeOf(set)) {
    case ByteSetShape_One:
      return SubstituteWith(pStart, uSize, ucByteNew, MatchOne{set.aucFew[0]});
    case ByteSetShape_Four:
    case ByteSetShape_Few:
      return WithFewMatch(set, [&](const auto& match) {
        return SubstituteWith(pStart, uSize, ucByteNew, match);
      });
    case ByteSetShape_Table:
      break;
  }
  return SubstituteWith(pStart, uSize, ucByteNew, MatchTable{set.aucMember});
}

size_t SuppressByteGeneric(unsigned char* pStart, size_t uSize, unsigned char ucByte) {
  return SuppressWith(pStart, uSize, MatchOne{ucByte});
}

size_t SuppressInSetGeneric(unsigned char* pStart, size_t uSize, const ByteSet& set) {
  assert(set.bMemberTable);
  if (set.lMembers == 0) return 0;
  switch (ByteSetShapeOf(set)) {
    case ByteSetShape_One:
      return SuppressWith(pStart, uSize, MatchOne{set.aucFew[0]});
    case ByteSetShape_Four:
    case ByteSetShape_Few:
      return WithFewMatch(set, [&](const auto& match) { return SuppressWith(pStart, uSize, match); });
    case ByteSetShape_Table:
      break;
  }
  return SuppressWith(pStart, uSize, MatchTable{set.aucMember});
}

size_t ExpandByteGeneric(unsigned char* pWrite, size_t uRoom, const unsigned char* pRead,
                         size_t uSize, unsigned char ucByte, const unsigned char* pNew,
                         size_t uNewSize) {
  unsigned char* const pWriteStart = pWrite;
  unsigned char* const pWriteEnd = pWrite + uRoom;
  const unsigned char* const pReadEnd = pRead + uSize;
  while (pRead != pReadEnd) {
    const void* pHit = memchr(pRead, ucByte, static_cast<size_t>(pReadEnd - pRead));
    const unsigned char* pStop =
        pHit != nullptr ? static_cast<const unsigned char*>(pHit) : pReadEnd;
    size_t uGap = static_cast<size_t>(pStop - pRead);
    const size_t uFree = static_cast<size_t>(pWriteEnd - pWrite);
    if (uGap > uFree) uGap = uFree;
    MoveDown(pWrite, pRead, uGap);
    pWrite += uGap;
    pRead += uGap;
    if (pRead != pStop || pStop == pReadEnd) break;
    if (uNewSize > static_cast<size_t>(pWriteEnd - pWrite)) break;
    MoveDown(pWrite, pNew, uNewSize);
    pWrite += uNewSize;
    ++pRead;
  }
  return static_cast<size_t>(pWrite - pWriteStart);
}

void NibbleTablesBuild(const ByteSet& set, NibbleTables* pTables) {
  memset(pTables, 0, sizeof *pTables);
  for (unsigned v = 0; v < 256; ++v) {
    if (!set.aucMember[v]) continue;
    unsigned char* aucRow = v < 128 ? pTables->aucLow : pTables->aucHigh;
    aucRow[v & 15] = static_cast<unsigned char>(aucRow[v & 15] | (1u << ((v >> 4) & 7)));
  }
}

void PatternRunBuild(const unsigned char* pBlock, size_t uBlockSize, size_t uWidth,
                     PatternRun* pRun) {
  // The period of the aligned stores: the least common multiple of the two lengths.
  size_t a = uBlockSize, b = uWidth;
  while (b != 0) {
    const size_t t = a % b;
    a = b;
    b = t;
  }
  pRun->uPeriod = uBlockSize / a * uWidth;
  // The pattern once, then the written part doubled, up to the period and one width more.
  const size_t uFill = pRun->uPeriod + uWidth;
  memcpy(pRun->aucBytes, pBlock, uBlockSize);
  size_t uDone = uBlockSize;
  while (uDone < uFill) {
    const size_t uStep = uDone < uFill - uDone ? uDone : uFill - uDone;
    memcpy(pRun->aucBytes + uDone, pRun->aucBytes, uStep);
    uDone += uStep;
  }
}

namespace {

// A pattern of 2 to kPatternRunWidth bytes as a window: copies of it, one after the other,
// over at least its length and 15 bytes more, so that the 16 bytes from any place in the
// pattern lie in the window, at that place. Each copy by copies of kPart bytes, the last one
// ending with the pattern (kPart at most the length, and at least half of it below 16 bytes),
// not a call.
struct PatternWindow {
  unsigned char auc[2 * kPatternRunWidth + 16];
};
template <size_t kPart>
void PatternWindowLay(PatternWindow* pWindow, const unsigned char* pBlock, size_t uBlockSize) {
  for (size_t uAt = 0; uAt < uBlockSize + 15; uAt += uBlockSize) {
    for (size_t i = 0; i + kPart < uBlockSize; i += kPart) {
      memcpy(pWindow->auc + uAt + i, pBlock + i, kPart);
    }
    memcpy(pWindow->auc + uAt + uBlockSize - kPart, pBlock + uBlockSize - kPart, kPart);
  }
}

// The uSize bytes (16 or more) at pDestination, 16-byte aligned, whose first byte takes the
// pattern's byte uAt: the pattern's period of kPeriod 16-byte blocks (the least common
// multiple of the two lengths) read from the window once into variables, which the compiler
// keeps in registers (vector registers where it targets a vector unit), and stored in turn,
// at least 64 bytes a step; then whole blocks from the window, and the last 16 bytes, which
// end at the range's end. uAdvance is 16 mod the pattern's length.
template <size_t kPeriod>
void FillBlocks(unsigned char* pDestination, size_t uSize, const PatternWindow& window, size_t uAt,
                size_t uAdvance, size_t uBlockSize) {
  struct Block {
    unsigned char auc[16];
  };
  constexpr size_t kRepeat = kPeriod >= 4 ? 1 : (4 + kPeriod - 1) / kPeriod;
  constexpr size_t kStep = 16 * kPeriod * kRepeat;
  const auto fAdvance = [&](size_t u) {
    return u + uAdvance >= uBlockSize ? u + uAdvance - uBlockSize : u + uAdvance;
  };
  Block ablock[kPeriod];
  size_t uBlockAt = uAt;
  for (size_t k = 0; k < kPeriod; ++k) {
    memcpy(&ablock[k], window.auc + uBlockAt, 16);
    uBlockAt = fAdvance(uBlockAt);
  }
  size_t o = 0;
  for (; uSize - o >= kStep; o += kStep) {
    for (size_t r = 0; r < kRepeat; ++r) {
      for (size_t k = 0; k < kPeriod; ++k) {
        memcpy(pDestination + o + 16 * (r * kPeriod + k), &ablock[k], 16);
      }
    }
  }
  // Whole steps end at a place of uAt again.
  for (; uSize - o >= 16; o += 16) {
    memcpy(pDestination + o, window.auc + uAt, 16);
    uAt = fAdvance(uAt);
  }
  if (o < uSize) {
    // The last 16 bytes begin 16 - (uSize - o) before offset o, whose place is uAt.
    const size_t uLastAt = (uAt + 16 * uBlockSize - (16 - (uSize - o))) % uBlockSize;
    memcpy(pDestination + uSize - 16, window.auc + uLastAt, 16);
  }
}

// The least common multiple of a pattern's length and 16, in blocks of 16 bytes.
size_t PatternBlocks(size_t uBlockSize) {
  const size_t uLowBit = uBlockSize & (0 - uBlockSize);
  return uBlockSize / (uLowBit < 16 ? uLowBit : 16);
}

// A pattern of 2 to kPatternRunWidth bytes whose period is at most 15 blocks, over 32 bytes or
// more: the first 16 bytes from the window, then from the first 16-byte boundary FillBlocks.
void FillBlocksPattern(unsigned char* pDestination, size_t uSize, const unsigned char* pBlock,
                       size_t uBlockSize) {
  PatternWindow window = {};
  if (uBlockSize >= 16) {
    PatternWindowLay<16>(&window, pBlock, uBlockSize);
  } else if (uBlockSize >= 8) {
    PatternWindowLay<8>(&window, pBlock, uBlockSize);
  } else if (uBlockSize >= 4) {
    PatternWindowLay<4>(&window, pBlock, uBlockSize);
  } else {
    PatternWindowLay<2>(&window, pBlock, uBlockSize);
  }
  memcpy(pDestination, window.auc, 16);
  const size_t uHead = (0 - reinterpret_cast<uintptr_t>(pDestination)) & 15;
  size_t uAt = uHead;  // the pattern's place at the boundary
  while (uAt >= uBlockSize) uAt -= uBlockSize;
  size_t uAdvance = 16;
  while (uAdvance >= uBlockSize) uAdvance -= uBlockSize;
  unsigned char* const pAligned = pDestination + uHead;
  const size_t uAligned = uSize - uHead;
  switch (PatternBlocks(uBlockSize)) {
    case 1:
      return FillBlocks<1>(pAligned, uAligned, window, uAt, uAdvance, uBlockSize);
    case 2:
      return FillBlocks<2>(pAligned, uAligned, window, uAt, uAdvance, uBlockSize);
    case 3:
      return FillBlocks<3>(pAligned, uAligned, window, uAt, uAdvance, uBlockSize);
    case 4:
      return FillBlocks<4>(pAligned, uAligned, window, uAt, uAdvance, uBlockSize);
    case 5:
      return FillBlocks<5>(pAligned, uAligned, window, uAt, uAdvance, uBlockSize);
    case 7:
      return FillBlocks<7>(pAligned, uAligned, window, uAt, uAdvance, uBlockSize);
    case 9:
      return FillBlocks<9>(pAligned, uAligned, window, uAt, uAdvance, uBlockSize);
    case 11:
      return FillBlocks<11>(pAligned, uAligned, window, uAt, uAdvance, uBlockSize);
    case 13:
      return FillBlocks<13>(pAligned, uAligned, window, uAt, uAdvance, uBlockSize);
    default:
      return FillBlocks<15>(pAligned, uAligned, window, uAt, uAdvance, uBlockSize);
  }
}

}  // namespace

void FillPatternGeneric(unsigned char* pDestination, size_t uSize, const unsigned char* pBlock,
                        size_t uBlockSize) {
  if (uSize == 0) return;
  if (uBlockSize == 1) {
    memset(pDestination, pBlock[0], uSize);
    return;
  }
  if (uBlockSize <= kPatternRunWidth && uSize >= 32 && PatternBlocks(uBlockSize) <= 15) {
    FillBlocksPattern(pDestination, uSize, pBlock, uBlockSize);
    return;
  }
  // A short pattern is repeated into a stack buffer of whole copies, as many as the range
  // needs up to the buffer's size (the copies doubled in the buffer), which is then copied out
  // as often as needed; a long one is copied out directly.
  unsigned char aucRun[4096];
  const unsigned char* pRun = pBlock;
  size_t uRun = uBlockSize;
  if (uBlockSize <= sizeof aucRun / 2 && uSize > uBlockSize) {
    const size_t uWanted = uSize < sizeof aucRun ? uSize : sizeof aucRun;
    uRun = uWanted / uBlockSize * uBlockSize;
    memcpy(aucRun, pBlock, uBlockSize);
    for (size_t uDone = uBlockSize; uDone < uRun;) {
      const size_t uStep = uDone < uRun - uDone ? uDone : uRun - uDone;
      memcpy(aucRun + uDone, aucRun, uStep);
      uDone += uStep;
    }
    pRun = aucRun;
  }
  while (uSize != 0) {
    const size_t uStep = uRun < uSize ? uRun : uSize;
    memcpy(pDestination, pRun, uStep);
    pDestination += uStep;
    uSize -= uStep;
  }
}

void ExchangeGeneric(unsigned char* pFirst, unsigned char* pSecond, size_t uSize) {
  ExchangeBytes(pFirst, pSecond, uSize);
}

void SwapMirrorGeneric(unsigned char* pStart, size_t uSize, size_t uUnit) {
  size_t uPairs = uSize / uUnit / 2;
  if (uPairs == 0) return;
  unsigned char* const pEnd = pStart + uSize;
  switch (uUnit) {
    case 1:
      return MirrorSmallUnits<1>(pStart, pEnd, uPairs);
    case 2:
      return MirrorSmallUnits<2>(pStart, pEnd, uPairs);
    case 4:
      return MirrorSmallUnits<4>(pStart, pEnd, uPairs);
    case 8:
      return MirrorSmallUnits<8>(pStart, pEnd, uPairs);
    case 3:
      return MirrorTriples(pStart, pEnd, uPairs);
    default:
      break;
  }
  // Other units trade places whole, word by word.
  unsigned char* pBack = pEnd - uUnit;
  if (uUnit == 16) {
    for (; uPairs != 0; --uPairs) {
      ExchangeWords<2>(pStart, pBack);
      pStart += uUnit;
      pBack -= uUnit;
    }
    return;
  }
  for (; uPairs != 0; --uPairs) {
    ExchangeBytes(pStart, pBack, uUnit);
    pStart += uUnit;
    pBack -= uUnit;
  }
}

void SwapAdjacentGeneric(unsigned char* pStart, size_t uPairs, size_t uUnit) {
  if (uUnit == 3) return SwapTriplePairs(pStart, uPairs);
  if (uUnit == 8) return SwapWordPairs<1>(pStart, uPairs);
  if (uUnit == 16) return SwapWordPairs<2>(pStart, uPairs);
  if (uUnit <= 4 && (uUnit & (uUnit - 1)) == 0) {
    // Units of 1, 2 and 4 bytes: a word holds whole pairs, which trade places by a rotation
    // of each pair's lane; the pairs of the last, partial word go unit by unit.
    const size_t uBytes = 2 * uPairs * uUnit;
    size_t i = 0;
    for (; uBytes - i >= kWordBytes; i += kWordBytes) {
      swar::Store(pStart + i, SwapUnitPairs(swar::Load(pStart + i), uUnit));
    }
    for (; i < uBytes; i += 2 * uUnit) {
      for (size_t j = 0; j < uUnit; ++j) std::swap(pStart[i + j], pStart[i + uUnit + j]);
    }
    return;
  }
  for (; uPairs != 0; --uPairs) {
    ExchangeBytes(pStart, pStart + uUnit, uUnit);
    pStart += 2 * uUnit;
  }
}

void InsertSpacedGeneric(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                         size_t uInterval, const unsigned char* pSpace, size_t uSpace) {
  if (uInterval < kWordBytes && uSpace <= kWordBytes && uIntervals != 0) {
    // Short intervals and spaces: one word store each, from the source and from a word of the
    // space's bytes, the bytes past them written over by the next ones; while the loads stay
    // in the source and the stores in the destination.
    unsigned char aucSpace[kWordBytes] = {};
    if (pSpace != nullptr) memcpy(aucSpace, pSpace, uSpace);
    const Word wSpace = swar::Load(aucSpace);
    const unsigned char* const pReadEnd = pRead + uIntervals * uInterval;
    const unsigned char* const pWriteEnd = pWrite + uIntervals * (uInterval + uSpace);
    while (uIntervals != 0 && static_cast<size_t>(pReadEnd - pRead) >= kWordBytes &&
           static_cast<size_t>(pWriteEnd - pWrite) >= uInterval + kWordBytes) {
      swar::Store(pWrite, swar::Load(pRead));
      if (pSpace != nullptr) swar::Store(pWrite + uInterval, wSpace);
      pWrite += uInterval + uSpace;
      pRead += uInterval;
      --uIntervals;
    }
  }
  for (; uIntervals != 0; --uIntervals) {
    MoveDown(pWrite, pRead, uInterval);
    pWrite += uInterval;
    pRead += uInterval;
    if (pSpace != nullptr) MoveDown(pWrite, pSpace, uSpace);
    pWrite += uSpace;
  }
}

void SuppressSpacedGeneric(unsigned char* pWrite, const unsigned char* pRead, size_t uIntervals,
                           size_t uInterval, size_t uSpace) {
  if (uInterval < kWordBytes && uIntervals != 0) {
    // Short intervals: once the write cursor has fallen far enough behind the read one (a
    // space each interval), each interval is copied by one word load and store, the bytes
    // past it written over by the next ones: the store ends before the next interval's bytes,
    // while the load stays in the range.
    const unsigned char* const pReadEnd =
        pRead + (uIntervals - 1) * (uInterval + uSpace) + uInterval;
    for (; uIntervals != 0 && static_cast<size_t>(pRead - pWrite) + uInterval + uSpace <
                                  kWordBytes;
         --uIntervals) {
      MoveDown(pWrite, pRead, uInterval);
      pWrite += uInterval;
      pRead += uInterval + uSpace;
    }
    for (; uIntervals != 0 && static_cast<size_t>(pReadEnd - pRead) >= kWordBytes; --uIntervals) {
      swar::Store(pWrite, swar::Load(pRead));
      pWrite += uInterval;
      pRead += uInterval + uSpace;
    }
  }
  for (; uIntervals != 0; --uIntervals) {
    MoveDown(pWrite, pRead, uInterval);
    pWrite += uInterval;
    pRead += uInterval + uSpace;
  }
}

void EditKernelsGenericFill(EditKernels* pEdit) {
  pEdit->pSubstituteByte = SubstituteByteGeneric;
  pEdit->pSubstituteInSet = SubstituteInSetGeneric;
  pEdit->pSuppressByte = SuppressByteGeneric;
  pEdit->pSuppressInSet = SuppressInSetGeneric;
  pEdit->pExpandByte = ExpandByteGeneric;
  pEdit->pFillPattern = FillPatternGeneric;
  pEdit->pSwapMirror = SwapMirrorGeneric;
  pEdit->pExchange = ExchangeGeneric;
  pEdit->pSwapAdjacent = SwapAdjacentGeneric;
  pEdit->pInsertSpaced = InsertSpacedGeneric;
  pEdit->pSuppressSpaced = SuppressSpacedGeneric;
}

}  // namespace kmemory_internal
