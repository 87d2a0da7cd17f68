// kmem: the search members behind find, count and the streaming scan, and the substitution
// and suppression members behind replace and remove.

#include "matcher.h"

#include "failure.h"

namespace kmem {

Matcher::Matcher(PatternList* pList, bool bSet) : m_pList(pList), m_bSet(bSet) {
  if (m_bSet) m_aSet = pList->AllBytes();
  if (m_bSet ? m_aSet.empty() : pList->CountGet() == 0) {
    UsageFail("nothing to look for: give a pattern with -e, -x or -f");
  }
  m_bDisjoint = m_bSet || pList->OccurrencesDisjoint();
  m_aRecords.assign(pList->RecordsGet(), pList->RecordsGet() + pList->CountGet());
}

bool Matcher::FindLast(const KMemory& kMem, unsigned long long ullOffset,
                       unsigned long long ullSize, Hit* pHit) const {
  unsigned long long ullFound = KMemory::SizeToEnd;
  int lResult;
  *pHit = Hit();
  if (m_bSet) {
    lResult = kMem.BytesFindLast(&ullFound, &pHit->ucByte, m_aSet.data(), m_aSet.size(), ullOffset,
                                 ullSize);
    pHit->ullLength = 1;
  } else if (IsList()) {
    lResult = kMem.BlocksFindLast(&ullFound, &pHit->ullIndex, m_aRecords.data(),
                                  m_pList->CountGet(), ullOffset, ullSize);
    pHit->ullLength = m_pList->PatternGet(static_cast<size_t>(pHit->ullIndex)).size();
  } else {
    const Bytes& aPattern = m_pList->PatternGet(0);
    lResult = kMem.BlockFindLast(&ullFound, aPattern.data(), aPattern.size(), ullOffset, ullSize);
    pHit->ullLength = aPattern.size();
  }
  LibraryCheck(lResult, "-", "find --last");
  pHit->ullOffset = ullFound;
  return ullFound != KMemory::SizeToEnd;
}

size_t Matcher::FindEach(const KMemory& kMem, unsigned long long ullOffset,
                         unsigned long long ullSize, HitBatch* pBatch) const {
  unsigned long long ullFound = 0;
  int lResult;
  if (m_bSet) {
    lResult = kMem.BytesFindEach(&ullFound, pBatch->aullOffsets, pBatch->aucBytes, kHitBatchMax,
                                 m_aSet.data(), m_aSet.size(), ullOffset, ullSize);
  } else if (IsList()) {
    lResult = kMem.BlocksFindEach(&ullFound, pBatch->aullOffsets, pBatch->aullIndexes, kHitBatchMax,
                                  m_aRecords.data(), m_pList->CountGet(), ullOffset, ullSize);
  } else {
    const Bytes& aPattern = m_pList->PatternGet(0);
    lResult = kMem.BlockFindEach(&ullFound, pBatch->aullOffsets, kHitBatchMax, aPattern.data(),
                                 aPattern.size(), ullOffset, ullSize);
  }
  LibraryCheck(lResult, "-", "find");
  return static_cast<size_t>(ullFound);
}

Hit Matcher::HitAt(const HitBatch& batch, size_t uIndex) const {
  Hit hit;
  hit.ullOffset = batch.aullOffsets[uIndex];
  hit.ullLength = LengthAt(batch, uIndex);
  if (m_bSet) {
    hit.ucByte = batch.aucBytes[uIndex];
  } else if (IsList()) {
    hit.ullIndex = batch.aullIndexes[uIndex];
  }
  return hit;
}

unsigned long long Matcher::Count(const KMemory& kMem, unsigned long long ullOffset,
                                  unsigned long long ullSize) const {
  unsigned long long ullCount = 0;
  int lResult;
  if (m_bSet) {
    lResult = kMem.BytesCountGet(&ullCount, m_aSet.data(), m_aSet.size(), ullOffset, ullSize);
  } else if (IsList()) {
    lResult = kMem.BlocksCountGet(&ullCount, nullptr, m_aRecords.data(), m_pList->CountGet(),
                                  ullOffset, ullSize);
  } else {
    const Bytes& aPattern = m_pList->PatternGet(0);
    lResult = kMem.BlockCountGet(&ullCount, aPattern.data(), aPattern.size(), ullOffset, ullSize);
  }
  LibraryCheck(lResult, "-", "count");
  return ullCount;
}

std::vector<KMemory::SC_BLOCK> Matcher::SetRecordsGet() const {
  std::vector<KMemory::SC_BLOCK> aRecords(m_aSet.size());
  for (size_t k = 0; k < m_aSet.size(); ++k) {
    aRecords[k].pBlock = &m_aSet[k];
    aRecords[k].ullBlockSize = 1;
  }
  return aRecords;
}

int Matcher::Substitute(KMemory& kMem, unsigned long long* pullCount, const Bytes& aWith,
                        unsigned long long ullMax, unsigned long long ullOffset,
                        unsigned long long ullSize) const {
  const bool bAll = ullMax == KMemory::SizeToEnd;
  if (m_bSet && bAll) {
    return kMem.BytesSubstitute(pullCount, aWith[0], m_aSet.data(), m_aSet.size(), ullOffset,
                                ullSize);
  }
  if (m_bSet || IsList()) {
    std::vector<KMemory::SC_BLOCK> aSetRecords;
    if (m_bSet) aSetRecords = SetRecordsGet();
    KMemory::SC_BLOCK* pRecords = m_bSet ? aSetRecords.data() : m_aRecords.data();
    const unsigned long long ullRecords = m_bSet ? aSetRecords.size() : m_pList->CountGet();
    return bAll ? kMem.BlocksSubstitute(pullCount, aWith.data(), aWith.size(), pRecords,
                                        ullRecords, ullOffset, ullSize)
                : kMem.BlocksSubstituteFirst(pullCount, ullMax, aWith.data(), aWith.size(),
                                             pRecords, ullRecords, ullOffset, ullSize);
  }
  const Bytes& aPattern = m_pList->PatternGet(0);
  // One byte for one byte: the in-place member (the block member builds a new block).
  if (bAll && aPattern.size() == 1 && aWith.size() == 1) {
    return kMem.ByteSubstitute(pullCount, aWith[0], aPattern[0], ullOffset, ullSize);
  }
  return bAll ? kMem.BlockSubstitute(pullCount, aWith.data(), aWith.size(), aPattern.data(),
                                     aPattern.size(), ullOffset, ullSize)
              : kMem.BlockSubstituteFirst(pullCount, ullMax, aWith.data(), aWith.size(),
                                          aPattern.data(), aPattern.size(), ullOffset, ullSize);
}

int Matcher::Suppress(KMemory& kMem, unsigned long long* pullCount, unsigned long long ullMax,
                      unsigned long long ullOffset, unsigned long long ullSize) const {
  const bool bAll = ullMax == KMemory::SizeToEnd;
  if (m_bSet && bAll) {
    return kMem.BytesSuppress(pullCount, m_aSet.data(), m_aSet.size(), ullOffset, ullSize);
  }
  if (m_bSet || IsList()) {
    std::vector<KMemory::SC_BLOCK> aSetRecords;
    if (m_bSet) aSetRecords = SetRecordsGet();
    KMemory::SC_BLOCK* pRecords = m_bSet ? aSetRecords.data() : m_aRecords.data();
    const unsigned long long ullRecords = m_bSet ? aSetRecords.size() : m_pList->CountGet();
    return bAll ? kMem.BlocksSuppress(pullCount, nullptr, pRecords, ullRecords, ullOffset, ullSize)
                : kMem.BlocksSuppressFirst(pullCount, nullptr, ullMax, pRecords, ullRecords,
                                           ullOffset, ullSize);
  }
  const Bytes& aPattern = m_pList->PatternGet(0);
  // One byte: the in-place compaction, several times faster than the block member's copies.
  if (bAll && aPattern.size() == 1) {
    return kMem.ByteSuppress(pullCount, aPattern[0], ullOffset, ullSize);
  }
  return bAll ? kMem.BlockSuppress(pullCount, aPattern.data(), aPattern.size(), ullOffset, ullSize)
              : kMem.BlockSuppressFirst(pullCount, ullMax, aPattern.data(), aPattern.size(),
                                        ullOffset, ullSize);
}

}  // namespace kmem
