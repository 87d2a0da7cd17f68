// kmem: find and count over a regular file by several threads at once. The range is cut into
// segments; a worker takes the next segment and reads it piece by piece with positioned reads,
// each piece with the longest pattern's length minus one bytes past it, so that every
// occurrence that begins in the piece lies wholly in what was read, and scans the piece while
// it is still in the cache of the core that read it. On a machine of two or more cores the
// reading and the scanning of different segments run side by side.
//
// Only for occurrences that cannot overlap (Matcher::DisjointGet): then the occurrences that
// begin in a piece do not depend on where the search before it stopped, and each piece is
// decided on its own. The results are put together in file order: occurrence lines are written
// segment after segment, and a failure (a read error, a file that shrank) is reported after
// the lines of everything read before it, as the chunked scan on one thread does.

#ifndef KMEM_PARALLEL_SCAN_H_
#define KMEM_PARALLEL_SCAN_H_

#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "file_io.h"
#include "hit_sink.h"
#include "matcher.h"
#include "progress.h"

namespace kmem {

class ParallelScan {
 public:
  // How many workers should scan ullLength bytes of pInput from where the range begins: 0 when
  // the scan is better left to one thread (the input is not a regular file, occurrences may
  // overlap, a pattern is longer than a piece, the range holds fewer than a few segments, or
  // uThreads is 1). Otherwise uThreads (-j: by default the processors the process may run on),
  // or KMEM_WORKERS from the environment (for tests: 1 keeps every scan on one thread, more
  // than the processors still start that many).
  static unsigned WorkersFor(const Input& input, unsigned long long ullLength,
                             const Matcher& matcher, unsigned uThreads);

  // Scans [ullOffset, ullOffset + ullLength) of pInput, which holds that range (the range was
  // checked against its size), with uWorkers threads (at least 2).
  ParallelScan(const Input& input, unsigned long long ullOffset, unsigned long long ullLength,
               const Matcher& matcher, Progress* pProgress, unsigned uWorkers);
  ParallelScan(const ParallelScan&) = delete;
  ParallelScan& operator=(const ParallelScan&) = delete;

  // The occurrences without overlap.
  unsigned long long Count();
  // Hands each occurrence, in order, to *pSink; returns how many there were. REQUIRES:
  // nothing else is written to standard output meanwhile.
  unsigned long long FindAll(HitSink* pSink);

 private:
  // One segment's results, kept until every segment before it is written.
  struct Results {
    unsigned long long ullCount = 0;  // occurrences
    std::unique_ptr<char[]> pcLines;  // their lines not yet written
    size_t uLines = 0;                // bytes of pcLines in use
    std::exception_ptr failure;       // what stopped the segment after the lines above
  };

  void Run(HitSink* pSink);
  // A worker: takes segments until there are none left or a failure stops the scan.
  void Work(unsigned uWorker);
  // Reads and scans one segment into *pResults, which holds what was decided before a failure
  // when one is thrown; lines beyond the buffer are written as soon as it is the segment's turn.
  void SegmentScan(unsigned long long ullSegment, unsigned uWorker, Results* pResults);
  // Waits until every segment before ullSegment is written; false when the scan stopped.
  bool TurnWait(unsigned long long ullSegment);
  // Hands a segment's results over and writes all results whose turn has come.
  void Deliver(unsigned long long ullSegment, Results results);
  std::unique_ptr<char[]> LineBufferTake();

  const Input& m_input;
  const unsigned long long m_ullOffset;
  const unsigned long long m_ullLength;
  Progress* m_pProgress;
  const unsigned m_uWorkers;
  const size_t m_uPiece;    // what one read brings (see parallel_scan.cpp)
  const size_t m_uSegment;  // what one worker takes at a time
  const unsigned long long m_ullSegments;
  HitSink* m_pSink = nullptr;  // FindAll's sink; null for Count
  size_t m_uLinesBuffer = 0;   // the size of a segment's line buffer
  // Each worker's read buffer, and its own matcher (a list search writes the matcher's records).
  std::vector<KMemory> m_akBuffers;
  std::vector<Matcher> m_aMatchers;

  std::mutex m_mutex;  // guards what follows
  std::condition_variable m_changed;
  unsigned long long m_ullNextSegment = 0;  // the next segment a worker takes
  unsigned long long m_ullTurn = 0;         // the first segment whose results are not written
  std::map<unsigned long long, Results> m_waiting;  // delivered before their turn
  bool m_bWriting = false;                          // a worker is writing delivered results
  bool m_bStopped = false;                          // a failure ended the scan
  std::exception_ptr m_failure;
  unsigned long long m_ullTotal = 0;                // occurrences written or counted
  std::vector<std::unique_ptr<char[]>> m_apcSpare;  // line buffers to reuse
};

}  // namespace kmem

#endif  // KMEM_PARALLEL_SCAN_H_
