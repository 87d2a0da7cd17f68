// The scans every search family shares: finding and counting a byte, a set of byte values, one
// block or a list of blocks in a raw byte range, and the validity test of a list. Finds, counts,
// substitutions and suppressions all go through these, so they agree on what an occurrence is
// and which one comes first. Implementation details of k_memory; not exported.
//
// Every scan reads [pStart, pStart + ullSize), which its caller has already found to lie inside
// a workspace (so ullSize fits in size_t), changes no byte of it and allocates nothing. A find
// returns the address of the first byte of what it found, or null.

#ifndef K_MEMORY_SRC_CONTENT_SCAN_H_
#define K_MEMORY_SRC_CONTENT_SCAN_H_

#include <assert.h>
#include <stddef.h>

#include <functional>

#include "core/size_limits.h"
#include "k_memory.h"
#include "kernels/blocks_starts.h"
#include "kernels/byte_set.h"
#include "kernels/cpu_level.h"
#include "kernels/kernels.h"

namespace kmemory_internal {

// The width of the runs of bytes that the scans, the substitutions and the suppressions take
// whole with fixed-length loops, which the compiler turns into vector instructions: a run is
// tested (or rewritten, or compacted) at once, and only a run that holds a hit is walked.
constexpr size_t kRun = 64;

// ---------------------------------------------------------------------------------------------
// Byte sets
// ---------------------------------------------------------------------------------------------

// ByteSet and IsOneOfFew live with the kernels that scan them (kernels/byte_set.h).

// Fills *pSet from the ullBytesCount values at pBytes. REQUIRES: pBytes is not null when
// ullBytesCount > 0.
// bVectorTables false leaves out the tables of the vector kernels (they then scan the set
// byte by byte): for a scan of a few bytes, whose cost building them would pass. bMemberTable
// false lets a short list's build leave out aucMember (ByteSet::bMemberTable tells), for a set
// that only the scans ByteSetMemberTableNeeded clears will read.
void ByteSetBuild(const unsigned char* pBytes, unsigned long long ullBytesCount, ByteSet* pSet,
                  bool bVectorTables = true, bool bMemberTable = true);

// Whether a scan of ullSize bytes for a set of ullBytesCount values gains from the vector
// tables: never at the generic level, whose kernels do not read them; elsewhere once the scan
// is long enough to repay them, as they cost about what a byte-by-byte scan of a few dozen
// bytes does (a few values are compared with each byte, as fast as the tables at first). The
// set scans of the sse4.2, avx2 and neon levels compare with two or three values whatever the
// range, so such a set has no tables there; the AVX-512 ones read the tables for any set.
inline bool ByteSetTablesPay(unsigned long long ullSize, unsigned long long ullBytesCount);

// Whether a set find, count or reverse find (FindBytes, CountBytes, FindBytesLast) of ullSize
// bytes, for a set of ullBytesCount values built with or without the vector tables, reads the
// set's aucMember: at the generic level, and elsewhere for a range shorter than 16 bytes or a
// set of more than kByteSetFew values without the tables, which the generic kernels scan.
inline bool ByteSetMemberTableNeeded(unsigned long long ullSize, unsigned long long ullBytesCount,
                                     bool bVectorTables);

// ---------------------------------------------------------------------------------------------
// Lists of blocks
// ---------------------------------------------------------------------------------------------

// True unless some record has a non-zero ullBlockSize and a null pBlock. A list whose records
// are all inert (size 0) is valid; the work fields play no part.
inline bool BlocksValid(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount);

// BlocksStarts, what a list search prepares before it scans, lives with the kernels that use
// it (kernels/blocks_starts.h).

// Fills *pStarts from the list, for scans of ullScanSize bytes: the filters whose building
// costs more than they save over that many are left out (the nibble masks and the hashes under
// 64 bytes, the split hash and the prefix hash's whole table under 512 bytes, the wide nibble
// masks under 2 KiB, the sampled hash under 4 KiB), and 0 leaves out all but the first bytes'
// set and pairs (for a scan that reads no other).
// REQUIRES: BlocksValid(pBlocks, ullBlocksCount).
void BlocksStartsBuild(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                       BlocksStarts* pStarts, unsigned long long ullScanSize = ~0ull);

// ---------------------------------------------------------------------------------------------
// Finds
// ---------------------------------------------------------------------------------------------

// The first byte equal to ucByte.
inline const unsigned char* FindByte(const unsigned char* pStart, unsigned long long ullSize,
                                     unsigned char ucByte);

// The first byte equal to a member of the set; that byte is stored in *pucByteFound, which is
// written only when something is found. The second form takes a set built by ByteSetBuild.
// REQUIRES: pucByteFound is not null; pBytes is not null when ullBytesCount > 0.
inline const unsigned char* FindBytes(const unsigned char* pStart, unsigned long long ullSize,
                                      const unsigned char* pBytes, unsigned long long ullBytesCount,
                                      unsigned char* pucByteFound);
inline const unsigned char* FindBytes(const unsigned char* pStart, unsigned long long ullSize,
                                      const ByteSet& set, unsigned char* pucByteFound);

// The first occurrence of the pattern that lies wholly inside the range: the lowest position
// at which all ullBlockSize bytes are equal. Null when the pattern is longer than the range.
// REQUIRES: ullBlockSize >= 1 and pBlock is not null.
inline const unsigned char* FindBlock(const unsigned char* pStart, unsigned long long ullSize,
                                      const unsigned char* pBlock, unsigned long long ullBlockSize);

// The first occurrence of any block of the list: the lowest position at which some non-inert
// record matches wholly inside the range; among the records that match there, the longest,
// and of equal lengths the lowest index. The winner's index goes to *pullBlockIdxFound, which
// is written only when something is found. Every record's work fields are reset first and then
// hold the search's progress (a record that matched at the chosen position is Complete there);
// nothing is allocated. The second form takes the list's starts built by BlocksStartsBuild.
// REQUIRES: BlocksValid(pBlocks, ullBlocksCount); pullBlockIdxFound is not null; the list does
// not lie inside the range.
const unsigned char* FindBlocks(const unsigned char* pStart, unsigned long long ullSize,
                                KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                                unsigned long long* pullBlockIdxFound);
const unsigned char* FindBlocks(const unsigned char* pStart, unsigned long long ullSize,
                                KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                                const BlocksStarts& starts, unsigned long long* pullBlockIdxFound);

// ---------------------------------------------------------------------------------------------
// Reverse finds (scan_reverse.cpp)
// ---------------------------------------------------------------------------------------------
// Each returns the address of the first byte of the last occurrence in the range, or null:
// what the plain scan from the last position down to the first meets first.

// The last byte equal to ucByte.
inline const unsigned char* FindByteLast(const unsigned char* pStart, unsigned long long ullSize,
                                         unsigned char ucByte);

// The last byte that belongs to the set; that byte is stored in *pucByteFound, which is
// written only when something is found. REQUIRES: pucByteFound is not null.
inline const unsigned char* FindBytesLast(const unsigned char* pStart, unsigned long long ullSize,
                                          const ByteSet& set, unsigned char* pucByteFound);

// The last position at which all ullBlockSize bytes of the pattern are equal, the pattern
// lying wholly inside the range (occurrences may overlap). REQUIRES: ullBlockSize >= 1 and
// pBlock is not null.
inline const unsigned char* FindBlockLast(const unsigned char* pStart, unsigned long long ullSize,
                                          const unsigned char* pBlock,
                                          unsigned long long ullBlockSize);

// The last position at which some non-inert record matches wholly inside the range; among the
// records that match there, the longest, and of equal lengths the lowest index, whose index
// goes to *pullBlockIdxFound (written only when something is found). Every record's work
// fields are reset first; the records that match at the position found are then Complete
// there (pucBlockStart the position, ullBlockMatched their size). REQUIRES: BlocksValid;
// pullBlockIdxFound is not null; the list does not lie inside the range.
const unsigned char* FindBlocksLast(const unsigned char* pStart, unsigned long long ullSize,
                                    KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                                    const BlocksStarts& starts,
                                    unsigned long long* pullBlockIdxFound);

// ---------------------------------------------------------------------------------------------
// Counts
// ---------------------------------------------------------------------------------------------

// Bytes equal to ucByte.
inline unsigned long long CountByte(const unsigned char* pStart, unsigned long long ullSize,
                                    unsigned char ucByte);

// Bytes equal to at least one member of the set, each counted once. The second form takes a set
// built by ByteSetBuild. REQUIRES: pBytes is not null when ullBytesCount > 0.
inline unsigned long long CountBytes(const unsigned char* pStart, unsigned long long ullSize,
                                     const unsigned char* pBytes, unsigned long long ullBytesCount);
inline unsigned long long CountBytes(const unsigned char* pStart, unsigned long long ullSize,
                                     const ByteSet& set);

// The occurrences of one block, found in batches: the offsets from pStart of the occurrences
// without overlap (FindBlock from the start of the range, then from the byte behind each
// occurrence found), at most ullCountMax of them, handed on in increasing order in batches of
// at most uRoom: fBatch(puOffsets, uCount) for each batch (uCount >= 1), which answers false
// to stop. Returns how many occurrences the batches handed on. REQUIRES: ullBlockSize >= 1,
// pBlock is not null, uRoom >= 1.
template <typename Batch>
unsigned long long BlockBatches(const unsigned char* pStart, unsigned long long ullSize,
                                const unsigned char* pBlock, unsigned long long ullBlockSize,
                                unsigned long long ullCountMax, size_t* puOffsets, size_t uRoom,
                                Batch fBatch);

// The room of the offsets that a count keeps for the rebuild after it: the rebuild uses them
// instead of scanning again when they are all the occurrences the count met.
constexpr size_t kBlockOffsetsKept = 512;
struct BlockOffsetsKept {
  // From the range's start, increasing; the first uCount hold offsets.
  size_t auOffsets[kBlockOffsetsKept];
  size_t uCount;
  // They are every occurrence the count met (only then are they kept).
  bool bAll;
};

// Occurrences of the pattern without overlap: FindBlock from the start of the range, then from
// the byte behind each occurrence found; the count stops at ullCountMax. With pKept, their
// offsets are kept there when they fit. REQUIRES: ullBlockSize >= 1 and pBlock is not null.
unsigned long long CountBlock(const unsigned char* pStart, unsigned long long ullSize,
                              const unsigned char* pBlock, unsigned long long ullBlockSize,
                              unsigned long long ullCountMax = ~0ull,
                              BlockOffsetsKept* pKept = nullptr);

// Occurrences of the list's blocks without overlap: FindBlocks from the start of the range,
// then from the byte behind each occurrence found. *pullBlockWeightAccrued receives the sum of
// the winners' sizes (the bytes the occurrences cover), 0 when there are none; the count stops
// at ullCountMax. The work fields are rewritten by every search. REQUIRES: BlocksValid(pBlocks,
// ullBlocksCount); pullBlockWeightAccrued is not null; the list does not lie inside the range. The
// second form takes the list's starts built by BlocksStartsBuild, for an operation that searches
// the same list again after counting.
unsigned long long CountBlocks(const unsigned char* pStart, unsigned long long ullSize,
                               KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                               unsigned long long* pullBlockWeightAccrued);
unsigned long long CountBlocks(const unsigned char* pStart, unsigned long long ullSize,
                               KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                               const BlocksStarts& starts,
                               unsigned long long* pullBlockWeightAccrued,
                               unsigned long long ullCountMax = ~0ull);

// The occurrences of the list's blocks without overlap, in order: FindBlocks (with the kernel
// table given) from the start of the range, then from the byte behind each occurrence found.
// fMeet(pFound, ullBlockIdx) for each of the first ullCountMax of them, until it answers false.
// Returns how many it met. The work fields are rewritten by every search. REQUIRES: as
// CountBlocks.
template <typename Meet>
unsigned long long BlocksEach(const ScanKernels& scan, const unsigned char* pStart,
                              unsigned long long ullSize, KMemory::SC_BLOCK* pBlocks,
                              unsigned long long ullBlocksCount, const BlocksStarts& starts,
                              unsigned long long ullCountMax, Meet fMeet);

// ---------------------------------------------------------------------------------------------
// Every occurrence
// ---------------------------------------------------------------------------------------------
// The first ullCountMax occurrences in the range, in order, as the counts meet them (for a
// set, every byte that belongs to it): the offset of each from pStart plus ullBase goes to
// pullOffsets, and where the second array is not null, the byte found or the winner's index
// to it. Each returns how many. REQUIRES: the arrays hold ullCountMax values; as the counts.
unsigned long long FindBytesEach(const unsigned char* pStart, unsigned long long ullSize,
                                 const unsigned char* pBytes, unsigned long long ullBytesCount,
                                 unsigned long long ullBase, unsigned long long ullCountMax,
                                 unsigned long long* pullOffsets, unsigned char* pucBytesFound);
unsigned long long FindBlockEach(const unsigned char* pStart, unsigned long long ullSize,
                                 const unsigned char* pBlock, unsigned long long ullBlockSize,
                                 unsigned long long ullBase, unsigned long long ullCountMax,
                                 unsigned long long* pullOffsets);
unsigned long long FindBlocksEach(const unsigned char* pStart, unsigned long long ullSize,
                                  KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                                  unsigned long long ullBase, unsigned long long ullCountMax,
                                  unsigned long long* pullOffsets,
                                  unsigned long long* pullBlockIdxs);

// FindBlocks and CountBlocks with the kernel table given, where the forms above use the
// process's (KernelsGet): for the tests that compare the levels in one process.
const unsigned char* FindBlocksWith(const ScanKernels& scan, const unsigned char* pStart,
                                    unsigned long long ullSize, KMemory::SC_BLOCK* pBlocks,
                                    unsigned long long ullBlocksCount, const BlocksStarts& starts,
                                    unsigned long long* pullBlockIdxFound);
unsigned long long CountBlocksWith(const ScanKernels& scan, const unsigned char* pStart,
                                   unsigned long long ullSize, KMemory::SC_BLOCK* pBlocks,
                                   unsigned long long ullBlocksCount, const BlocksStarts& starts,
                                   unsigned long long* pullBlockWeightAccrued,
                                   unsigned long long ullCountMax = ~0ull);

// The parts of a run of list searches, which resets the records once rather than at every
// search: BlocksReset sets every record to BlockStatus_None; FindBlocksMarkedWith is
// FindBlocksWith without its reset (REQUIRES: no record is Complete, as after BlocksReset); and
// BlocksUnmark sets back to None the records that such a search marked Complete at pFound,
// whose winner was record ullIdx.
void BlocksReset(KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount);
const unsigned char* FindBlocksMarkedWith(const ScanKernels& scan, const unsigned char* pStart,
                                          unsigned long long ullSize, KMemory::SC_BLOCK* pBlocks,
                                          unsigned long long ullBlocksCount,
                                          const BlocksStarts& starts,
                                          unsigned long long* pullBlockIdxFound);
void BlocksUnmark(const unsigned char* pFound, unsigned long long ullIdx,
                  KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                  const BlocksStarts& starts);

// ---------------------------------------------------------------------------------------------
// Inline definitions
// ---------------------------------------------------------------------------------------------
// The scans over one byte, a set and one block are inline, so that a member calls its kernel
// straight from the table.

// Calls the scan kernel pmKernel of the process's table. Until the table is resolved (the first
// scan in the process) the call goes through ScanFirstUse, out of line and last, so that a
// member keeps no value across a call it makes once: the common path is one load, one test and
// the kernel's call.
#if defined(__GNUC__)
#define KMEMORY_COLD_PATH __attribute__((noinline, cold))
#else
#define KMEMORY_COLD_PATH
#endif
template <typename Kernel, typename... Passed>
KMEMORY_COLD_PATH auto ScanFirstUse(Kernel ScanKernels::*pmKernel, Passed... passed)
    -> decltype((KernelsGet().scan.*pmKernel)(passed...)) {
  return (KernelsResolve().scan.*pmKernel)(passed...);
}
template <typename Kernel, typename... Passed>
inline auto ScanCall(Kernel ScanKernels::*pmKernel, Passed... passed)
    -> decltype((KernelsGet().scan.*pmKernel)(passed...)) {
  const Kernels* pKernels = g_pKernelsActive.load(std::memory_order_acquire);
  if (pKernels == nullptr) return ScanFirstUse(pmKernel, passed...);
  return (pKernels->scan.*pmKernel)(passed...);
}
#undef KMEMORY_COLD_PATH

inline bool ByteSetTablesPay(unsigned long long ullSize, unsigned long long ullBytesCount) {
  if (ullSize < (ullBytesCount <= static_cast<unsigned long long>(kByteSetFew) ? 256 : 32)) {
    return false;
  }
  const int lLevel = KernelsGet().lLevel;
  if (ullBytesCount <= 3) return lLevel == KernelLevel_Avx512;
  return lLevel != KernelLevel_Generic;
}

inline bool ByteSetMemberTableNeeded(unsigned long long ullSize, unsigned long long ullBytesCount,
                                     bool bVectorTables) {
  if (ullSize < 16 || KernelsGet().lLevel == KernelLevel_Generic) return true;
  return ullBytesCount > static_cast<unsigned long long>(kByteSetFew) && !bVectorTables;
}

inline bool BlocksValid(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount) {
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
    if (pBlocks[i].ullBlockSize != 0 && pBlocks[i].pBlock == nullptr) return false;
  }
  return true;
}

inline const unsigned char* FindByte(const unsigned char* pStart, unsigned long long ullSize,
                                     unsigned char ucByte) {
  return ScanCall(&ScanKernels::pFindByte, pStart, Bytes(ullSize), ucByte);
}

inline const unsigned char* FindBytes(const unsigned char* pStart, unsigned long long ullSize,
                                      const ByteSet& set, unsigned char* pucByteFound) {
  const unsigned char* pFound =
      ScanCall(&ScanKernels::pFindInSet, pStart, Bytes(ullSize), std::cref(set));
  // The member that equals the byte is the byte itself, whichever member compares first.
  if (pFound != nullptr) *pucByteFound = *pFound;
  return pFound;
}

inline const unsigned char* FindBytes(const unsigned char* pStart, unsigned long long ullSize,
                                      const unsigned char* pBytes, unsigned long long ullBytesCount,
                                      unsigned char* pucByteFound) {
  if (ullSize == 0 || ullBytesCount == 0) return nullptr;
  ByteSet set;
  const bool bTables = ByteSetTablesPay(ullSize, ullBytesCount);
  ByteSetBuild(pBytes, ullBytesCount, &set, bTables,
               ByteSetMemberTableNeeded(ullSize, ullBytesCount, bTables));
  return FindBytes(pStart, ullSize, set, pucByteFound);
}

inline const unsigned char* FindBlock(const unsigned char* pStart, unsigned long long ullSize,
                                      const unsigned char* pBlock,
                                      unsigned long long ullBlockSize) {
  assert(ullBlockSize >= 1);
  if (ullSize < ullBlockSize) return nullptr;
  return ScanCall(&ScanKernels::pFindBlock, pStart, Bytes(ullSize), pBlock, Bytes(ullBlockSize));
}

inline const unsigned char* FindByteLast(const unsigned char* pStart, unsigned long long ullSize,
                                         unsigned char ucByte) {
  return ScanCall(&ScanKernels::pFindByteLast, pStart, Bytes(ullSize), ucByte);
}

inline const unsigned char* FindBytesLast(const unsigned char* pStart, unsigned long long ullSize,
                                          const ByteSet& set, unsigned char* pucByteFound) {
  const unsigned char* pFound =
      ScanCall(&ScanKernels::pFindInSetLast, pStart, Bytes(ullSize), std::cref(set));
  if (pFound != nullptr) *pucByteFound = *pFound;
  return pFound;
}

inline const unsigned char* FindBlockLast(const unsigned char* pStart, unsigned long long ullSize,
                                          const unsigned char* pBlock,
                                          unsigned long long ullBlockSize) {
  assert(ullBlockSize >= 1);
  if (ullSize < ullBlockSize) return nullptr;
  return ScanCall(&ScanKernels::pFindBlockLast, pStart, Bytes(ullSize), pBlock,
                  Bytes(ullBlockSize));
}

inline unsigned long long CountByte(const unsigned char* pStart, unsigned long long ullSize,
                                    unsigned char ucByte) {
  return ScanCall(&ScanKernels::pCountByte, pStart, Bytes(ullSize), ucByte);
}

inline unsigned long long CountBytes(const unsigned char* pStart, unsigned long long ullSize,
                                     const ByteSet& set) {
  return ScanCall(&ScanKernels::pCountInSet, pStart, Bytes(ullSize), std::cref(set));
}

inline unsigned long long CountBytes(const unsigned char* pStart, unsigned long long ullSize,
                                     const unsigned char* pBytes,
                                     unsigned long long ullBytesCount) {
  if (ullSize == 0 || ullBytesCount == 0) return 0;
  ByteSet set;
  const bool bTables = ByteSetTablesPay(ullSize, ullBytesCount);
  ByteSetBuild(pBytes, ullBytesCount, &set, bTables,
               ByteSetMemberTableNeeded(ullSize, ullBytesCount, bTables));
  return CountBytes(pStart, ullSize, set);
}

template <typename Batch>
unsigned long long BlockBatches(const unsigned char* pStart, unsigned long long ullSize,
                                const unsigned char* pBlock, unsigned long long ullBlockSize,
                                unsigned long long ullCountMax, size_t* puOffsets, size_t uRoom,
                                Batch fBatch) {
  const ScanKernels& scan = KernelsGet().scan;
  const size_t uSize = static_cast<size_t>(ullSize);
  const size_t uBlock = static_cast<size_t>(ullBlockSize);
  if (ullSize < ullBlockSize) return 0;
  unsigned long long ullCount = 0;
  size_t uFrom = 0;  // where the batch begins: behind the last occurrence handed on
  while (ullCount < ullCountMax && uSize - uFrom >= uBlock) {
    const unsigned long long ullLeft = ullCountMax - ullCount;
    const size_t uMax = ullLeft < uRoom ? static_cast<size_t>(ullLeft) : uRoom;
    const size_t uFound =
        scan.pFindBlockEach(pStart + uFrom, uSize - uFrom, pBlock, uBlock, puOffsets, uMax);
    if (uFound == 0) break;
    for (size_t k = 0; k < uFound; ++k) puOffsets[k] += uFrom;
    ullCount += uFound;
    if (!fBatch(static_cast<const size_t*>(puOffsets), uFound) || uFound < uMax) break;
    uFrom = puOffsets[uFound - 1] + uBlock;
  }
  return ullCount;
}

template <typename Meet>
unsigned long long BlocksEach(const ScanKernels& scan, const unsigned char* pStart,
                              unsigned long long ullSize, KMemory::SC_BLOCK* pBlocks,
                              unsigned long long ullBlocksCount, const BlocksStarts& starts,
                              unsigned long long ullCountMax, Meet fMeet) {
  unsigned long long ullMet = 0;
  const unsigned char* pCursor = pStart;
  unsigned long long ullRemaining = ullSize;
  if (ullCountMax == 0) return 0;
  // Each search leaves the marks of its occurrence alone; they are taken back before the next.
  BlocksReset(pBlocks, ullBlocksCount);
  while (true) {
    unsigned long long ullIdx = 0;
    const unsigned char* pFound = FindBlocksMarkedWith(scan, pCursor, ullRemaining, pBlocks,
                                                       ullBlocksCount, starts, &ullIdx);
    if (pFound == nullptr) break;
    ++ullMet;
    if (!fMeet(pFound, ullIdx) || ullMet == ullCountMax) break;
    BlocksUnmark(pFound, ullIdx, pBlocks, ullBlocksCount, starts);
    const unsigned long long ullLength = pBlocks[ullIdx].ullBlockSize;
    ullRemaining -= static_cast<unsigned long long>(pFound - pCursor) + ullLength;
    pCursor = pFound + static_cast<size_t>(ullLength);
  }
  return ullMet;
}

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_CONTENT_SCAN_H_
