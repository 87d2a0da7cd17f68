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

#include <stddef.h>

#include "k_memory.h"
#include "kernels/byte_set.h"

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
void ByteSetBuild(const unsigned char* pBytes, unsigned long long ullBytesCount, ByteSet* pSet);

// ---------------------------------------------------------------------------------------------
// Lists of blocks
// ---------------------------------------------------------------------------------------------

// True unless some record has a non-zero ullBlockSize and a null pBlock. A list whose records
// are all inert (size 0) is valid; the work fields play no part.
bool BlocksValid(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount);

// What a list search needs to know before it scans, so that it compares records only where
// one may begin: the first bytes of the non-inert records, their first two bytes, and the
// shortest record. Built once per operation on the caller's stack, so that repeated searches of
// one list (counting, substitution) do not redo it.
struct BlocksStarts {
  ByteSet first;                 // the first bytes of the non-inert records
  unsigned char aucSingle[256];  // 1 for the value of each one-byte record, else 0
  // One bit per pair of bytes (a, b), at BlocksPairIndex(a, b), set for the first two bytes of
  // each record longer than one byte. Pairs share bits, so a set bit only says that such a
  // record may begin there; a clear one says that none does.
  unsigned char aucPairs[512];
  unsigned long long ullShortest;  // the shortest non-inert record; 0 when every one is inert
};

// The bit of the pair (ucFirst, ucSecond) in BlocksStarts::aucPairs: 0 to 4095.
inline unsigned BlocksPairIndex(unsigned char ucFirst, unsigned char ucSecond) {
  return (static_cast<unsigned>(ucFirst) << 4) ^ ucSecond;
}

// Fills *pStarts from the list. REQUIRES: BlocksValid(pBlocks, ullBlocksCount).
void BlocksStartsBuild(const KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                       BlocksStarts* pStarts);

// ---------------------------------------------------------------------------------------------
// Finds
// ---------------------------------------------------------------------------------------------

// The first byte equal to ucByte.
const unsigned char* FindByte(const unsigned char* pStart, unsigned long long ullSize,
                              unsigned char ucByte);

// The first byte equal to a member of the set; that byte is stored in *pucByteFound, which is
// written only when something is found. The second form takes a set built by ByteSetBuild.
// REQUIRES: pucByteFound is not null; pBytes is not null when ullBytesCount > 0.
const unsigned char* FindBytes(const unsigned char* pStart, unsigned long long ullSize,
                               const unsigned char* pBytes, unsigned long long ullBytesCount,
                               unsigned char* pucByteFound);
const unsigned char* FindBytes(const unsigned char* pStart, unsigned long long ullSize,
                               const ByteSet& set, unsigned char* pucByteFound);

// The first occurrence of the pattern that lies wholly inside the range: the lowest position
// at which all ullBlockSize bytes are equal. Null when the pattern is longer than the range.
// REQUIRES: ullBlockSize >= 1 and pBlock is not null.
const unsigned char* FindBlock(const unsigned char* pStart, unsigned long long ullSize,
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
// Counts
// ---------------------------------------------------------------------------------------------

// Bytes equal to ucByte.
unsigned long long CountByte(const unsigned char* pStart, unsigned long long ullSize,
                             unsigned char ucByte);

// Bytes equal to at least one member of the set, each counted once. The second form takes a set
// built by ByteSetBuild. REQUIRES: pBytes is not null when ullBytesCount > 0.
unsigned long long CountBytes(const unsigned char* pStart, unsigned long long ullSize,
                              const unsigned char* pBytes, unsigned long long ullBytesCount);
unsigned long long CountBytes(const unsigned char* pStart, unsigned long long ullSize,
                              const ByteSet& set);

// Occurrences of the pattern without overlap: FindBlock from the start of the range, then from
// the byte behind each occurrence found. REQUIRES: ullBlockSize >= 1 and pBlock is not null.
unsigned long long CountBlock(const unsigned char* pStart, unsigned long long ullSize,
                              const unsigned char* pBlock, unsigned long long ullBlockSize);

// Occurrences of the list's blocks without overlap: FindBlocks from the start of the range,
// then from the byte behind each occurrence found. *pullBlockWeightAccrued receives the sum of
// the winners' sizes (the bytes the occurrences cover), 0 when there are none. The work fields
// are rewritten by every search. REQUIRES: BlocksValid(pBlocks, ullBlocksCount);
// pullBlockWeightAccrued is not null; the list does not lie inside the range. The second form
// takes the list's starts built by BlocksStartsBuild, for an operation that searches the same
// list again after counting.
unsigned long long CountBlocks(const unsigned char* pStart, unsigned long long ullSize,
                               KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                               unsigned long long* pullBlockWeightAccrued);
unsigned long long CountBlocks(const unsigned char* pStart, unsigned long long ullSize,
                               KMemory::SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                               const BlocksStarts& starts,
                               unsigned long long* pullBlockWeightAccrued);

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_CONTENT_SCAN_H_
