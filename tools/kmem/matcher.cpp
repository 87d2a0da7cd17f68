// kmem: the search members behind find, count and the streaming scan.

#include "matcher.h"

#include "failure.h"

namespace kmem {

Matcher::Matcher(PatternList* pList, bool bSet) : m_pList(pList), m_bSet(bSet) {
  if (m_bSet) m_aSet = pList->AllBytes();
  if (m_bSet ? m_aSet.empty() : pList->CountGet() == 0) {
    UsageFail("nothing to look for: give a pattern with -e, -x or -f");
  }
  m_bDisjoint = m_bSet || pList->OccurrencesDisjoint();
}

bool Matcher::FindFirst(const KMemory& kMem, unsigned long long ullOffset,
                        unsigned long long ullSize, Hit* pHit) const {
  unsigned long long ullFound = KMemory::SizeToEnd;
  int lResult;
  *pHit = Hit();
  if (m_bSet) {
    lResult =
        kMem.BytesFind(&ullFound, &pHit->ucByte, m_aSet.data(), m_aSet.size(), ullOffset, ullSize);
    pHit->ullLength = 1;
  } else if (IsList()) {
    lResult = kMem.BlocksFind(&ullFound, &pHit->ullIndex, m_pList->RecordsGet(),
                              m_pList->CountGet(), ullOffset, ullSize);
    pHit->ullLength = m_pList->PatternGet(static_cast<size_t>(pHit->ullIndex)).size();
  } else {
    const Bytes& aPattern = m_pList->PatternGet(0);
    lResult = kMem.BlockFind(&ullFound, aPattern.data(), aPattern.size(), ullOffset, ullSize);
    pHit->ullLength = aPattern.size();
  }
  LibraryCheck(lResult, "-", "find");
  pHit->ullOffset = ullFound;
  return ullFound != KMemory::SizeToEnd;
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
    lResult = kMem.BlocksFindLast(&ullFound, &pHit->ullIndex, m_pList->RecordsGet(),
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

unsigned long long Matcher::Count(const KMemory& kMem, unsigned long long ullOffset,
                                  unsigned long long ullSize) const {
  unsigned long long ullCount = 0;
  int lResult;
  if (m_bSet) {
    lResult = kMem.BytesCountGet(&ullCount, m_aSet.data(), m_aSet.size(), ullOffset, ullSize);
  } else if (IsList()) {
    lResult = kMem.BlocksCountGet(&ullCount, nullptr, m_pList->RecordsGet(), m_pList->CountGet(),
                                  ullOffset, ullSize);
  } else {
    const Bytes& aPattern = m_pList->PatternGet(0);
    lResult = kMem.BlockCountGet(&ullCount, aPattern.data(), aPattern.size(), ullOffset, ullSize);
  }
  LibraryCheck(lResult, "-", "count");
  return ullCount;
}

}  // namespace kmem
