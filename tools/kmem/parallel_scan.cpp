// kmem: the scan by several threads.
//
// Segment k is [k * segment, (k + 1) * segment) of the range (the last one ends with the
// range), read and scanned in pieces: each piece with up to longest - 1 bytes past it (never
// past the range) in the worker's own buffer, where the occurrences that begin in the piece are
// decided.
//
// Results are written in segment order. A worker delivers its segment's results; the first
// worker to find the next segment's results delivered writes them, and those of the segments
// after it that are waiting, one by one (m_bWriting: one writer at a time). A segment with more
// lines than its buffer holds waits for its turn and then writes them itself. A worker takes a
// new segment only while it is fewer than 2 * workers segments ahead of the one to be written,
// which bounds the memory that waiting results hold.

#include "parallel_scan.h"

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "failure.h"

namespace kmem {

namespace {

// A segment's lines are written when they reach this size; a batch of lines is formatted at
// once, so the buffer keeps room for a whole batch beyond it.
constexpr size_t kLinesFlushSize = size_t{1} << 20;
// Fewer segments than this are scanned on one thread: starting threads would cost more than
// they save.
constexpr unsigned long long kSegmentsMin = 4;
// A segment is read and scanned in pieces of at most kPieceMax bytes (or the chunk size, when
// smaller): a piece is scanned while the cache still holds it, which a piece as large as the
// cache is not, as the read passes the file's pages through the cache too. (Measured: a 1 MiB
// piece takes three times as long to scan right after its read as it does again.)
constexpr size_t kPieceMax = size_t{256} << 10;
constexpr size_t kPiecesPerSegment = 4;

size_t PieceSizeGet() { return std::min(ChunkSizeGet(), kPieceMax); }

}  // namespace

unsigned ParallelScan::WorkersFor(const Input& input, unsigned long long ullLength,
                                  const Matcher& matcher, unsigned uThreads) {
  // A pattern longer than a piece would have each piece read more than once over.
  if (!input.SizeKnown() || !matcher.DisjointGet() || matcher.LongestGet() - 1 > PieceSizeGet()) {
    return 0;
  }
  unsigned uWorkers = uThreads;
  const char* pszWorkers = getenv("KMEM_WORKERS");
  if (pszWorkers != nullptr && *pszWorkers != '\0') {
    char* pszEnd = nullptr;
    const unsigned long ulValue = strtoul(pszWorkers, &pszEnd, 10);
    if (*pszEnd == '\0' && ulValue >= 1 && ulValue <= 64) uWorkers = static_cast<unsigned>(ulValue);
  }
  if (uWorkers < 2 || ullLength / (PieceSizeGet() * kPiecesPerSegment) < kSegmentsMin) return 0;
  return uWorkers;
}

ParallelScan::ParallelScan(const Input& input, unsigned long long ullOffset,
                           unsigned long long ullLength, const Matcher& matcher,
                           Progress* pProgress, unsigned uWorkers)
    : m_input(input),
      m_ullOffset(ullOffset),
      m_ullLength(ullLength),
      m_pProgress(pProgress),
      m_uWorkers(uWorkers),
      m_uPiece(PieceSizeGet()),
      m_uSegment(m_uPiece * kPiecesPerSegment),
      m_ullSegments((ullLength + m_uSegment - 1) / m_uSegment),
      m_akBuffers(uWorkers),
      m_aMatchers(uWorkers, matcher) {
  const unsigned long long ullBuffer = m_uPiece + (matcher.LongestGet() - 1);
  for (KMemory& kBuffer : m_akBuffers) {
    if (kBuffer.SizeSet(ullBuffer) != KMemory::ErrorCode_None) {
      IoFail(FileLabel(input.PathGet()) + ": no memory for a read buffer of " +
             std::to_string(ullBuffer) + " bytes");
    }
  }
}

unsigned long long ParallelScan::Count() {
  Run(nullptr);
  return m_ullTotal;
}

unsigned long long ParallelScan::FindAll(HitSink* pSink) {
  Run(pSink);
  return m_ullTotal;
}

void ParallelScan::Run(HitSink* pSink) {
  m_pSink = pSink;
  if (pSink != nullptr) {
    m_uLinesBuffer = kLinesFlushSize + kHitBatchMax * pSink->TextMaxGet();
  }
  m_pProgress->Stage("scanning", m_ullLength);
  std::vector<std::thread> aThreads;
  aThreads.reserve(m_uWorkers);  // no allocation once a thread runs
  for (unsigned uWorker = 1; uWorker < m_uWorkers; ++uWorker) {
    try {
      aThreads.emplace_back(&ParallelScan::Work, this, uWorker);
    } catch (const std::system_error&) {
      break;  // no more threads: the ones started and this one do the work
    }
  }
  Work(0);
  for (std::thread& thread : aThreads) thread.join();
  if (m_failure) std::rethrow_exception(m_failure);
}

void ParallelScan::Work(unsigned uWorker) {
  try {
    for (;;) {
      unsigned long long ullSegment;
      {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] {
          return m_bStopped || m_ullNextSegment >= m_ullSegments ||
                 m_ullNextSegment - m_ullTurn < 2ull * m_uWorkers;
        });
        if (m_bStopped || m_ullNextSegment >= m_ullSegments) return;
        ullSegment = m_ullNextSegment++;
      }
      Results results;
      try {
        SegmentScan(ullSegment, uWorker, &results);
      } catch (...) {
        results.failure = std::current_exception();
      }
      Deliver(ullSegment, std::move(results));
    }
  } catch (...) {
    // Only bookkeeping can get here (no memory for a waiting segment's place): the scan stops.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_failure) m_failure = std::current_exception();
    m_bStopped = true;
    m_changed.notify_all();
  }
}

void ParallelScan::SegmentScan(unsigned long long ullSegment, unsigned uWorker, Results* pResults) {
  KMemory& kBuffer = m_akBuffers[uWorker];
  const Matcher& matcher = m_aMatchers[uWorker];
  char* pcLines = nullptr;
  size_t uUsed = 0;  // bytes of pcLines in use
  if (m_pSink != nullptr) {
    pResults->pcLines = LineBufferTake();
    pcLines = pResults->pcLines.get();
  }
  const unsigned long long ullSegmentFrom = ullSegment * m_uSegment;  // in the range
  const unsigned long long ullSegmentEnd =
      std::min<unsigned long long>(ullSegmentFrom + m_uSegment, m_ullLength);
  for (unsigned long long ullFrom = ullSegmentFrom; ullFrom < ullSegmentEnd; ullFrom += m_uPiece) {
    // The piece [ullFrom, ullFrom + uSpan): the occurrences that begin in it are decided here;
    // the bytes read past it (up to longest - 1, never past the range) complete those that
    // straddle its end.
    const size_t uSpan =
        static_cast<size_t>(std::min<unsigned long long>(m_uPiece, ullSegmentEnd - ullFrom));
    const size_t uWanted =
        static_cast<size_t>(std::min<unsigned long long>(kBuffer.SizeGet(), m_ullLength - ullFrom));
    const size_t uHeld = m_input.ReadAt(kBuffer.PointerUCharGet(0), uWanted, m_ullOffset + ullFrom);
    if (uHeld < uWanted) {
      IoFail(FileLabel(m_input.PathGet()) + ": the file shrank while it was read");
    }
    matcher.Prepare(kBuffer.PointerUCharGet(0), uHeld);

    if (m_pSink == nullptr) {
      // Where no two occurrences overlap, those that begin in the piece are those of the held
      // bytes less those of the bytes past the piece.
      pResults->ullCount += matcher.Count(kBuffer, 0, uHeld);
      if (uHeld > uSpan) pResults->ullCount -= matcher.Count(kBuffer, uSpan, uHeld - uSpan);
      continue;
    }
    const unsigned long long ullBase = m_ullOffset + ullFrom;
    size_t uNext = 0;
    HitBatch batch;
    for (;;) {
      const size_t uFound = matcher.FindEach(kBuffer, uNext, uHeld - uNext, &batch);
      // This piece's: those that begin before its end (the offsets ascend).
      const size_t uOwn = static_cast<size_t>(
          std::lower_bound(batch.aullOffsets, batch.aullOffsets + uFound, uSpan) -
          batch.aullOffsets);
      if (uOwn != 0) {
        uNext =
            static_cast<size_t>(batch.aullOffsets[uOwn - 1] + matcher.LengthAt(batch, uOwn - 1));
      }
      uUsed =
          static_cast<size_t>(m_pSink->TextFormat(pcLines + uUsed, batch, uOwn, ullBase) - pcLines);
      pResults->ullCount += uOwn;
      pResults->uLines = uUsed;
      if (uUsed >= kLinesFlushSize) {
        // More lines than the buffer holds: once every segment before this one is written,
        // this segment's lines can follow straight away.
        if (!TurnWait(ullSegment)) return;
        m_pProgress->Clear();
        const size_t uWrite = uUsed;
        pResults->uLines = uUsed = 0;
        m_pSink->TextWrite(pcLines, uWrite);
      }
      if (uOwn < uFound || uFound < kHitBatchMax) break;
    }
  }
}

bool ParallelScan::TurnWait(unsigned long long ullSegment) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait(lock, [&] { return m_bStopped || m_ullTurn == ullSegment; });
  return !m_bStopped;
}

void ParallelScan::Deliver(unsigned long long ullSegment, Results results) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_bStopped) return;
  m_waiting.emplace(ullSegment, std::move(results));
  if (m_bWriting) return;  // the worker writing will come to them
  m_bWriting = true;
  for (;;) {
    const auto it = m_waiting.find(m_ullTurn);
    if (it == m_waiting.end()) break;
    const unsigned long long ullTurn = m_ullTurn;
    Results turn = std::move(it->second);
    m_waiting.erase(it);
    lock.unlock();
    // The lines decided before a failure in the segment are written before it is reported.
    std::exception_ptr failure = turn.failure;
    try {
      if (turn.uLines != 0) {
        m_pProgress->Clear();
        m_pSink->TextWrite(turn.pcLines.get(), turn.uLines);
      }
      if (!failure) {
        m_pProgress->Update(std::min<unsigned long long>((ullTurn + 1) * m_uSegment, m_ullLength));
      }
    } catch (...) {
      failure = std::current_exception();
    }
    lock.lock();
    if (failure) {
      m_failure = failure;
      m_bStopped = true;
      m_waiting.clear();
      break;
    }
    m_ullTotal += turn.ullCount;
    if (turn.pcLines) m_apcSpare.push_back(std::move(turn.pcLines));
    ++m_ullTurn;
    m_changed.notify_all();
  }
  m_bWriting = false;
  m_changed.notify_all();
}

std::unique_ptr<char[]> ParallelScan::LineBufferTake() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_apcSpare.empty()) {
      std::unique_ptr<char[]> pcBuffer = std::move(m_apcSpare.back());
      m_apcSpare.pop_back();
      return pcBuffer;
    }
  }
  return std::unique_ptr<char[]>(new char[m_uLinesBuffer]);
}

}  // namespace kmem
