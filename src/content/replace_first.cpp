// Limited substitution and suppression: the block forms restricted to the first occurrences of
// the range. They share the full forms' core (content/substitute.h), which stops its count at
// the limit and so rebuilds the workspace once, in a block of the exact final size.

#include "content/substitute.h"
#include "k_memory.h"

namespace {

namespace ki = kmemory_internal;

}  // namespace

int KMemory::BlockSubstituteFirst(unsigned long long* pullCount, unsigned long long ullCountMax,
                                  const void* pBlockNew, unsigned long long ullBlockNewSize,
                                  const void* pBlock, unsigned long long ullBlockSize,
                                  unsigned long long ullOffset, unsigned long long ullSize) {
  return ki::BlockReplace(*this, pullCount, pBlockNew, ullBlockNewSize, pBlock, ullBlockSize,
                          ullOffset, ullSize, ullCountMax);
}

int KMemory::BlocksSubstituteFirst(unsigned long long* pullCount, unsigned long long ullCountMax,
                                   const void* pBlockNew, unsigned long long ullBlockNewSize,
                                   SC_BLOCK* pBlocks, unsigned long long ullBlocksCount,
                                   unsigned long long ullOffset, unsigned long long ullSize) {
  return ki::BlocksReplace(*this, pullCount, nullptr, pBlockNew, ullBlockNewSize, pBlocks,
                           ullBlocksCount, ullOffset, ullSize, ullCountMax);
}

int KMemory::BlockSuppressFirst(unsigned long long* pullCount, unsigned long long ullCountMax,
                                const void* pBlock, unsigned long long ullBlockSize,
                                unsigned long long ullOffset, unsigned long long ullSize) {
  return ki::BlockReplace(*this, pullCount, nullptr, 0, pBlock, ullBlockSize, ullOffset, ullSize,
                          ullCountMax);
}

int KMemory::BlocksSuppressFirst(unsigned long long* pullCount,
                                 unsigned long long* pullBlockWeightAccrued,
                                 unsigned long long ullCountMax, SC_BLOCK* pBlocks,
                                 unsigned long long ullBlocksCount, unsigned long long ullOffset,
                                 unsigned long long ullSize) {
  return ki::BlocksReplace(*this, pullCount, pullBlockWeightAccrued, nullptr, 0, pBlocks,
                           ullBlocksCount, ullOffset, ullSize, ullCountMax);
}
