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
  // The first uMax (at most kEachMax) occurrences in the range, in order and without overlap
  // (those Count counts), into pHits; returns how many: fewer than uMax when the range holds
  // no more.
  static constexpr size_t kEachMax = 256;
  size_t FindEach(const KMemory& kMem, unsigned long long ullOffset, unsigned long long ullSize,
                  Hit* pHits, size_t uMax) const;
  // The occurrences without overlap in the range, each search resuming behind the last one.
  unsigned long long Count(const KMemory& kMem, unsigned long long ullOffset,
                           unsigned long long ullSize) const;

 private:
  PatternList* m_pList;
  mutable std::vector<KMemory::SC_BLOCK> m_aRecords;  // the list's, for this matcher's searches
  bool m_bSet;
  bool m_bDisjoint;
  Bytes m_aSet;
};

}  // namespace kmem

#endif  // KMEM_MATCHER_H_
