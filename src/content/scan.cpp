// The shared scans. Each gives the result of the plain forward scan, one byte at a time, that
// its header describes; memchr, memcmp, vector-friendly runs of compares and small tables on the
// stack do the work wherever they give the same answer.

#include "content/scan.h"

#include <assert.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <utility>

#include "content/scan_blocks_short.h"
#include "content/zero_bytes.h"
#include "core/size_limits.h"
#include "kernels/cpu_level.h"
#include "kernels/kernels.h"

namespace kmemory_internal {

namespace {

// List searches of ranges shorter than this go without the prefix filters (the first bytes'
// set and pairs alone).
constexpr unsigned long long kBlocksFiltersFrom = 64;
// Below this, with a small table of the prefix hash, and without the split hash: their 8 KiB
// tables cost more to clear than they save over a short range.
constexpr unsigned long long kBlocksFullHashFrom = 512;
// Without the sampled hash below this.
constexpr unsigned long long kBlocksSampledFrom = 4096;
// And without the wide nibble masks below this.
constexpr unsigned long long kBlocksWideFrom = 2048;

inline const unsigned char* PatternOf(const KMemory::SC_BLOCK& block) {
  return static_cast<const unsigned char*>(block.pBlock);
}

inline void BlockReset(KMemory::SC_BLOCK& block) {
  block.ullBlockMatched = 0;
  block.pucBlockStart = nullptr;
  block.lBlockStatus = KMemory::BlockStatus_None;
}

// ---------------------------------------------------------------------------------------------
// Byte sets
// ---------------------------------------------------------------------------------------------

void ByteSetClear(ByteSet* pSet) {
  ZeroBytes<sizeof pSet->aucMember>(pSet->aucMember);
  memset(pSet->aucFew, 0, sizeof pSet->aucFew);
  pSet->lMembers = 0;
  pSet->bHighMembers = false;
  pSet->bVectorTables = false;
  pSet->bMemberTable = true;
}

// The 1s of aucMember, eight entries a word: the words of each half of the table are added
// lane by lane (no lane passes 16), then each sum's eight lanes are added by a multiply (no
// partial sum passes 128). The same on either byte order.
int MembersCount(const ByteSet& set) {
  int lMembers = 0;
  for (int lHalf = 0; lHalf < 2; ++lHalf) {
    uint64_t ullLanes = 0;
    for (int w = 0; w < 16; ++w) {
      uint64_t ullWord;
      memcpy(&ullWord, set.aucMember + 128 * lHalf + 8 * w, sizeof ullWord);
      ullLanes += ullWord;
    }
    lMembers += static_cast<int>((ullLanes * 0x0101010101010101ull) >> 56);
  }
  return lMembers;
}

// lMembers and aucFew of a set whose aucMember alone has been filled.
void ByteSetMembersDerive(ByteSet* pSet) {
  pSet->lMembers = MembersCount(*pSet);
  if (pSet->lMembers > kByteSetFew) return;
  int k = 0;
  for (int w = 0; w < 32; ++w) {
    uint64_t ullWord;
    memcpy(&ullWord, pSet->aucMember + 8 * w, sizeof ullWord);
    if (ullWord == 0) continue;
    for (int v = 8 * w; v < 8 * w + 8; ++v) {
      if (pSet->aucMember[v]) pSet->aucFew[k++] = static_cast<unsigned char>(v);
    }
  }
  for (; k < kByteSetFew; ++k) pSet->aucFew[k] = pSet->aucFew[0];
}

// The vector kernels' forms of the set, from aucMember. The bits of each table byte are
// gathered by doubling and adding (Horner's rule on 0/1 bytes), in fixed loops over local
// arrays of 16 and 32 bytes that the compiler turns into a few vector additions.
void ByteSetVectorTablesBuild(ByteSet* pSet) {
  const unsigned char* const aucMember = pSet->aucMember;
  unsigned char aucRow0[16] = {}, aucRow1[16] = {}, aucBits[32] = {};
  for (int h = 7; h >= 0; --h) {
    for (int lo = 0; lo < 16; ++lo) {
      aucRow0[lo] = static_cast<unsigned char>(aucRow0[lo] + aucRow0[lo] + aucMember[h * 16 + lo]);
      aucRow1[lo] =
          static_cast<unsigned char>(aucRow1[lo] + aucRow1[lo] + aucMember[128 + h * 16 + lo]);
    }
    for (int lo = 0; lo < 32; ++lo) {
      aucBits[lo] = static_cast<unsigned char>(aucBits[lo] + aucBits[lo] + aucMember[32 * h + lo]);
    }
  }
  unsigned char ucHigh = 0;
  for (int lo = 0; lo < 16; ++lo) ucHigh |= aucRow1[lo];
  memcpy(pSet->aucNibbleRows[0], aucRow0, sizeof aucRow0);
  memcpy(pSet->aucNibbleRows[1], aucRow1, sizeof aucRow1);
  memcpy(pSet->aucBits, aucBits, sizeof aucBits);
  pSet->bHighMembers = ucHigh != 0;
}

// The set of a list of at most kByteSetFew values, its repeats told by the nibble rows, which
// every value is marked in as it comes: they are then the vector tables, without the clearing
// and the reading of the 256-byte table. aucMember and aucBits are filled only when asked for.
// (Past a few values, marking the rows byte by byte costs more than deriving them from the
// table by whole vectors.)
void ByteSetBuildShort(const unsigned char* pBytes, size_t uBytesCount, ByteSet* pSet,
                       bool bVectorTables, bool bMemberTable) {
  ZeroBytes<sizeof pSet->aucNibbleRows>(pSet->aucNibbleRows[0]);
  if (bVectorTables) ZeroBytes<sizeof pSet->aucBits>(pSet->aucBits);
  if (bMemberTable) ZeroBytes<sizeof pSet->aucMember>(pSet->aucMember);
  // The members in the order they come, each once.
  unsigned char aucSeen[kByteSetFew];
  size_t uMembers = 0;
  unsigned uAll = 0;  // the members or'ed together: bit 7 tells a high one
  for (size_t i = 0; i < uBytesCount; ++i) {
    const unsigned uValue = pBytes[i];
    unsigned char& ucRow = pSet->aucNibbleRows[uValue >> 7][uValue & 15];
    const unsigned uBit = 1u << ((uValue >> 4) & 7);
    const unsigned uRow = ucRow;
    if (uRow & uBit) continue;
    ucRow = static_cast<unsigned char>(uRow | uBit);
    aucSeen[uMembers++] = static_cast<unsigned char>(uValue);
    uAll |= uValue;
    if (bMemberTable) pSet->aucMember[uValue] = 1;
    if (bVectorTables) {
      unsigned char& ucBits = pSet->aucBits[uValue & 31];
      ucBits = static_cast<unsigned char>(ucBits | (1u << (uValue >> 5)));
    }
  }
  const int lMembers = static_cast<int>(uMembers);
  const unsigned char ucFirst = lMembers == 0 ? 0 : aucSeen[0];
  for (int k = 0; k < kByteSetFew; ++k) pSet->aucFew[k] = k < lMembers ? aucSeen[k] : ucFirst;
  pSet->lMembers = lMembers;
  pSet->bHighMembers = (uAll & 0x80) != 0;
  pSet->bVectorTables = bVectorTables;
  pSet->bMemberTable = bMemberTable;
}

// Adds a value to a set being filled from a cleared one, whose count the caller keeps in
// *plMembers (a local, which a store into the table cannot be taken to change) and stores in
// lMembers when done. The unused places of aucFew repeat the first value.
inline void ByteSetAdd(ByteSet* pSet, unsigned char ucValue, int* plMembers) {
  if (pSet->aucMember[ucValue]) return;
  pSet->aucMember[ucValue] = 1;
  const int lMembers = *plMembers;
  if (lMembers == 0) {
    memset(pSet->aucFew, ucValue, sizeof pSet->aucFew);
  } else if (lMembers < kByteSetFew) {
    pSet->aucFew[lMembers] = ucValue;
  }
  *plMembers = lMembers + 1;
}

// ---------------------------------------------------------------------------------------------
// Blocks
// ---------------------------------------------------------------------------------------------

// True when the uSize bytes at p equal those at pPattern. Most candidates of a search fail at
// once, so the first bytes are compared inline before memcmp takes the rest.
inline bool Equal(const unsigned char* p, const unsigned char* pPattern, size_t uSize) {
  const size_t uHead = uSize < 4 ? uSize : 4;
  for (size_t i = 0; i < uHead; ++i) {
    if (p[i] != pPattern[i]) return false;
  }
  return uSize == uHead || memcmp(p + uHead, pPattern + uHead, uSize - uHead) == 0;
}

// One record of BlocksMatchAt: when record i matches at p (with ullRoom bytes left), it is
// Complete there, and the winner moves to it when it is longer than *pullWinnerSize.
inline void BlockMatchTake(const unsigned char* p, unsigned long long ullRoom,
                           KMemory::SC_BLOCK* pBlocks, unsigned long long i,
                           unsigned long long* pullWinnerSize, unsigned long long* pullWinner) {
  KMemory::SC_BLOCK& block = pBlocks[i];
  const unsigned long long ullBlockSize = block.ullBlockSize;
  if (ullBlockSize == 0 || ullBlockSize > ullRoom) return;
  if (!Equal(p, PatternOf(block), Bytes(ullBlockSize))) return;
  block.ullBlockMatched = ullBlockSize;
  block.pucBlockStart = p;
  block.lBlockStatus = KMemory::BlockStatus_Complete;
  if (ullBlockSize > *pullWinnerSize) {
    *pullWinner = i;
    *pullWinnerSize = ullBlockSize;
  }
}

// Compares every record at p. Those that match wholly before pEnd
// are marked Complete there; when there are any, the longest (the lowest index among equals)
// goes to *pullWinner and the answer is true.
bool BlocksMatchAt(const unsigned char* p, const unsigned char* pEnd, KMemory::SC_BLOCK* pBlocks,
                   unsigned long long ullBlocksCount, unsigned long long* pullWinner) {
  const unsigned long long ullRoom = static_cast<unsigned long long>(pEnd - p);
  unsigned long long ullWinnerSize = 0;
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
    BlockMatchTake(p, ullRoom, pBlocks, i, &ullWinnerSize, pullWinner);
  }
  return ullWinnerSize != 0;
}

// BlocksMatchAt by the starts' first-byte index: only the records that begin with p's byte
// are compared, in increasing order (REQUIRES: starts.bFirstIndex).
bool BlocksMatchAtIndexed(const unsigned char* p, const unsigned char* pEnd,
                          KMemory::SC_BLOCK* pBlocks, const BlocksStarts& starts,
                          unsigned long long* pullWinner) {
  const unsigned long long ullRoom = static_cast<unsigned long long>(pEnd - p);
  unsigned long long ullWinnerSize = 0;
  for (unsigned k = starts.auFirstHead[p[0]]; k != 0; k = starts.auNextSame[k - 1]) {
    BlockMatchTake(p, ullRoom, pBlocks, k - 1, &ullWinnerSize, pullWinner);
  }
  return ullWinnerSize != 0;
}

// Sets bucket ucBucket's bits for the L bytes at pPrefix in the nibble masks aucLow, aucHigh.
template <int L>
inline void NibbleBucketAdd(unsigned char (*aucLow)[16], unsigned char (*aucHigh)[16],
                            const unsigned char* pPrefix, unsigned char ucBucket) {
  for (int b = 0; b < L; ++b) {
    aucLow[b][pPrefix[b] & 15] |= ucBucket;
    aucHigh[b][pPrefix[b] >> 4] |= ucBucket;
  }
}

// The nibble masks of a list whose distinct prefixes of L bytes are at most
// kNibblePrefixesMax; false, with nothing written, when they are more. A list of at most that
// many records has no more prefixes than records: each record's prefix is dealt to a bucket
// straight from its bytes, without looking for repeats (a repeat only sets bits already set in
// another bucket).
template <int L>
bool NibbleMasksBuild(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                      BlocksStarts* pStarts) {
  unsigned char aucLow[kNibbleBytesMax][16] = {}, aucHigh[kNibbleBytesMax][16] = {};
  if (ullBlocksCount <= static_cast<unsigned long long>(kNibblePrefixesMax)) {
    unsigned uRecord = 0;
    for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
      if (pBlocks[i].ullBlockSize == 0) continue;
      NibbleBucketAdd<L>(aucLow, aucHigh, PatternOf(pBlocks[i]),
                         static_cast<unsigned char>(1u << (uRecord++ % 8)));
    }
  } else {
    uint32_t auPrefixes[kNibblePrefixesMax];
    int lPrefixes = 0;
    for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
      if (pBlocks[i].ullBlockSize == 0) continue;
      const uint32_t uKey = PrefixKey(PatternOf(pBlocks[i]), L);
      int k = 0;
      while (k < lPrefixes && auPrefixes[k] != uKey) ++k;
      if (k < lPrefixes) continue;
      if (lPrefixes == kNibblePrefixesMax) return false;  // too many: the hash serves this list
      auPrefixes[lPrefixes++] = uKey;
    }
    for (int k = 0; k < lPrefixes; ++k) {
      unsigned char aucPrefix[4];
      for (int b = 0; b < L; ++b) {
        aucPrefix[b] = static_cast<unsigned char>(auPrefixes[k] >> (8 * b));
      }
      NibbleBucketAdd<L>(aucLow, aucHigh, aucPrefix, static_cast<unsigned char>(1u << (k % 8)));
    }
  }
  memcpy(pStarts->aucNibbleLow, aucLow, sizeof aucLow);
  memcpy(pStarts->aucNibbleHigh, aucHigh, sizeof aucHigh);
  pStarts->bNibbleMasks = true;
  pStarts->lNibbleBytes = L;
  return true;
}

// The prefix hash of the records' first L bytes, in a table of 2^lBits bits.
template <int L>
void PrefixHashBuild(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                     BlocksStarts* pStarts, int lBits) {
  pStarts->bPrefixHash = true;
  pStarts->lPrefixBytes = L;
  pStarts->lPrefixHashBits = lBits;
  memset(pStarts->aucPrefixHash, 0, (size_t{1} << lBits) / 8);
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
    if (pBlocks[i].ullBlockSize == 0) continue;
    const uint32_t uBit = PrefixHash(PrefixKey(PatternOf(pBlocks[i]), L), lBits);
    pStarts->aucPrefixHash[uBit >> 3] |= static_cast<unsigned char>(1u << (uBit & 7));
  }
}

// The split hash (see BlocksStarts::bSplitHash).
void SplitHashBuild(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                    BlocksStarts* pStarts) {
  pStarts->bSplitHash = true;
  memset(pStarts->aucPrefixHash, 0, sizeof pStarts->aucPrefixHash);
  memset(pStarts->aucShortPairs, 0, sizeof pStarts->aucShortPairs);
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
    const unsigned long long ullBlockSize = pBlocks[i].ullBlockSize;
    const unsigned char* pPattern = PatternOf(pBlocks[i]);
    if (ullBlockSize >= static_cast<unsigned long long>(kSplitLongBytes)) {
      const uint32_t uBit = PrefixHash(PrefixKey(pPattern, kSplitLongBytes), kPrefixHashBits);
      pStarts->aucPrefixHash[uBit >> 3] |= static_cast<unsigned char>(1u << (uBit & 7));
    } else if (ullBlockSize >= 2) {
      const uint32_t uBit = PairKey(pPattern);
      pStarts->aucShortPairs[uBit >> 3] |= static_cast<unsigned char>(1u << (uBit & 7));
    }
  }
}

// The sampled hash (see BlocksStarts::bSampledHash), for lists whose shortest record has more
// than four bytes; the step is cut so that the table stays sparse.
void SampledHashBuild(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                      BlocksStarts* pStarts) {
  unsigned long long ullStep = pStarts->ullShortest - 3;
  if (ullStep > static_cast<unsigned long long>(kSampleStepMax)) ullStep = kSampleStepMax;
  while (ullStep > 1 && ullStep * ullBlocksCount > 2048) --ullStep;
  if (ullStep < 2) return;
  pStarts->bSampledHash = true;
  pStarts->lSampleStep = static_cast<int>(ullStep);
  memset(pStarts->aucSampledHash, 0, sizeof pStarts->aucSampledHash);
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
    if (pBlocks[i].ullBlockSize == 0) continue;
    const unsigned char* pPattern = PatternOf(pBlocks[i]);
    for (unsigned long long o = 0; o < ullStep; ++o) {
      const uint32_t uBit = PrefixHash(PrefixKey(pPattern + o, 4), kPrefixHashBits);
      pStarts->aucSampledHash[uBit >> 3] |= static_cast<unsigned char>(1u << (uBit & 7));
    }
  }
}

// The wide nibble masks (see BlocksStarts::bNibbleWide), over the first kNibbleBytesMax bytes.
void NibbleWideBuild(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                     BlocksStarts* pStarts) {
  unsigned char aucLow[kNibbleBytesMax][16] = {}, aucHigh[kNibbleBytesMax][16] = {};
  bool bLonger = false;
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
    const unsigned long long ullBlockSize = pBlocks[i].ullBlockSize;
    if (ullBlockSize == 0) continue;
    bLonger = bLonger || ullBlockSize > static_cast<unsigned long long>(kNibbleBytesMax);
    const unsigned char* pPattern = PatternOf(pBlocks[i]);
    const unsigned char ucBucket = static_cast<unsigned char>(1u << (i % 8));
    for (int b = 0; b < kNibbleBytesMax; ++b) {
      if (static_cast<unsigned long long>(b) < ullBlockSize) {
        aucLow[b][pPattern[b] & 15] |= ucBucket;
        aucHigh[b][pPattern[b] >> 4] |= ucBucket;
      } else {
        for (int v = 0; v < 16; ++v) {
          aucLow[b][v] |= ucBucket;
          aucHigh[b][v] |= ucBucket;
        }
      }
    }
  }
  if (!bLonger) return;
  memcpy(pStarts->aucNibbleWideLow, aucLow, sizeof aucLow);
  memcpy(pStarts->aucNibbleWideHigh, aucHigh, sizeof aucHigh);
  pStarts->bNibbleWide = true;
  pStarts->lNibbleWideBytes = kNibbleBytesMax;
}

// The non-inert records by first byte (see BlocksStarts::bFirstIndex), chained from the last
// record back so that each chain runs in increasing order.
void FirstIndexBuild(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                     BlocksStarts* pStarts) {
  if (ullBlocksCount > kFirstIndexMax) return;
  ZeroBytes<sizeof pStarts->auFirstHead>(reinterpret_cast<unsigned char*>(pStarts->auFirstHead));
  for (unsigned long long i = ullBlocksCount; i-- > 0;) {
    if (pBlocks[i].ullBlockSize == 0) continue;
    uint16_t& uHead = pStarts->auFirstHead[PatternOf(pBlocks[i])[0]];
    pStarts->auNextSame[i] = uHead;
    uHead = static_cast<uint16_t>(i + 1);
  }
  pStarts->bFirstIndex = true;
}

// The shortest record, and every filter off.
void BlocksFiltersReset(BlocksStarts* pStarts, unsigned long long ullShortest) {
  pStarts->ullShortest = ullShortest;
  pStarts->bNibbleMasks = false;
  pStarts->bPrefixHash = false;
  pStarts->bSplitHash = false;
  pStarts->bSampledHash = false;
  pStarts->lSampleStep = 0;
  pStarts->bNibbleWide = false;
  pStarts->lNibbleWideBytes = 0;
  pStarts->bFirstIndex = false;
  pStarts->lNibbleBytes = 0;
  pStarts->lPrefixBytes = 0;
  pStarts->lPrefixHashBits = kPrefixHashBits;
}

// The filters on the records' first bytes, once the shortest record is known: the nibble masks
// when the distinct prefixes are few enough, else the prefix hash, or the split hash when the
// shortest record is shorter than the hash's key while others are not. REQUIRES: the flags
// and lengths of the filters are cleared.
void BlocksPrefixesBuild(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                         BlocksStarts* pStarts, unsigned long long ullScanSize) {
  const unsigned long long ullShortest = pStarts->ullShortest;
  if (ullShortest == 0) return;
  bool bMasks = false;
  switch (ullShortest < kNibbleBytesMax ? ullShortest : kNibbleBytesMax) {
    case 1:
      bMasks = NibbleMasksBuild<1>(pBlocks, ullBlocksCount, pStarts);
      break;
    case 2:
      bMasks = NibbleMasksBuild<2>(pBlocks, ullBlocksCount, pStarts);
      break;
    default:
      static_assert(kNibbleBytesMax == 3, "the cases above cover the shorter lengths");
      bMasks = NibbleMasksBuild<3>(pBlocks, ullBlocksCount, pStarts);
      break;
  }
  if (bMasks) {
    if (ullScanSize >= kBlocksWideFrom &&
        ullShortest < static_cast<unsigned long long>(kNibbleBytesMax) &&
        ullBlocksCount <= static_cast<unsigned long long>(kNibblePrefixesMax)) {
      NibbleWideBuild(pBlocks, ullBlocksCount, pStarts);
    }
    return;
  }
  // The split hash is read by the start filters of the levels that share the vector
  // algorithms (sse4.2, avx2, neon); the generic and AVX-512 filters read the prefix hash, which
  // the split one replaces, so at those levels a list keeps the prefix hash. The AVX-512 filter
  // reads a table of kPrefixHashBits bits; the others read the bits that the starts give, so
  // that a short search clears a table of 512 bytes instead of 8 KiB, and goes without the
  // split hash (two tables of 8 KiB) and the sampled hash.
  const int lLevel = KernelsGet().lLevel;
  const bool bShort = ullScanSize < kBlocksFullHashFrom && lLevel != KernelLevel_Avx512;
  const int lBits = bShort ? kPrefixHashBitsShort : kPrefixHashBits;
  const bool bSplitRead = lLevel != KernelLevel_Generic && lLevel != KernelLevel_Avx512;
  if (bSplitRead && !bShort && ullShortest < static_cast<unsigned long long>(kSplitLongBytes)) {
    for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
      if (pBlocks[i].ullBlockSize >= static_cast<unsigned long long>(kSplitLongBytes)) {
        return SplitHashBuild(pBlocks, ullBlocksCount, pStarts);
      }
    }
  }
  switch (ullShortest < 4 ? ullShortest : 4) {
    case 1:
      return PrefixHashBuild<1>(pBlocks, ullBlocksCount, pStarts, lBits);
    case 2:
      return PrefixHashBuild<2>(pBlocks, ullBlocksCount, pStarts, lBits);
    case 3:
      return PrefixHashBuild<3>(pBlocks, ullBlocksCount, pStarts, lBits);
    default:
      PrefixHashBuild<4>(pBlocks, ullBlocksCount, pStarts, lBits);
      if (ullShortest > 4 && ullScanSize >= kBlocksSampledFrom) {
        SampledHashBuild(pBlocks, ullBlocksCount, pStarts);
      }
      return;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Byte sets and lists
// ---------------------------------------------------------------------------------------------

void ByteSetBuild(const unsigned char* pBytes, unsigned long long ullBytesCount, ByteSet* pSet,
                  bool bVectorTables, bool bMemberTable) {
  if (ullBytesCount <= static_cast<unsigned long long>(kByteSetFew)) {
    ByteSetBuildShort(pBytes, static_cast<size_t>(ullBytesCount), pSet, bVectorTables,
                      bMemberTable);
    return;
  }
  // A longer list is marked in the table alone (no branch on repeats), the rest derived after,
  // the vector tables from the table by whole vectors. Every 1024 values the table is counted:
  // once every value is a member, nothing further can change the set.
  ByteSetClear(pSet);
  unsigned long long i = 0;
  while (i < ullBytesCount) {
    const unsigned long long ullEnd = ullBytesCount - i > 1024 ? i + 1024 : ullBytesCount;
    for (; i < ullEnd; ++i) pSet->aucMember[pBytes[i]] = 1;
    if (i < ullBytesCount && MembersCount(*pSet) == 256) break;
  }
  ByteSetMembersDerive(pSet);
  pSet->bVectorTables = bVectorTables;
  if (bVectorTables) ByteSetVectorTablesBuild(pSet);
}

void BlocksStartsBuild(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                       BlocksStarts* pStarts, unsigned long long ullScanSize) {
  // A list whose nibble masks serve the whole range (no wide masks) at a vector level is
  // filtered by the masks alone: its first bytes' tables, 1 KiB to clear, are not built.
  if (ullScanSize >= kBlocksFiltersFrom && ullScanSize < kBlocksWideFrom &&
      ullBlocksCount <= static_cast<unsigned long long>(kNibblePrefixesMax) &&
      KernelsGet().lLevel != KernelLevel_Generic) {
    unsigned long long ullShortest = 0;
    for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
      const unsigned long long ullBlockSize = pBlocks[i].ullBlockSize;
      if (ullBlockSize != 0 && (ullShortest == 0 || ullBlockSize < ullShortest)) {
        ullShortest = ullBlockSize;
      }
    }
    BlocksFiltersReset(pStarts, ullShortest);
    pStarts->bFirstTables = false;
    BlocksPrefixesBuild(pBlocks, ullBlocksCount, pStarts, ullScanSize);
    return;
  }
  pStarts->bFirstTables = true;
  ByteSetClear(&pStarts->first);
  ZeroBytes<sizeof pStarts->aucSingle>(pStarts->aucSingle);
  ZeroBytes<sizeof pStarts->aucPairs>(pStarts->aucPairs);
  // Of a long list the first bytes are marked in the set's table alone, the rest derived after
  // (as ByteSetBuild does).
  const bool bLongList = ullBlocksCount > 16;
  int lFirstMembers = 0;
  unsigned long long ullShortest = 0;
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
    const unsigned long long ullBlockSize = pBlocks[i].ullBlockSize;
    if (ullBlockSize == 0) continue;
    const unsigned char* pPattern = PatternOf(pBlocks[i]);
    const unsigned char ucFirst = pPattern[0];
    if (bLongList) {
      pStarts->first.aucMember[ucFirst] = 1;
    } else {
      ByteSetAdd(&pStarts->first, ucFirst, &lFirstMembers);
    }
    if (ullBlockSize == 1) {
      pStarts->aucSingle[ucFirst] = 1;
    } else {
      const unsigned uPair = BlocksPairIndex(ucFirst, pPattern[1]);
      pStarts->aucPairs[uPair >> 3] |= static_cast<unsigned char>(1u << (uPair & 7));
    }
    if (ullShortest == 0 || ullBlockSize < ullShortest) ullShortest = ullBlockSize;
  }
  if (bLongList) {
    ByteSetMembersDerive(&pStarts->first);
  } else {
    pStarts->first.lMembers = lFirstMembers;
  }
  BlocksFiltersReset(pStarts, ullShortest);
  if (ullScanSize == 0 || ullShortest == 0) return;
  // A long list is compared after the filter by first byte, whatever the range: the index costs
  // a 512-byte clear and a pass over the records.
  if (ullBlocksCount > static_cast<unsigned long long>(kNibblePrefixesMax)) {
    FirstIndexBuild(pBlocks, ullBlocksCount, pStarts);
  }
  if (ullScanSize >= kBlocksFiltersFrom) {
    BlocksPrefixesBuild(pBlocks, ullBlocksCount, pStarts, ullScanSize);
  }
}

// ---------------------------------------------------------------------------------------------
// Finds
// ---------------------------------------------------------------------------------------------

const unsigned char* FindBlocks(const unsigned char* pStart, unsigned long long ullSize,
                                KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                                unsigned long long* pullBlockIdxFound) {
  if (BlocksShortServes(ullSize, ullBlocksCount)) {
    return FindBlocksShortWith(KernelsGet().scan, pStart, ullSize, pBlocks, ullBlocksCount,
                               pullBlockIdxFound);
  }
  BlocksStarts starts;
  BlocksStartsBuild(pBlocks, ullBlocksCount, &starts, ullSize);
  return FindBlocks(pStart, ullSize, pBlocks, ullBlocksCount, starts, pullBlockIdxFound);
}

const unsigned char* FindBlocks(const unsigned char* pStart, unsigned long long ullSize,
                                KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                                const BlocksStarts& starts, unsigned long long* pullBlockIdxFound) {
  return FindBlocksWith(KernelsGet().scan, pStart, ullSize, pBlocks, ullBlocksCount, starts,
                        pullBlockIdxFound);
}

const unsigned char* FindBlocksWith(const ScanKernels& scan, const unsigned char* pStart,
                                    unsigned long long ullSize, KMemory::SC_BLOCK* pBlocks,
                                    unsigned long long ullBlocksCount, const BlocksStarts& starts,
                                    unsigned long long* pullBlockIdxFound) {
  BlocksReset(pBlocks, ullBlocksCount);
  return FindBlocksMarkedWith(scan, pStart, ullSize, pBlocks, ullBlocksCount, starts,
                              pullBlockIdxFound);
}

void BlocksReset(KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount) {
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) BlockReset(pBlocks[i]);
}

void BlocksUnmark(const unsigned char* pFound, unsigned long long ullIdx,
                  KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                  const BlocksStarts& starts) {
  // Only records that match at pFound were marked, and they begin with the winner's byte.
  if (starts.bFirstIndex) {
    for (unsigned k = starts.auFirstHead[PatternOf(pBlocks[ullIdx])[0]]; k != 0;
         k = starts.auNextSame[k - 1]) {
      if (pBlocks[k - 1].pucBlockStart == pFound) BlockReset(pBlocks[k - 1]);
    }
    return;
  }
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
    if (pBlocks[i].pucBlockStart == pFound) BlockReset(pBlocks[i]);
  }
}

const unsigned char* FindBlocksMarkedWith(const ScanKernels& scan, const unsigned char* pStart,
                                          unsigned long long ullSize, KMemory::SC_BLOCK* pBlocks,
                                          unsigned long long ullBlocksCount,
                                          const BlocksStarts& starts,
                                          unsigned long long* pullBlockIdxFound) {
  if (starts.ullShortest == 0 || ullSize < starts.ullShortest) return nullptr;

  // Positions are taken in increasing order. At each one where a record may begin (as the
  // start kernel judges by the first bytes), every record is compared in full there: what fails to
  // match, or would run past the end of the range, is no candidate; the records that match wholly
  // are Complete, and the longest of them, the lowest index among equals, is the answer. When none
  // matches, the search goes on one byte after that position, so an occurrence that begins
  // inside a failed candidate is still found. No record fits from pStop on.
  const unsigned char* const pEnd = pStart + Bytes(ullSize);
  const unsigned char* const pStop = pEnd - Bytes(starts.ullShortest) + 1;
  const unsigned char* p = pStart;
  while (p < pStop) {
    p = scan.pFindBlocksStart(p, static_cast<size_t>(pEnd - p), starts);
    if (p == nullptr) return nullptr;
    if (starts.bFirstIndex ? BlocksMatchAtIndexed(p, pEnd, pBlocks, starts, pullBlockIdxFound)
                           : BlocksMatchAt(p, pEnd, pBlocks, ullBlocksCount, pullBlockIdxFound)) {
      return p;
    }
    ++p;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Counts
// ---------------------------------------------------------------------------------------------

unsigned long long CountBlock(const unsigned char* pStart, unsigned long long ullSize,
                              const unsigned char* pBlock, unsigned long long ullBlockSize,
                              unsigned long long ullCountMax, BlockOffsetsKept* pKept) {
  assert(ullBlockSize >= 1);
  if (pKept != nullptr) {
    pKept->uCount = 0;
    pKept->bAll = false;
  }
  // Occurrences of one byte cannot overlap: every equal byte counts.
  if (ullBlockSize == 1 && ullCountMax == ~0ull) return CountByte(pStart, ullSize, pBlock[0]);
  size_t auBatch[kBlockOffsetsKept];
  size_t* const puOffsets = pKept != nullptr ? pKept->auOffsets : auBatch;
  // The first batch is the whole count when it is the only one.
  int lBatches = 0;
  const unsigned long long ullCount =
      BlockBatches(pStart, ullSize, pBlock, ullBlockSize, ullCountMax, puOffsets, kBlockOffsetsKept,
                   [&lBatches](const size_t*, size_t) {
                     ++lBatches;
                     return true;
                   });
  if (pKept != nullptr && lBatches <= 1) {
    pKept->uCount = static_cast<size_t>(ullCount);
    pKept->bAll = true;
  }
  return ullCount;
}

unsigned long long CountBlocks(const unsigned char* pStart, unsigned long long ullSize,
                               KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                               unsigned long long* pullBlockWeightAccrued) {
  if (BlocksShortServes(ullSize, ullBlocksCount)) {
    unsigned long long ullWeight = 0;
    const unsigned long long ullCount =
        BlocksEachShort(KernelsGet().scan, pStart, ullSize, pBlocks, ullBlocksCount, ~0ull,
                        [&](const unsigned char*, unsigned long long ullIdx) {
                          ullWeight += pBlocks[ullIdx].ullBlockSize;
                          return true;
                        });
    *pullBlockWeightAccrued = ullWeight;
    return ullCount;
  }
  BlocksStarts starts;
  BlocksStartsBuild(pBlocks, ullBlocksCount, &starts, ullSize);
  return CountBlocks(pStart, ullSize, pBlocks, ullBlocksCount, starts, pullBlockWeightAccrued);
}

unsigned long long CountBlocks(const unsigned char* pStart, unsigned long long ullSize,
                               KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                               const BlocksStarts& starts,
                               unsigned long long* pullBlockWeightAccrued,
                               unsigned long long ullCountMax) {
  return CountBlocksWith(KernelsGet().scan, pStart, ullSize, pBlocks, ullBlocksCount, starts,
                         pullBlockWeightAccrued, ullCountMax);
}

unsigned long long CountBlocksWith(const ScanKernels& scan, const unsigned char* pStart,
                                   unsigned long long ullSize, KMemory::SC_BLOCK* pBlocks,
                                   unsigned long long ullBlocksCount, const BlocksStarts& starts,
                                   unsigned long long* pullBlockWeightAccrued,
                                   unsigned long long ullCountMax) {
  // Occurrences do not overlap, so the weight never passes ullSize.
  unsigned long long ullWeight = 0;
  const unsigned long long ullCount =
      BlocksEach(scan, pStart, ullSize, pBlocks, ullBlocksCount, starts, ullCountMax,
                 [&](const unsigned char*, unsigned long long ullIdx) {
                   ullWeight += pBlocks[ullIdx].ullBlockSize;
                   return true;
                 });
  *pullBlockWeightAccrued = ullWeight;
  return ullCount;
}

// ---------------------------------------------------------------------------------------------
// Every occurrence
// ---------------------------------------------------------------------------------------------

unsigned long long FindBytesEach(const unsigned char* pStart, unsigned long long ullSize,
                                 const unsigned char* pBytes, unsigned long long ullBytesCount,
                                 unsigned long long ullBase, unsigned long long ullCountMax,
                                 unsigned long long* pullOffsets, unsigned char* pucBytesFound) {
  ByteSet set;
  ByteSetBuild(pBytes, ullBytesCount, &set, ByteSetTablesPay(ullSize, ullBytesCount));
  const unsigned char* pCursor = pStart;
  const unsigned char* const pEnd = pStart + Bytes(ullSize);
  unsigned long long ullFound = 0;
  while (ullFound < ullCountMax && pCursor != pEnd) {
    unsigned char ucByte = 0;
    const unsigned char* pFound =
        FindBytes(pCursor, static_cast<unsigned long long>(pEnd - pCursor), set, &ucByte);
    if (pFound == nullptr) break;
    pullOffsets[ullFound] = ullBase + static_cast<unsigned long long>(pFound - pStart);
    if (pucBytesFound != nullptr) pucBytesFound[ullFound] = ucByte;
    ++ullFound;
    pCursor = pFound + 1;
  }
  return ullFound;
}

unsigned long long FindBlockEach(const unsigned char* pStart, unsigned long long ullSize,
                                 const unsigned char* pBlock, unsigned long long ullBlockSize,
                                 unsigned long long ullBase, unsigned long long ullCountMax,
                                 unsigned long long* pullOffsets) {
  size_t auBatch[kBlockOffsetsKept];
  unsigned long long ullFound = 0;
  BlockBatches(pStart, ullSize, pBlock, ullBlockSize, ullCountMax, auBatch, kBlockOffsetsKept,
               [&](const size_t* puOffsets, size_t uCount) {
                 for (size_t k = 0; k < uCount; ++k)
                   pullOffsets[ullFound++] = ullBase + puOffsets[k];
                 return true;
               });
  return ullFound;
}

unsigned long long FindBlocksEach(const unsigned char* pStart, unsigned long long ullSize,
                                  KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                                  unsigned long long ullBase, unsigned long long ullCountMax,
                                  unsigned long long* pullOffsets,
                                  unsigned long long* pullBlockIdxs) {
  unsigned long long ullFound = 0;
  const auto fMeet = [&](const unsigned char* pFound, unsigned long long ullIdx) {
    pullOffsets[ullFound] = ullBase + static_cast<unsigned long long>(pFound - pStart);
    if (pullBlockIdxs != nullptr) pullBlockIdxs[ullFound] = ullIdx;
    ++ullFound;
    return true;
  };
  if (BlocksShortServes(ullSize, ullBlocksCount)) {
    BlocksEachShort(KernelsGet().scan, pStart, ullSize, pBlocks, ullBlocksCount, ullCountMax,
                    fMeet);
    return ullFound;
  }
  BlocksStarts starts;
  BlocksStartsBuild(pBlocks, ullBlocksCount, &starts, ullSize);
  BlocksEach(KernelsGet().scan, pStart, ullSize, pBlocks, ullBlocksCount, starts, ullCountMax,
             fMeet);
  return ullFound;
}

}  // namespace kmemory_internal
