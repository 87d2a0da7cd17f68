// Repeated insertion: the one procedure behind SpaceInsertEach, ByteInsertEach and
// BlockInsertEach. Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_SPACE_INSERT_EACH_H_
#define K_MEMORY_SRC_SPACE_INSERT_EACH_H_

#include "k_memory.h"

namespace kmemory_internal {

// Inserts a space of ullSpaceSize bytes after every whole interval of ullInterval bytes of the
// range [ullOffset, ullOffset + ullSize) of kMem (ullSize accepts SizeToEnd), plus one before
// the range when bSpaceFirst is not 0. Each space is written from the pattern (pBlock,
// ullBlockSize): not at all for a zero length, else the pattern repeated from the space's first
// byte and cut at its end. The new workspace is built in one pass into a separate block of the
// final size, then exchanged with kMem's, so the old block, and a pattern inside it, are read
// unchanged throughout; every failure leaves kMem as it was.
//
// Order of checks: *pullCount = 0 (pullCount may be null); a zero interval or space length
// returns ErrorCode_None; the SizeToEnd resolution; a zero length, or a range shorter than one
// interval (even with bSpaceFirst), returns ErrorCode_None; a null pBlock with ullBlockSize > 0
// returns ErrorCode_Parameter; a range not inside returns ErrorCode_OffsetLimit; a new size past
// 2^64 - 1 returns ErrorCode_Allocation. Then "ullMemMewSize = N\n" goes to the debug channel,
// a size the heap or the platform refuses returns ErrorCode_Allocation, *pullCount receives the
// count, and "ullDestDiff = N.\n" (the bytes copied after the last space) is written.
int InsertEachCore(KMemory& kMem, unsigned long long* pullCount, unsigned long long ullSpaceSize,
                   unsigned long long ullInterval, int bSpaceFirst, const void* pBlock,
                   unsigned long long ullBlockSize, unsigned long long ullOffset,
                   unsigned long long ullSize);

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_SPACE_INSERT_EACH_H_
