// kmem: the search members behind find, count and the streaming scan, and the substitution
// and suppression members behind replace and remove.

#include "matcher.h"

#include <string.h>

#include <algorithm>
#include <functional>

#include "failure.h"

namespace kmem {

// Keeps the raw list pointer, which the search and edit methods go on using, so the list must
// outlive the matcher. With bSet the patterns lose their boundaries: their bytes are merged into
// m_aSet, and emptiness is then judged on that set instead of on the number of patterns.
Matcher::Matcher(PatternList* pList, bool bSet) : m_pList(pList), m_bSet(bSet) {
  if (m_bSet) m_aSet = pList->AllBytes();
  if (m_bSet ? m_aSet.empty() : pList->CountGet() == 0) {
    UsageFail("nothing to look for: give a pattern with -e, -x or -f");
  }
  // A set's occurrences are single bytes and cannot overlap; for patterns the list has to work it
  // out.
  m_bDisjoint = m_bSet || pList->OccurrencesDisjoint();
  m_aRecords.assign(pList->RecordsGet(), pList->RecordsGet() + pList->CountGet());
}

// For a byte set worked out by the caller. m_aRecords stays empty, which is fine because each
// method tests m_bSet before it turns to the records; the list still supplies the replacement byte
// in Substitute.
Matcher::Matcher(PatternList* pList, const Bytes& aSet)
    : m_pList(pList), m_bSet(true), m_bDisjoint(true), m_aSet(aSet) {
  if (m_aSet.empty()) UsageFail("nothing to look for: the set holds no byte value");
}

// Returns whether there was an occurrence. *pHit is reset and partly filled either way, so its
// fields mean something only after true.
bool Matcher::FindLast(const KMemory& kMem, unsigned long long ullOffset,
                       unsigned long long ullSize, Hit* pHit) const {
  // SizeToEnd doubles as the sign for "not found", which the return line tests.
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
    // The patterns of a list may differ in length, so the length comes from the pattern whose
    // index the library reported.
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

// Fills *pBatch with the first occurrences of the range, at most kHitBatchMax, and returns how
// many. A full batch may mean there are more: the caller then searches again from the end of the
// last hit. aucBytes is written for a set only and aullIndexes for a list only, so read a batch
// through HitAt.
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

// Turns entry uIndex of a batch that this matcher filled into a Hit, reading just the arrays
// FindEach wrote for this kind of search. For a single pattern the index keeps its default.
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

// The library counts by itself here, so no batch is filled and kHitBatchMax sets no limit.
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

namespace {

// The library call's failure in kmem's words: a range outside the data is a usage failure,
// anything else (a result too large to hold) an I/O one.
void EditCheck(int lResult, const std::string& sWhat) {
  if (lResult == KMemory::ErrorCode_None) return;
  if (lResult == KMemory::ErrorCode_Allocation)
    IoFail(sWhat + ": the result cannot be held in memory");
  if (lResult == KMemory::ErrorCode_OffsetLimit)
    UsageFail(sWhat + ": the range is past the end of the data");
  LibraryCheck(lResult, "-", sWhat);
}

// The bytes of the range an edit works on, checked against the data.
unsigned long long EditSpanGet(const KMemory& kMem, unsigned long long ullOffset,
                               unsigned long long ullSize, const std::string& sWhat) {
  unsigned long long ullSpan = ullSize;
  // SizeToEnd is turned into a real byte count, because the callers add the span to the offset and
  // compare against it; the marker itself would wrap around.
  if (ullSize == KMemory::SizeToEnd) EditCheck(kMem.SizeGet(&ullSpan, ullOffset), sWhat);
  const int lStatus =
      ullSpan == 0 ? KMemory::OffsetStatus_Inside : kMem.OffsetStatusSizeGet(ullOffset, ullSpan);
  // Both statuses end as the same failure: a range that runs over the end is refused, not
  // shortened to fit.
  if (lStatus == KMemory::OffsetStatus_Outside || lStatus == KMemory::OffsetStatus_Overrun) {
    EditCheck(KMemory::ErrorCode_OffsetLimit, sWhat);
  }
  return ullSpan;
}

}  // namespace

// Gives the offset just past the ullMax-th occurrence, or the end of the range when there are
// fewer. ullSize must be a real size, not SizeToEnd, since it is added to the offset. An ullMax of
// 0 would give the whole range, so callers return before that case.
unsigned long long Matcher::EndOfFirst(const KMemory& kMem, unsigned long long ullOffset,
                                       unsigned long long ullSize,
                                       unsigned long long ullMax) const {
  HitBatch batch;
  unsigned long long ullAt = ullOffset, ullEnd = ullOffset + ullSize;
  while (ullMax != 0 && ullAt < ullEnd) {
    const size_t uFound = FindEach(kMem, ullAt, ullEnd - ullAt, &batch);
    if (uFound == 0) break;
    const size_t uTake = static_cast<size_t>(std::min<unsigned long long>(uFound, ullMax));
    ullMax -= uTake;
    // The next search starts after the last occurrence taken, so nothing is counted twice or found
    // overlapping it.
    ullAt = batch.aullOffsets[uTake - 1] + LengthAt(batch, uTake - 1);
    if (ullMax == 0) return ullAt;
    // A batch that is not full means the range holds no more.
    if (uFound < kHitBatchMax) break;
  }
  return ullEnd;
}

unsigned long long Matcher::Substitute(KMemory& kMem, unsigned long long ullOffset,
                                       unsigned long long ullSize, unsigned long long ullMax,
                                       const std::string& sWhat) const {
  // The range is checked before the early return, so a range past the end is reported even when
  // ullMax is 0.
  unsigned long long ullSpan = EditSpanGet(kMem, ullOffset, ullSize, sWhat);
  if (ullMax == 0 || ullSpan == 0) return 0;
  unsigned long long ullCount = 0;
  const bool bAll = ullMax == KMemory::SizeToEnd;
  if (m_bSet) {
    // A limit on a set is kept by shortening the range. With matching bytes at 10, 14 and 20,
    // offset 8 and ullMax 2, EndOfFirst gives 15, so the edit covers 7 bytes and leaves the byte
    // at 20 alone.
    if (!bAll) ullSpan = EndOfFirst(kMem, ullOffset, ullSpan, ullMax) - ullOffset;
    // A set is replaced by one byte, the first of replacement 0, which must therefore exist and
    // not be empty.
    EditCheck(kMem.BytesSubstitute(&ullCount, m_pList->ReplacementGet(0)[0], m_aSet.data(),
                                   m_aSet.size(), ullOffset, ullSpan),
              sWhat);
    return ullCount;
  }
  // The library members used below take one replacement for all patterns and search the data as it
  // stands. Folded patterns need a folded copy to search, and differing replacements must be
  // chosen per hit, so both go to Rebuild.
  if (FoldedGet() || !m_pList->ReplacementUniform()) {
    return Rebuild(kMem, ullOffset, ullSpan, ullMax, true, sWhat);
  }
  const Bytes& aWith = m_pList->ReplacementGet(0);
  int lResult;
  if (IsList()) {
    lResult =
        bAll ? kMem.BlocksSubstitute(&ullCount, aWith.data(), aWith.size(), m_aRecords.data(),
                                     m_aRecords.size(), ullOffset, ullSpan)
             : kMem.BlocksSubstituteFirst(&ullCount, ullMax, aWith.data(), aWith.size(),
                                          m_aRecords.data(), m_aRecords.size(), ullOffset, ullSpan);
  } else if (bAll && m_pList->PatternGet(0).size() == 1 && aWith.size() == 1) {
    // One byte for one byte: the in-place member (the block member builds a new block).
    lResult =
        kMem.ByteSubstitute(&ullCount, aWith[0], m_pList->PatternGet(0)[0], ullOffset, ullSpan);
  } else {
    const Bytes& aPattern = m_pList->PatternGet(0);
    lResult = bAll
                  ? kMem.BlockSubstitute(&ullCount, aWith.data(), aWith.size(), aPattern.data(),
                                         aPattern.size(), ullOffset, ullSpan)
                  : kMem.BlockSubstituteFirst(&ullCount, ullMax, aWith.data(), aWith.size(),
                                              aPattern.data(), aPattern.size(), ullOffset, ullSpan);
  }
  EditCheck(lResult, sWhat);
  return ullCount;
}

// Follows the same path as Substitute, but with no replacements to differ, folding alone leads to
// Rebuild.
unsigned long long Matcher::Suppress(KMemory& kMem, unsigned long long ullOffset,
                                     unsigned long long ullSize, unsigned long long ullMax,
                                     const std::string& sWhat) const {
  unsigned long long ullSpan = EditSpanGet(kMem, ullOffset, ullSize, sWhat);
  if (ullMax == 0 || ullSpan == 0) return 0;
  unsigned long long ullCount = 0;
  const bool bAll = ullMax == KMemory::SizeToEnd;
  if (m_bSet) {
    // As in Substitute, the range ends right after the last byte to remove.
    if (!bAll) ullSpan = EndOfFirst(kMem, ullOffset, ullSpan, ullMax) - ullOffset;
    EditCheck(kMem.BytesSuppress(&ullCount, m_aSet.data(), m_aSet.size(), ullOffset, ullSpan),
              sWhat);
    return ullCount;
  }
  if (FoldedGet()) return Rebuild(kMem, ullOffset, ullSpan, ullMax, false, sWhat);
  int lResult;
  if (IsList()) {
    lResult = bAll ? kMem.BlocksSuppress(&ullCount, nullptr, m_aRecords.data(), m_aRecords.size(),
                                         ullOffset, ullSpan)
                   : kMem.BlocksSuppressFirst(&ullCount, nullptr, ullMax, m_aRecords.data(),
                                              m_aRecords.size(), ullOffset, ullSpan);
  } else if (bAll && m_pList->PatternGet(0).size() == 1) {
    // One byte: the in-place compaction, several times faster than the block member's copies.
    lResult = kMem.ByteSuppress(&ullCount, m_pList->PatternGet(0)[0], ullOffset, ullSpan);
  } else {
    const Bytes& aPattern = m_pList->PatternGet(0);
    lResult =
        bAll ? kMem.BlockSuppress(&ullCount, aPattern.data(), aPattern.size(), ullOffset, ullSpan)
             : kMem.BlockSuppressFirst(&ullCount, ullMax, aPattern.data(), aPattern.size(),
                                       ullOffset, ullSpan);
  }
  EditCheck(lResult, sWhat);
  return ullCount;
}

// Finds the occurrences and builds the whole result in a new block, then swaps it in. Sets never
// come here, as both callers handle them first. ullSize must be the checked, real span.
unsigned long long Matcher::Rebuild(KMemory& kMem, unsigned long long ullOffset,
                                    unsigned long long ullSize, unsigned long long ullMax,
                                    bool bReplace, const std::string& sWhat) const {
  // The range searched: a folded copy, or the data itself. Offsets below are in it.
  KMemory kFolded;
  const KMemory* pkSearched = &kMem;
  unsigned long long ullBase = ullOffset;
  if (FoldedGet()) {
    EditCheck(kFolded.SizeSet(ullSize), sWhat);
    // Only the copy is folded. The result is assembled from kMem, so bytes outside the occurrences
    // keep their case.
    memcpy(kFolded.PointerUCharGet(0), kMem.PointerUCharGet(ullOffset),
           static_cast<size_t>(ullSize));
    Prepare(kFolded.PointerUCharGet(0), static_cast<size_t>(ullSize));
    pkSearched = &kFolded;
    ullBase = 0;
  }
  // Each pass walks the same occurrences: the first counts the result's size, the second
  // copies. onHit(offset in the data, length, index).
  auto walk =
      [&](const std::function<void(unsigned long long, unsigned long long, size_t)>& onHit) {
        HitBatch batch;
        unsigned long long ullAt = 0, ullLeft = ullMax;
        while (ullLeft != 0 && ullAt < ullSize) {
          const size_t uFound = FindEach(*pkSearched, ullBase + ullAt, ullSize - ullAt, &batch);
          const size_t uTake = static_cast<size_t>(std::min<unsigned long long>(uFound, ullLeft));
          for (size_t k = 0; k < uTake; ++k) {
            const Hit hit = HitAt(batch, k);
            // Converts a hit to an offset in the data. With a range at 100, a folded copy gives 5
            // - 0 + 100 = 105, and a search of the data itself gives 105 - 100 + 100 = 105.
            onHit(hit.ullOffset - ullBase + ullOffset, hit.ullLength,
                  static_cast<size_t>(hit.ullIndex));
          }
          // SizeToEnd means no limit and must stay as it is, not count down.
          if (ullLeft != KMemory::SizeToEnd) ullLeft -= uTake;
          if (uTake == 0 || uFound < kHitBatchMax) break;
          const Hit lastHit = HitAt(batch, uTake - 1);
          ullAt = lastHit.ullOffset - ullBase + lastHit.ullLength;
        }
      };
  unsigned long long ullCount = 0, ullRemoved = 0, ullAdded = 0;
  walk([&](unsigned long long, unsigned long long ullLength, size_t uIndex) {
    ++ullCount;
    ullRemoved += ullLength;
    if (bReplace) ullAdded += m_pList->ReplacementGet(uIndex).size();
  });
  // Nothing has been allocated for the result or changed yet, so the data stays as it was.
  if (ullCount == 0) return 0;
  const unsigned long long ullOldSize = kMem.SizeGet();
  // Tests the growth by subtraction, because the new size itself could wrap. Old size 10 with 2
  // bytes removed and 5 added grows by 3, which has to fit in what is left above 10.
  if (ullAdded > ullRemoved && ullAdded - ullRemoved > ~0ull - ullOldSize) {
    IoFail(sWhat + ": the result cannot be held in memory");
  }
  // Subtracting first cannot go below zero: the occurrences do not overlap and lie within the
  // data.
  const unsigned long long ullNewSize = ullOldSize - ullRemoved + ullAdded;
  KMemory kOut;
  if (ullNewSize != 0) EditCheck(kOut.SizeSet(ullNewSize), sWhat);
  // A null pucOut is never written through: a result of size 0 means that the occurrences cover
  // all the data and add no bytes.
  unsigned char* pucOut = ullNewSize != 0 ? kOut.PointerUCharGet(0) : nullptr;
  const unsigned char* pucIn = kMem.PointerUCharGet(0);
  unsigned long long ullFrom = 0;  // the first byte of the data not yet copied
  walk([&](unsigned long long ullAt, unsigned long long ullLength, size_t uIndex) {
    // Copies the untouched bytes between the previous occurrence and this one. The first gap
    // starts at byte 0, so what precedes the range is carried over too.
    if (ullAt != ullFrom) memcpy(pucOut, pucIn + ullFrom, static_cast<size_t>(ullAt - ullFrom));
    pucOut += ullAt - ullFrom;
    if (bReplace) {
      const Bytes& aWith = m_pList->ReplacementGet(uIndex);
      if (!aWith.empty()) memcpy(pucOut, aWith.data(), aWith.size());
      pucOut += aWith.size();
    }
    ullFrom = ullAt + ullLength;
  });
  // The tail after the last occurrence, including what lies beyond the range or the ullMax limit.
  if (ullOldSize > ullFrom)
    memcpy(pucOut, pucIn + ullFrom, static_cast<size_t>(ullOldSize - ullFrom));
  if (ullNewSize == 0) {
    kMem.Empty();
  } else {
    // kMem changes only at this last step, so a failure reported earlier leaves the data whole.
    kMem.ObjectSwap(kOut);
  }
  return ullCount;
}

}  // namespace kmem
