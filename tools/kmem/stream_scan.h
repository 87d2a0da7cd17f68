// kmem: find and count over an input of any size, read in chunks. Consecutive chunks overlap
// by the longest pattern's length minus one, so an occurrence that straddles a chunk boundary
// lies wholly in the later chunk; each occurrence is reported once, with its offset in the
// file, and the answers equal those of the search members on the whole range in memory.

#ifndef KMEM_STREAM_SCAN_H_
#define KMEM_STREAM_SCAN_H_

#include <functional>
#include <string>

#include "file_io.h"
#include "hit_sink.h"
#include "matcher.h"
#include "progress.h"

namespace kmem {

// The range of the input a command reads: from the --offset for the --length (bLengthGiven
// false, or a length of SizeToEnd: to the end). One rule for every command: an offset past the
// end is a usage failure naming the file, whatever the length; so is a range that ends past
// the end; a zero length reads nothing.
// A negative --offset (bFromEnd) counts back from the end: RangeResolve turns it into an
// offset from the start once the input is open; the functions below take resolved ranges.
struct StreamRange {
  unsigned long long ullOffset = 0;
  unsigned long long ullLength = 0;
  bool bLengthGiven = false;
  bool bFromEnd = false;
};

// The range with an offset from the end turned into one from the start: a usage failure naming
// the input when its size is not known or the offset reaches before its start.
StreamRange RangeResolve(const Input& input, const StreamRange& range);
// The bytes the range holds, checked against the size of a regular file, without reading:
// KMemory::SizeToEnd for "to the end" of an input of unknown size.
unsigned long long StreamRangeCheck(const Input& input, const StreamRange& range);
// Checks the range and passes over the bytes before it. Returns how many bytes the range holds
// (KMemory::SizeToEnd: to the end of an input of unknown size); *pbEmpty is set for a zero
// length, which reads nothing.
unsigned long long StreamRangeOpen(Input* pInput, const StreamRange& range, bool* pbEmpty);
// The usage failures of a range that ends past the end of the input, and of an offset past the
// end of an input of unknown size.
[[noreturn]] void StreamRangeShortFail(const Input& input, const StreamRange& range);
[[noreturn]] void StreamRangeOffsetFail(const Input& input, const StreamRange& range);

class StreamScan {
 public:
  // uThreads: the most threads a scan of a regular file may use (parallel_scan.h).
  StreamScan(Input* pInput, const StreamRange& range, const Matcher& matcher, Progress* pProgress,
             unsigned uThreads = 1);

  // Each occurrence in order, without overlap (what Count counts), offsets in the input;
  // stops early when onHit returns false.
  void FindAll(const std::function<bool(const Hit&)>& onHit);
  // Hands each occurrence, as FindAll finds them, to *pSink; returns how many there were.
  // Where it pays, several threads scan the input (parallel_scan.h).
  unsigned long long FindAll(HitSink* pSink);
  // The last occurrence (the highest offset where one begins); false when there is none.
  bool FindLast(Hit* pHit);
  // The occurrences without overlap; several threads where it pays.
  unsigned long long Count();

 private:
  enum class Mode { kAll, kLast, kCount };
  // Checks the range and passes over the bytes before it; returns the bytes it holds (0 for
  // an empty range; KMemory::SizeToEnd when unknown).
  unsigned long long RangeOpen();
  // Reads the ullLeft bytes of the range chunk by chunk and scans each on this thread; see
  // stream_scan.cpp.
  void Run(Mode mode, unsigned long long ullLeft, const std::function<bool(const Hit&)>& onHit,
           Hit* pLast, bool* pbLast, unsigned long long* pullCount);

  Input* m_pInput;
  StreamRange m_range;
  const Matcher& m_matcher;
  Progress* m_pProgress;
  unsigned m_uThreads;
};

}  // namespace kmem

#endif  // KMEM_STREAM_SCAN_H_
