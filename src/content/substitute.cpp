// Substitution: bytes of a value or of a set replaced in place; occurrences of a block or of
// the blocks of a list replaced by rebuilding.
//
// Every member stores 0 in its out-parameters and runs the shared range checks
// (core/range_resolve.h) without the step of nowhere to report. The block forms then count,
// size one new block exactly, copy the kept bytes and the replacements into it once, and
// exchange it with the old block.

#include "content/substitute.h"

#include <assert.h>
#include <stdint.h>

#include "content/scan.h"
#include "core/overlap_guard.h"
#include "core/primitives.h"
#include "core/range_resolve.h"
#include "core/size_limits.h"
#include "k_memory.h"
#include "kernels/kernels.h"

namespace kmemory_internal {

namespace {

// How a rebuild meets the occurrences: one block, in batches, or from the offsets its count
// kept when they were all of them.
struct OneBlock {
  const unsigned char* pBlock;
  unsigned long long ullBlockSize;
  bool bEveryOccurrence;  // every occurrence in the range is replaced (no limit cut the count)
  const BlockOffsetsKept* pKept;

  // fMeet(pFound, ullLength) for each of the first ullToMeet occurrences in the range, in
  // order, until it answers false.
  template <typename Meet>
  void ForEach(const unsigned char* pStart, unsigned long long ullSize,
               unsigned long long ullToMeet, Meet fMeet) const {
    if (pKept->bAll) {
      const size_t uCount =
          ullToMeet < pKept->uCount ? static_cast<size_t>(ullToMeet) : pKept->uCount;
      for (size_t k = 0; k < uCount; ++k) {
        if (!fMeet(pStart + pKept->auOffsets[k], ullBlockSize)) return;
      }
      return;
    }
    size_t auOffsets[kBlockOffsetsKept];
    BlockBatches(pStart, ullSize, pBlock, ullBlockSize, ullToMeet, auOffsets, kBlockOffsetsKept,
                 [&](const size_t* puOffsets, size_t uCount) {
                   for (size_t k = 0; k < uCount; ++k) {
                     if (!fMeet(pStart + puOffsets[k], ullBlockSize)) return false;
                   }
                   return true;
                 });
  }
  // A one-byte block is replaced in one pass by the expanding kernel, when no limit stops the
  // replacement before the end of the range.
  bool ByteOnly() const { return ullBlockSize == 1 && bEveryOccurrence; }
  unsigned char Byte() const { return pBlock[0]; }
};

// How a rebuild meets the occurrences: the blocks of a list, with its starts prepared once.
struct BlockList {
  KMemory::SC_BLOCK* pBlocks;
  unsigned long long ullBlocksCount;
  const BlocksStarts& starts;

  template <typename Meet>
  void ForEach(const unsigned char* pStart, unsigned long long ullSize,
               unsigned long long ullToMeet, Meet fMeet) const {
    BlocksEach(KernelsGet().scan, pStart, ullSize, pBlocks, ullBlocksCount, starts, ullToMeet,
               [&](const unsigned char* pFound, unsigned long long ullIdx) {
                 return fMeet(pFound, pBlocks[ullIdx].ullBlockSize);
               });
  }
  bool ByteOnly() const { return false; }
  unsigned char Byte() const { return 0; }
};

// Everything after the count: ullCount occurrences (ullCount > 0) covering ullRemoved bytes
// of the range. Works out the final size, empties the object when it is 0, else builds the new
// content in kMemNew and exchanges the blocks. The out-values are stored only on success or
// just before the emptying, never on a failure.
template <typename Occurrences>
int Rebuild(KMemory& kMem, unsigned long long* pullCount,
            unsigned long long* pullBlockWeightAccrued, const unsigned char* pBlockNew,
            unsigned long long ullBlockNewSize, const Occurrences& occurrences,
            unsigned long long ullCount, unsigned long long ullRemoved,
            unsigned long long ullOffset, unsigned long long ullSize) {
  // The occurrences lie inside the workspace, so ullRemoved cannot pass its size; the bytes
  // they bring may pass 2^64 - 1 in all, and such a size is refused before anything changes.
  const unsigned long long ullKept = kMem.SizeGet() - ullRemoved;
  unsigned long long ullAdded = 0;
  unsigned long long ullNewSize = 0;
  if (!SizeMultiply(ullCount, ullBlockNewSize, &ullAdded) ||
      !SizeAdd(ullKept, ullAdded, &ullNewSize)) {
    return KMemory::ErrorCode_Allocation;
  }

  // Nothing is kept and nothing is brought: the whole workspace was occurrences and the
  // replacement is empty (so nothing is left to read from the old block).
  if (ullNewSize == 0) {
    if (pullCount != nullptr) *pullCount = ullCount;
    if (pullBlockWeightAccrued != nullptr) *pullBlockWeightAccrued = ullRemoved;
    return kMem.Empty();
  }

  KMemory kMemNew;
  const int lSized = kMemNew.SizeSet(ullNewSize);
  if (lSized != KMemory::ErrorCode_None) return lSized;

  // The old block is only read from here to the exchange, so a replacement or patterns that
  // lie inside it are read as they were when the call began.
  const unsigned char* pRead = kMem.PointerUCharGet(0);
  const unsigned char* const pReadEnd = pRead + Bytes(kMem.SizeGet());
  unsigned char* pWrite = kMemNew.PointerUCharGet(0);
  unsigned char* const pWriteEnd = pWrite + Bytes(ullNewSize);

  CopyForward(pWrite, pRead, ullOffset);
  pWrite += Bytes(ullOffset);
  pRead += Bytes(ullOffset);

  // The same scan from the same positions over the same bytes meets exactly the occurrences
  // counted (or the offsets the count kept are used), and the last of them ends the search: the
  // rest of the range is not scanned again.
  // The room checks are defensive: they keep every write inside the new block even if the two
  // passes ever disagreed (say, the search's writes into records that a caller left in the
  // range changed what it reads).
  unsigned long long ullToMeet = ullCount;
  if (occurrences.ByteOnly()) {
    // Every byte of the value is an occurrence: the whole range is copied in one pass with
    // each of them replaced, within the new block's room.
    pWrite += KernelsGet().edit.pExpandByte(pWrite, static_cast<size_t>(pWriteEnd - pWrite), pRead,
                                            Bytes(ullSize), occurrences.Byte(), pBlockNew,
                                            Bytes(ullBlockNewSize));
    pRead += Bytes(ullSize);
    ullToMeet = 0;
  }
  occurrences.ForEach(
      pRead, ullSize, ullToMeet, [&](const unsigned char* pFound, unsigned long long ullLength) {
        const unsigned long long ullGap = static_cast<unsigned long long>(pFound - pRead);
        const unsigned long long ullRoom = static_cast<unsigned long long>(pWriteEnd - pWrite);
        if (ullGap > ullRoom || ullBlockNewSize > ullRoom - ullGap) {
          assert(!"the build met an occurrence that the count did not");
          return false;
        }
        CopyForward(pWrite, pRead, ullGap);
        pWrite += Bytes(ullGap);
        if (ullBlockNewSize == 1) {
          *pWrite = *pBlockNew;
        } else {
          CopyForward(pWrite, pBlockNew, ullBlockNewSize);
        }
        pWrite += Bytes(ullBlockNewSize);
        pRead = pFound + Bytes(ullLength);
        return true;
      });

  // The rest of the range after the last occurrence, then everything behind the range.
  unsigned long long ullRest = static_cast<unsigned long long>(pReadEnd - pRead);
  const unsigned long long ullRoom = static_cast<unsigned long long>(pWriteEnd - pWrite);
  assert(ullRest == ullRoom);
  if (ullRest > ullRoom) ullRest = ullRoom;
  CopyForward(pWrite, pRead, ullRest);

  if (pullCount != nullptr) *pullCount = ullCount;
  if (pullBlockWeightAccrued != nullptr) *pullBlockWeightAccrued = ullRemoved;
  SwapContents(kMem, kMemNew);
  // kMemNew now holds the old block and frees it as it goes out of scope.
  return KMemory::ErrorCode_None;
}

}  // namespace

unsigned long long SubstituteByte(unsigned char* pStart, unsigned long long ullSize,
                                  unsigned char ucByteNew, unsigned char ucByte) {
  return KernelsGet().edit.pSubstituteByte(pStart, Bytes(ullSize), ucByteNew, ucByte);
}

unsigned long long SubstituteBytes(unsigned char* pStart, unsigned long long ullSize,
                                   unsigned char ucByteNew, const unsigned char* pBytes,
                                   unsigned long long ullBytesCount) {
  if (ullSize == 0 || ullBytesCount == 0) return 0;
  ByteSet set;
  ByteSetBuild(pBytes, ullBytesCount, &set);
  return SubstituteBytes(pStart, ullSize, ucByteNew, set);
}

unsigned long long SubstituteBytes(unsigned char* pStart, unsigned long long ullSize,
                                   unsigned char ucByteNew, const ByteSet& set) {
  return KernelsGet().edit.pSubstituteInSet(pStart, Bytes(ullSize), ucByteNew, set);
}

int BlockReplace(KMemory& kMem, unsigned long long* pullCount, const void* pBlockNew,
                 unsigned long long ullBlockNewSize, const void* pBlock,
                 unsigned long long ullBlockSize, unsigned long long ullOffset,
                 unsigned long long ullSize, unsigned long long ullCountMax) {
  if (pullCount != nullptr) *pullCount = 0;
  const RangeResolved range = RangeResolve(kMem, ullOffset, ullSize,
                                           RangeChecks()
                                               .NothingToDoIf(ullBlockSize == 0 || ullCountMax == 0)
                                               .NeedsBlock(pBlockNew, ullBlockNewSize)
                                               .Needs(pBlock));
  if (!range.bWork) return range.lResult;

  const unsigned char* const pucBlock = static_cast<const unsigned char*>(pBlock);
  // The offsets the count meets are kept for the build when they are few enough.
  BlockOffsetsKept kept;
  const unsigned long long ullCount =
      CountBlock(kMem.PointerUCharGet(range.ullOffset), range.ullSize, pucBlock, ullBlockSize,
                 ullCountMax, &kept);
  if (ullCount == 0) return KMemory::ErrorCode_None;
  const OneBlock occurrences = {pucBlock, ullBlockSize, ullCount < ullCountMax, &kept};
  // Occurrences do not overlap and lie inside the range: the product stays below ullSize.
  return Rebuild(kMem, pullCount, nullptr, static_cast<const unsigned char*>(pBlockNew),
                 ullBlockNewSize, occurrences, ullCount, ullCount * ullBlockSize, range.ullOffset,
                 range.ullSize);
}

int BlocksReplace(KMemory& kMem, unsigned long long* pullCount,
                  unsigned long long* pullBlockWeightAccrued, const void* pBlockNew,
                  unsigned long long ullBlockNewSize, KMemory::SC_BLOCK* pBlocks,
                  unsigned long long ullBlocksCount, unsigned long long ullOffset,
                  unsigned long long ullSize, unsigned long long ullCountMax) {
  if (pullCount != nullptr) *pullCount = 0;
  if (pullBlockWeightAccrued != nullptr) *pullBlockWeightAccrued = 0;
  const RangeResolved range =
      RangeResolve(kMem, ullOffset, ullSize,
                   RangeChecks()
                       .NothingToDoIf(ullBlocksCount == 0 || ullCountMax == 0)
                       .NeedsBlock(pBlockNew, ullBlockNewSize)
                       .List(pBlocks, ullBlocksCount));
  if (!range.bWork) return range.lResult;

  // The list's work fields are written from here on; its starts serve both passes.
  BlocksStarts starts;
  BlocksStartsBuild(pBlocks, ullBlocksCount, &starts, range.ullSize);
  unsigned long long ullBlockWeightAccrued = 0;
  const unsigned long long ullCount =
      CountBlocks(kMem.PointerUCharGet(range.ullOffset), range.ullSize, pBlocks, ullBlocksCount,
                  starts, &ullBlockWeightAccrued, ullCountMax);
  if (ullCount == 0) return KMemory::ErrorCode_None;
  const BlockList occurrences = {pBlocks, ullBlocksCount, starts};
  return Rebuild(kMem, pullCount, pullBlockWeightAccrued,
                 static_cast<const unsigned char*>(pBlockNew), ullBlockNewSize, occurrences,
                 ullCount, ullBlockWeightAccrued, range.ullOffset, range.ullSize);
}

}  // namespace kmemory_internal

namespace {

namespace ki = kmemory_internal;

}  // namespace

int KMemory::ByteSubstitute(unsigned long long* pullCount, unsigned char ucByteNew,
                            unsigned char ucByte, unsigned long long ullOffset,
                            unsigned long long ullSize) {
  if (pullCount != nullptr) *pullCount = 0;
  const ki::RangeResolved range = ki::RangeResolve(
      *this, ullOffset, ullSize, ki::RangeChecks().NothingToDoIf(ucByteNew == ucByte));
  if (!range.bWork) return range.lResult;

  const unsigned long long ullCount =
      ki::SubstituteByte(m_pBuffer + range.ullOffset, range.ullSize, ucByteNew, ucByte);
  if (pullCount != nullptr) *pullCount = ullCount;
  return ErrorCode_None;
}

int KMemory::BytesSubstitute(unsigned long long* pullCount, unsigned char ucByteNew,
                             const void* pBytes, unsigned long long ullBytesCount,
                             unsigned long long ullOffset, unsigned long long ullSize) {
  if (pullCount != nullptr) *pullCount = 0;
  const ki::RangeResolved range = ki::RangeResolve(
      *this, ullOffset, ullSize, ki::RangeChecks().NothingToDoIf(ullBytesCount == 0).Needs(pBytes));
  if (!range.bWork) return range.lResult;

  // A set that lies in the range would change under the rewrite: it is read from the guard.
  ki::OverlapGuard kMemSwap(m_pBuffer + range.ullOffset, range.ullSize, pBytes, ullBytesCount);
  if (kMemSwap.CopyFailed()) return ErrorCode_Allocation;
  const unsigned long long ullCount = ki::SubstituteBytes(
      m_pBuffer + range.ullOffset, range.ullSize, ucByteNew, kMemSwap.SourceGet(), ullBytesCount);
  if (pullCount != nullptr) *pullCount = ullCount;
  return ErrorCode_None;
}

int KMemory::BlockSubstitute(unsigned long long* pullCount, const void* pBlockNew,
                             unsigned long long ullBlockNewSize, const void* pBlock,
                             unsigned long long ullBlockSize, unsigned long long ullOffset,
                             unsigned long long ullSize) {
  return ki::BlockReplace(*this, pullCount, pBlockNew, ullBlockNewSize, pBlock, ullBlockSize,
                          ullOffset, ullSize);
}

int KMemory::BlocksSubstitute(unsigned long long* pullCount, const void* pBlockNew,
                              unsigned long long ullBlockNewSize, SC_BLOCK* pBlocks,
                              unsigned long long ullBlocksCount, unsigned long long ullOffset,
                              unsigned long long ullSize) {
  return ki::BlocksReplace(*this, pullCount, nullptr, pBlockNew, ullBlockNewSize, pBlocks,
                           ullBlocksCount, ullOffset, ullSize);
}
