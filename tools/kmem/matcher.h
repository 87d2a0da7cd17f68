// kmem: what find, count, replace and remove look for, over the library's search members: a
// set of byte values (--set: the Bytes members), one pattern (the Block members) or a list of
// patterns, longest first at a position (the Blocks members).

#ifndef KMEM_MATCHER_H_
#define KMEM_MATCHER_H_

#include <vector>

#include "k_memory.h"
#include "pattern.h"

namespace kmem {

// One occurrence: its offset in the object, the pattern's index in the list (0 for one
// pattern or a set), its length, and for a set the byte found.
struct Hit {
  unsigned long long ullOffset = 0;
  unsigned long long ullIndex = 0;
  unsigned long long ullLength = 0;
  unsigned char ucByte = 0;
};

// The occurrences one FindEach call finds, in columns as the library's each-occurrence members
// return them: the offsets in the object, and the pattern's index in the list (a list search)
// or the byte found (a set search). A scan loop reads the offsets alone; a Hit is built only
// where one is needed.
constexpr size_t kHitBatchMax = 256;
struct HitBatch {
  unsigned long long aullOffsets[kHitBatchMax];
  unsigned long long aullIndexes[kHitBatchMax];
  unsigned char aucBytes[kHitBatchMax];
};

// A matcher serves one search at a time: a list search writes the work fields of the matcher's
// own copy of the list's records. A copy of a matcher searches independently of it (one for
// each thread).
class Matcher {
 public:
  // pList must outlive the matcher and its copies. A usage failure for a set without bytes.
  Matcher(PatternList* pList, bool bSet);

  bool IsSet() const { return m_bSet; }
  bool IsList() const { return !m_bSet && m_pList->CountGet() > 1; }
  // The longest occurrence possible: 1 for a set.
  unsigned long long LongestGet() const { return m_bSet ? 1 : m_pList->LongestGet(); }
  // No two occurrences can overlap (always so for a set).
  bool DisjointGet() const { return m_bDisjoint; }
  const Bytes& SetBytesGet() const { return m_aSet; }
  PatternList& ListGet() const { return *m_pList; }

  // The last occurrence (the highest offset where one begins) in [ullOffset, ullOffset +
  // ullSize) of kMem. REQUIRES (here and below): the range lies inside the workspace.
  bool FindLast(const KMemory& kMem, unsigned long long ullOffset, unsigned long long ullSize,
                Hit* pHit) const;
  // The first kHitBatchMax occurrences in the range, in order and without overlap (those
  // Count counts), into *pBatch; returns how many: fewer when the range holds no more. Of a set
  // search the batch's indexes are not set, of the others its bytes.
  size_t FindEach(const KMemory& kMem, unsigned long long ullOffset, unsigned long long ullSize,
                  HitBatch* pBatch) const;
  // The length of the uIndex-th occurrence of a batch, and the occurrence as a Hit.
  unsigned long long LengthAt(const HitBatch& batch, size_t uIndex) const {
    if (m_bSet) return 1;
    return IsList() ? m_pList->PatternGet(static_cast<size_t>(batch.aullIndexes[uIndex])).size()
                    : m_pList->PatternGet(0).size();
  }
  Hit HitAt(const HitBatch& batch, size_t uIndex) const;
  // The occurrences without overlap in the range, each search resuming behind the last one.
  unsigned long long Count(const KMemory& kMem, unsigned long long ullOffset,
                           unsigned long long ullSize) const;

  // The edits: the occurrences in the range that Count counts, or only the first ullMax of
  // them (SizeToEnd: all), become aWith (for a set, one byte unless ullMax is given) or go.
  // *pullCount receives how many; returns the library's result code.
  int Substitute(KMemory& kMem, unsigned long long* pullCount, const Bytes& aWith,
                 unsigned long long ullMax, unsigned long long ullOffset,
                 unsigned long long ullSize) const;
  int Suppress(KMemory& kMem, unsigned long long* pullCount, unsigned long long ullMax,
               unsigned long long ullOffset, unsigned long long ullSize) const;

 private:
  PatternList* m_pList;
  mutable std::vector<KMemory::SC_BLOCK> m_aRecords;  // the list's, for this matcher's searches
  bool m_bSet;
  // The set's bytes as one-byte records, for the list members that stop after a number of
  // occurrences (the set members have no such form).
  std::vector<KMemory::SC_BLOCK> SetRecordsGet() const;

  bool m_bDisjoint;
  Bytes m_aSet;
};

}  // namespace kmem

#endif  // KMEM_MATCHER_H_
