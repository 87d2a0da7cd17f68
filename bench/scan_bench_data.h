// Inputs shared by the search and count benchmarks: pseudo-random lower-case text with spaces,
// built once per size, and the byte-by-byte scans the fast ones are measured against.

#ifndef K_MEMORY_BENCH_SCAN_BENCH_DATA_H_
#define K_MEMORY_BENCH_SCAN_BENCH_DATA_H_

#include <stddef.h>
#include <string.h>

#include <map>
#include <random>
#include <vector>

#include "k_memory.h"

namespace kmemory_bench {

using Text = std::vector<unsigned char>;

// uSize bytes of 'a'..'z' and ' ' (never punctuation), the same for every call with one size.
inline const Text& RandomText(size_t uSize) {
  static std::map<size_t, Text> texts;
  Text& text = texts[uSize];
  if (text.size() != uSize) {
    std::mt19937 random(12345);
    text.resize(uSize);
    for (auto& uc : text) {
      const unsigned uValue = random() % 27;
      uc = static_cast<unsigned char>(uValue == 26 ? ' ' : 'a' + uValue);
    }
  }
  return text;
}

// RandomText with psz written over its last bytes: the one occurrence sits at the very end.
inline Text TextEndingWith(size_t uSize, const char* psz) {
  Text text = RandomText(uSize);
  memcpy(text.data() + uSize - strlen(psz), psz, strlen(psz));
  return text;
}

// The pattern of the dense texts: 7 bytes that the random text never holds.
constexpr const char* kDenseBlock = "[hit42]";
constexpr size_t kDenseBlockSize = 7;

// RandomText cut in lines of 64 bytes, each holding kDenseBlock once at a random place: an
// occurrence every 64 bytes, at every alignment (uSize a multiple of 64).
inline const Text& DenseText(size_t uSize) {
  static std::map<size_t, Text> texts;
  Text& text = texts[uSize];
  if (text.size() != uSize) {
    text = RandomText(uSize);
    std::mt19937 random(4242);
    for (size_t uLine = 0; uLine + 64 <= uSize; uLine += 64) {
      memcpy(text.data() + uLine + random() % (64 - kDenseBlockSize + 1), kDenseBlock,
             kDenseBlockSize);
    }
  }
  return text;
}

// How many times memmem finds the pattern restarted behind each occurrence.
inline size_t MemmemLoopCount(const unsigned char* p, size_t u, const char* pBlock,
                              size_t uBlockSize) {
  size_t uCount = 0;
  const unsigned char* const pEnd = p + u;
  while (const void* pFound = memmem(p, static_cast<size_t>(pEnd - p), pBlock, uBlockSize)) {
    ++uCount;
    p = static_cast<const unsigned char*>(pFound) + uBlockSize;
  }
  return uCount;
}

// The byte-by-byte scans: each byte compared in turn, with no library routine or table.

inline const unsigned char* LoopFindByte(const unsigned char* pStart, size_t uSize,
                                         unsigned char ucByte) {
  for (size_t i = 0; i < uSize; ++i) {
    if (pStart[i] == ucByte) return pStart + i;
  }
  return nullptr;
}

inline const unsigned char* LoopFindBytes(const unsigned char* pStart, size_t uSize,
                                          const unsigned char* pBytes, size_t uBytesCount) {
  for (size_t i = 0; i < uSize; ++i) {
    for (size_t j = 0; j < uBytesCount; ++j) {
      if (pStart[i] == pBytes[j]) return pStart + i;
    }
  }
  return nullptr;
}

inline const unsigned char* LoopFindBlock(const unsigned char* pStart, size_t uSize,
                                          const unsigned char* pBlock, size_t uBlockSize) {
  if (uSize < uBlockSize) return nullptr;
  for (size_t p = 0; p <= uSize - uBlockSize; ++p) {
    size_t i = 0;
    while (i < uBlockSize && pStart[p + i] == pBlock[i]) ++i;
    if (i == uBlockSize) return pStart + p;
  }
  return nullptr;
}

// The list search as one forward pass over the bytes, every record advancing its own match in
// its work fields; a group of candidates opens at a byte that begins some record, and is
// decided once no record is still partial (or failed, resuming one byte after its start).
inline const unsigned char* LoopFindBlocks(const unsigned char* pStart, size_t uSize,
                                           KMemory::SC_BLOCK* pBlocks, size_t uBlocksCount,
                                           size_t* puIdx) {
  for (size_t j = 0; j < uBlocksCount; ++j) {
    pBlocks[j].ullBlockMatched = 0;
    pBlocks[j].pucBlockStart = nullptr;
    pBlocks[j].lBlockStatus = KMemory::BlockStatus_None;
  }
  bool bOpen = false;
  size_t uGroup = 0;
  for (size_t i = 0; i < uSize; ++i) {
    const unsigned char ucByte = pStart[i];
    bool bPartial = false, bComplete = false;
    for (size_t j = 0; j < uBlocksCount; ++j) {
      KMemory::SC_BLOCK& block = pBlocks[j];
      const unsigned char* pPattern = static_cast<const unsigned char*>(block.pBlock);
      if (block.ullBlockSize == 0) continue;
      if (!bOpen) {
        if (pPattern[0] == ucByte) {
          block.pucBlockStart = pStart + i;
          block.ullBlockMatched = 1;
          block.lBlockStatus = block.ullBlockSize == 1 ? KMemory::BlockStatus_Complete
                                                       : KMemory::BlockStatus_Partial;
        } else {
          block.lBlockStatus = KMemory::BlockStatus_None;
        }
      } else if (block.lBlockStatus == KMemory::BlockStatus_Partial) {
        if (pPattern[block.ullBlockMatched] == ucByte) {
          if (++block.ullBlockMatched == block.ullBlockSize) {
            block.lBlockStatus = KMemory::BlockStatus_Complete;
          }
        } else {
          block.lBlockStatus = KMemory::BlockStatus_None;
        }
      }
      if (i == uSize - 1 && block.lBlockStatus == KMemory::BlockStatus_Partial) {
        block.lBlockStatus = KMemory::BlockStatus_None;
      }
      bPartial |= block.lBlockStatus == KMemory::BlockStatus_Partial;
      bComplete |= block.lBlockStatus == KMemory::BlockStatus_Complete;
    }
    if (!bOpen) {
      if (!bPartial && !bComplete) continue;
      bOpen = true;
      uGroup = i;
    }
    if (bPartial) continue;
    if (bComplete) {
      size_t uBest = uBlocksCount;
      for (size_t j = 0; j < uBlocksCount; ++j) {
        if (pBlocks[j].lBlockStatus != KMemory::BlockStatus_Complete) continue;
        if (uBest == uBlocksCount || pBlocks[j].ullBlockSize > pBlocks[uBest].ullBlockSize) {
          uBest = j;
        }
      }
      *puIdx = uBest;
      return pStart + uGroup;
    }
    for (size_t j = 0; j < uBlocksCount; ++j) pBlocks[j].lBlockStatus = KMemory::BlockStatus_None;
    bOpen = false;
    i = uGroup;  // the loop's increment resumes one byte after the group's start
  }
  return nullptr;
}

}  // namespace kmemory_bench

#endif  // K_MEMORY_BENCH_SCAN_BENCH_DATA_H_
