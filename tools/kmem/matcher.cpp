// kmem: the search members behind find, count and the streaming scan.

#include "matcher.h"

#include "failure.h"

namespace kmem {

// Runs one search request in one of three forms, chosen the same way in each search method: a byte
// set first, then a list of several patterns, else the single pattern. The constructor fixes the
// form's data, and FindLast, FindEach and Count pass it to the matching library member and check
// the result code before returning. HitAt turns one entry of a batch that FindEach filled into a
// Hit.
Matcher::Matcher(PatternList* pList, bool bSet) : m_pList(pList), m_bSet(bSet) {
  if (m_bSet) m_aSet = pList->AllBytes();
  // A set is judged by its bytes, not its patterns, so patterns that contribute no byte count as
  // nothing to look for.
  if (m_bSet ? m_aSet.empty() : pList->CountGet() == 0) {
    UsageFail("nothing to look for: give a pattern with -e, -x or -f");
  }
  m_bDisjoint = m_bSet || pList->OccurrencesDisjoint();
  // Copied once, while the searches pass the list's current count along with this copy: the list
  // must be complete before a matcher is built on it.
  m_aRecords.assign(pList->RecordsGet(), pList->RecordsGet() + pList->CountGet());
}

bool Matcher::FindLast(const KMemory& kMem, unsigned long long ullOffset,
                       unsigned long long ullSize, Hit* pHit) const {
  // SizeToEnd marks "not found". It then also lands in pHit->ullOffset, so the Hit is meaningful
  // only when the result is true.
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
  // Here the library returns a number of occurrences, not an offset. A full batch of 256 may leave
  // more in the range; a hit at 1000 of length 4 lets the next call start at 1004.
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
  // Reads only the column that this form of search filled; the other field keeps its zero from
  // Hit.
  if (m_bSet) {
    hit.ucByte = batch.aucBytes[uIndex];
  } else if (IsList()) {
    hit.ullIndex = batch.aullIndexes[uIndex];
  }
  return hit;
}

// Counting without overlap, "aa" in "aaaaa" gives 2, not 4.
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

}  // namespace kmem
