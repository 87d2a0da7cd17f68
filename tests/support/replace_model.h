// Brute-force models of replace-all and remove-all, for the substitution and suppression
// suites: each walks [uBegin, uEnd) of a byte vector from left to right, finds the next
// occurrence with the models of support/scan_model.h, keeps the bytes before it and puts the
// replacement in its place. Removing is replacing by nothing.

#ifndef K_MEMORY_TESTS_SUPPORT_REPLACE_MODEL_H_
#define K_MEMORY_TESTS_SUPPORT_REPLACE_MODEL_H_

#include <stddef.h>

#include <vector>

#include "support/scan_model.h"
#include "support/test_support.h"

namespace kmemory_test {

// The text with every byte of [uBegin, uEnd) that belongs to the set replaced by ucByteNew, or
// removed when bRemove; *pullCount receives how many.
inline Bytes ModelReplaceBytes(const Bytes& text, size_t uBegin, size_t uEnd, const Bytes& set,
                               bool bRemove, unsigned char ucByteNew,
                               unsigned long long* pullCount) {
  Bytes result(text.begin(), text.begin() + uBegin);
  *pullCount = 0;
  for (size_t p = uBegin; p < uEnd; ++p) {
    if (!IsMember(set, text[p])) {
      result.push_back(text[p]);
      continue;
    }
    ++*pullCount;
    if (!bRemove) result.push_back(ucByteNew);
  }
  result.insert(result.end(), text.begin() + uEnd, text.end());
  return result;
}

// The text with every occurrence of the block in [uBegin, uEnd), taken from left to right
// without overlap, replaced by replacement; only the first ullCountMax of them when given.
// REQUIRES: block is not empty.
inline Bytes ModelReplaceBlock(const Bytes& text, size_t uBegin, size_t uEnd, const Bytes& block,
                               const Bytes& replacement, unsigned long long* pullCount,
                               unsigned long long ullCountMax = ~0ull) {
  Bytes result(text.begin(), text.begin() + uBegin);
  *pullCount = 0;
  size_t uCursor = uBegin;
  for (size_t p = ModelFindBlock(text, uCursor, uEnd, block);
       p != kMissed && *pullCount < ullCountMax; p = ModelFindBlock(text, uCursor, uEnd, block)) {
    result.insert(result.end(), text.begin() + uCursor, text.begin() + p);
    result.insert(result.end(), replacement.begin(), replacement.end());
    ++*pullCount;
    uCursor = p + block.size();
  }
  result.insert(result.end(), text.begin() + uCursor, text.end());
  return result;
}

// The same for a list: at each step the lowest position at which some non-empty block matches,
// there the longest block, of equal lengths the lowest index. *pullWeight receives the bytes
// the occurrences replaced covered.
inline Bytes ModelReplaceBlocks(const Bytes& text, size_t uBegin, size_t uEnd,
                                const std::vector<Bytes>& blocks, const Bytes& replacement,
                                unsigned long long* pullCount, unsigned long long* pullWeight,
                                unsigned long long ullCountMax = ~0ull) {
  Bytes result(text.begin(), text.begin() + uBegin);
  *pullCount = 0;
  *pullWeight = 0;
  size_t uCursor = uBegin;
  size_t uIdx = 0;
  for (size_t p = ModelFindBlocks(text, uCursor, uEnd, blocks, &uIdx);
       p != kMissed && *pullCount < ullCountMax;
       p = ModelFindBlocks(text, uCursor, uEnd, blocks, &uIdx)) {
    result.insert(result.end(), text.begin() + uCursor, text.begin() + p);
    result.insert(result.end(), replacement.begin(), replacement.end());
    ++*pullCount;
    *pullWeight += blocks[uIdx].size();
    uCursor = p + blocks[uIdx].size();
  }
  result.insert(result.end(), text.begin() + uCursor, text.end());
  return result;
}

}  // namespace kmemory_test

#endif  // K_MEMORY_TESTS_SUPPORT_REPLACE_MODEL_H_
