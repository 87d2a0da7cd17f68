// kmem: what find, count, replace and remove look for, over the library's search and edit
// members: a set of byte values (--set: the Bytes members), one pattern (the Block members) or
// a list of patterns, longest first at a position (the Blocks members). The matcher is the one
// place that picks among them; the scans and the edits only say what to do on which bytes.
//
// With a case-folded pattern list (--ignore-case), the patterns are stored folded and the
// searched bytes must be folded as well: a scan folds each buffer it reads with Prepare before
// searching it (the offsets stay those of the data). The edits fold a copy themselves.

#ifndef KMEM_MATCHER_H_
#define KMEM_MATCHER_H_

#include <string>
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
  // pList must outlive the matcher and its copies. With bSet, the set is every byte of the
  // patterns. A usage failure for nothing to look for.
  Matcher(PatternList* pList, bool bSet);
  // A set search for the bytes of aSet (SetParse), with pList's replacements.
  Matcher(PatternList* pList, const Bytes& aSet);

  // The bytes searched must be folded (see above).
  bool FoldedGet() const { return !m_bSet && m_pList->FoldedGet(); }
  // Makes freshly read bytes searchable: folds them for a folded list, else nothing.
  void Prepare(unsigned char* pucBytes, size_t uSize) const {
    if (FoldedGet()) CaseFold(pucBytes, uSize);
  }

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

  // The edits. Each replaces (Substitute: with each pattern's replacement; for a set the one
  // byte of the first) or removes (Suppress) the first ullMax occurrences in [ullOffset,
  // ullOffset + ullSize) of kMem (ullSize may be KMemory::SizeToEnd; ullMax SizeToEnd: all of
  // them), the occurrences being those FindEach finds there, and returns how many. Bytes
  // behind the range follow it. The data is taken as it is (not folded): a folded search runs
  // on a folded copy. A usage failure naming sWhat for a range outside kMem, an I/O one when
  // the result cannot be held. REQUIRES for Substitute: the list has replacements.
  unsigned long long Substitute(KMemory& kMem, unsigned long long ullOffset,
                                unsigned long long ullSize, unsigned long long ullMax,
                                const std::string& sWhat) const;
  unsigned long long Suppress(KMemory& kMem, unsigned long long ullOffset,
                              unsigned long long ullSize, unsigned long long ullMax,
                              const std::string& sWhat) const;

 private:
  // Substitute and Suppress where no one library call does the work: occurrences found one by
  // one (on a folded copy where needed), the result built in a new block.
  unsigned long long Rebuild(KMemory& kMem, unsigned long long ullOffset,
                             unsigned long long ullSize, unsigned long long ullMax, bool bReplace,
                             const std::string& sWhat) const;
  // The end of the ullMax-th occurrence of [ullOffset, ullOffset + ullSize) of kMem (searched
  // as it is), or the range's end when it holds fewer.
  unsigned long long EndOfFirst(const KMemory& kMem, unsigned long long ullOffset,
                                unsigned long long ullSize, unsigned long long ullMax) const;

  PatternList* m_pList;
  mutable std::vector<KMemory::SC_BLOCK> m_aRecords;  // the list's, for this matcher's searches
  bool m_bSet;
  bool m_bDisjoint;
  Bytes m_aSet;
};

}  // namespace kmem

#endif  // KMEM_MATCHER_H_
