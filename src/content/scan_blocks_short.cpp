// The list searches of a short range (see scan_blocks_short.h). A short range costs less to
// mark than a list's tables cost to clear: the range's bytes, pairs and triples go to tables
// of 64 bits or more per position (at most 512 bytes each), built only for the record lengths
// the list has, when the first record of that length is met.

#include "content/scan_blocks_short.h"

#include <stddef.h>
#include <stdint.h>

#include <utility>

#include "content/zero_bytes.h"
#include "kernels/blocks_starts.h"

namespace kmemory_internal {

namespace {

constexpr int kKeyBitsMax = 12;

inline const unsigned char* PatternOf(const KMemory::SC_BLOCK& block) {
  return static_cast<const unsigned char*>(block.pBlock);
}

inline bool BitHas(const uint64_t* pullBits, uint32_t uBit) {
  return (pullBits[uBit >> 6] >> (uBit & 63)) & 1;
}

inline void BitSet(uint64_t* pullBits, uint32_t uBit) {
  pullBits[uBit >> 6] |= uint64_t{1} << (uBit & 63);
}

// The keys that begin at the positions of a range: its bytes, exactly, and the hashes
// (PrefixHash) of its pairs and of its triples (PrefixKey), each table built on first use.
class RangeKeys {
 public:
  RangeKeys(const unsigned char* pStart, size_t uSize) : pStart_(pStart), uSize_(uSize) {
    int lBits = 8;
    while (lBits < kKeyBitsMax && (size_t{1} << lBits) < 16 * uSize) ++lBits;
    lBits_ = lBits;
  }

  // True when the first min(uSize, 3) bytes at pPattern may begin at some position of the range
  // (false only when they begin at none). REQUIRES: uSize >= 1.
  bool MayOccur(const unsigned char* pPattern, unsigned long long ullSize) {
    if (ullSize >= 3) {
      if (!bTriples_) KeysBuild<3>(aullTriples_, &bTriples_);
      return BitHas(aullTriples_, PrefixHash(PrefixKey(pPattern, 3), lBits_));
    }
    if (ullSize == 2) {
      if (!bPairs_) KeysBuild<2>(aullPairs_, &bPairs_);
      return BitHas(aullPairs_, PrefixHash(PrefixKey(pPattern, 2), lBits_));
    }
    if (!bBytes_) BytesBuild();
    return BitHas(aullBytes_, pPattern[0]);
  }

 private:
  // The first 2^lBits_ bits of a table, by word stores of fixed count.
  template <size_t... W>
  static void WordsClear(uint64_t* pullTable, std::index_sequence<W...>) {
    ((void)(pullTable[W] = 0), ...);
  }
  void TableClear(uint64_t* pullTable) const {
    switch (lBits_) {
      case 8:
        return WordsClear(pullTable, std::make_index_sequence<4>());
      case 9:
        return WordsClear(pullTable, std::make_index_sequence<8>());
      case 10:
        return WordsClear(pullTable, std::make_index_sequence<16>());
      case 11:
        return WordsClear(pullTable, std::make_index_sequence<32>());
      default:
        static_assert(kKeyBitsMax == 12, "the cases above cover the smaller tables");
        return WordsClear(pullTable, std::make_index_sequence<64>());
    }
  }

  void BytesBuild() {
    bBytes_ = true;
    ZeroBytes<sizeof aullBytes_>(reinterpret_cast<unsigned char*>(aullBytes_));
    for (size_t i = 0; i < uSize_; ++i) BitSet(aullBytes_, pStart_[i]);
  }

  // The keys of L bytes, each from the one before: the byte that leaves goes out at the low end,
  // the one that comes in at the high end (as PrefixKey orders them).
  template <int L>
  void KeysBuild(uint64_t* pullTable, bool* pbBuilt) {
    *pbBuilt = true;
    TableClear(pullTable);
    if (uSize_ < static_cast<size_t>(L)) return;
    const unsigned char* p = pStart_;
    const unsigned char* const pLast = pStart_ + (uSize_ - L);
    uint32_t uKey = PrefixKey(p, L - 1) << 8;
    for (; p <= pLast; ++p) {
      uKey = (uKey >> 8) | (static_cast<uint32_t>(p[L - 1]) << (8 * (L - 1)));
      BitSet(pullTable, PrefixHash(uKey, lBits_));
    }
  }

  const unsigned char* pStart_;
  size_t uSize_;
  int lBits_;
  bool bBytes_ = false, bPairs_ = false, bTriples_ = false;
  uint64_t aullBytes_[4];
  uint64_t aullPairs_[(1u << kKeyBitsMax) / 64];
  uint64_t aullTriples_[(1u << kKeyBitsMax) / 64];
};

}  // namespace

bool BlocksShortScan::Begin(const ScanKernels& scan, const unsigned char* pStart,
                            unsigned long long ullSize, KMemory::SC_BLOCK* pBlocks,
                            unsigned long long ullBlocksCount) {
  pScan_ = &scan;
  pEnd_ = pStart + static_cast<size_t>(ullSize);
  pBlocks_ = pBlocks;
  ullSearches_ = 0;
  // Kept in locals, which the stores into the records cannot be taken to change.
  RangeKeys keys(pStart, static_cast<size_t>(ullSize));
  int lLive = 0;
  for (unsigned long long i = 0; i < ullBlocksCount; ++i) {
    pBlocks[i].ullBlockMatched = 0;
    pBlocks[i].pucBlockStart = nullptr;
    pBlocks[i].lBlockStatus = KMemory::BlockStatus_None;
    const unsigned long long ullBlockSize = pBlocks[i].ullBlockSize;
    if (ullBlockSize - 1 >= ullSize) continue;  // inert, or longer than the range
    if (!keys.MayOccur(PatternOf(pBlocks[i]), ullBlockSize)) continue;
    if (lLive == kLiveMax) return false;
    aullLive_[lLive] = i;
    apNext_[lLive] = nullptr;
    ++lLive;
  }
  lLive_ = lLive;
  return true;
}

const unsigned char* BlocksShortScan::Next(const unsigned char* pCursor,
                                           unsigned long long* pullIdx) {
  const unsigned char* pBest = nullptr;
  unsigned long long ullBestSize = 0;
  int lKept = 0;
  for (int j = 0; j < lLive_; ++j) {
    const unsigned long long i = aullLive_[j];
    const unsigned long long ullBlockSize = pBlocks_[i].ullBlockSize;
    const unsigned char* pNext = apNext_[j];
    if (pNext == nullptr || pNext < pCursor) {
      ++ullSearches_;
      const unsigned long long ullLeft = static_cast<unsigned long long>(pEnd_ - pCursor);
      pNext = ullLeft < ullBlockSize
                  ? nullptr
                  : pScan_->pFindBlock(pCursor, static_cast<size_t>(ullLeft), PatternOf(pBlocks_[i]),
                                       static_cast<size_t>(ullBlockSize));
      // Not in the rest of the range: out of every later search too.
      if (pNext == nullptr) continue;
    }
    aullLive_[lKept] = i;
    apNext_[lKept] = pNext;
    ++lKept;
    // The records are in increasing order of index: a later one wins a tie only by length.
    if (pBest == nullptr || pNext < pBest || (pNext == pBest && ullBlockSize > ullBestSize)) {
      pBest = pNext;
      ullBestSize = ullBlockSize;
      *pullIdx = i;
    }
  }
  lLive_ = lKept;
  return pBest;
}

void BlocksShortScan::Mark(const unsigned char* pFound) {
  for (int j = 0; j < lLive_; ++j) {
    if (apNext_[j] != pFound) continue;
    KMemory::SC_BLOCK& block = pBlocks_[aullLive_[j]];
    block.ullBlockMatched = block.ullBlockSize;
    block.pucBlockStart = pFound;
    block.lBlockStatus = KMemory::BlockStatus_Complete;
  }
}

const unsigned char* FindBlocksShortWith(const ScanKernels& scan, const unsigned char* pStart,
                                         unsigned long long ullSize, KMemory::SC_BLOCK* pBlocks,
                                         unsigned long long ullBlocksCount,
                                         unsigned long long* pullBlockIdxFound) {
  BlocksShortScan short_scan;
  if (!short_scan.Begin(scan, pStart, ullSize, pBlocks, ullBlocksCount)) {
    BlocksStarts starts;
    BlocksStartsBuild(pBlocks, ullBlocksCount, &starts, ullSize);
    return FindBlocksWith(scan, pStart, ullSize, pBlocks, ullBlocksCount, starts,
                          pullBlockIdxFound);
  }
  const unsigned char* pFound = short_scan.Next(pStart, pullBlockIdxFound);
  if (pFound != nullptr) short_scan.Mark(pFound);
  return pFound;
}

}  // namespace kmemory_internal
