// kmem: the chunked scan.
//
// The held bytes are the input bytes [ullBase, ullBase + ullHeld): the undecided tail of the
// chunk before, then the chunk (chunk_reader.h). While more chunks follow, an occurrence is
// decided only where it begins before the limit ullHeld - (longest - 1): there every pattern
// fits in the held bytes, so the search members see each candidate whole and pick the same
// winner as on the whole range. What begins at or after the limit is left to the next chunk,
// which is held behind those last longest - 1 bytes.
//
// Finding all occurrences and counting follow the members' rule (each search resumes behind
// the previous occurrence), so the scan carries the resume point from chunk to chunk. When no
// two occurrences can overlap, every occurrence is counted whatever the resume point, and a
// chunk's count is the count of its bytes less the count of its undecided tail, both taken by
// the count members; otherwise the chunk is walked occurrence by occurrence.

#include "stream_scan.h"

#include <string.h>

#include <algorithm>
#include <string>

#include "chunk_reader.h"
#include "failure.h"
#include "parallel_scan.h"

namespace kmem {

StreamRange RangeResolve(const Input& input, const StreamRange& range) {
  if (!range.bFromEnd) return range;
  const std::string sLabel = FileLabel(input.PathGet());
  if (!input.SizeKnown()) {
    UsageFail(sLabel + ": an offset from the end needs an input whose size is known (a file)");
  }
  if (range.ullOffset > input.SizeGet()) {
    UsageFail(sLabel + ": offset -" + std::to_string(range.ullOffset) + " is before the start (" +
              std::to_string(input.SizeGet()) + " bytes)");
  }
  StreamRange resolved = range;
  resolved.ullOffset = input.SizeGet() - range.ullOffset;
  resolved.bFromEnd = false;
  return resolved;
}

unsigned long long StreamRangeCheck(const Input& input, const StreamRange& range) {
  const bool bToEnd = !range.bLengthGiven || range.ullLength == KMemory::SizeToEnd;
  if (!input.SizeKnown()) return bToEnd ? KMemory::SizeToEnd : range.ullLength;
  const unsigned long long ullSize = input.SizeGet();
  if (range.ullOffset > ullSize) {
    UsageFail(FileLabel(input.PathGet()) + ": offset " + std::to_string(range.ullOffset) +
              " is past the end (" + std::to_string(ullSize) + " bytes)");
  }
  if (bToEnd) return ullSize - range.ullOffset;
  if (range.ullLength > ullSize - range.ullOffset) StreamRangeShortFail(input, range);
  return range.ullLength;
}

void StreamRangeOffsetFail(const Input& input, const StreamRange& range) {
  UsageFail(FileLabel(input.PathGet()) + ": offset " + std::to_string(range.ullOffset) +
            " is past the end");
}

unsigned long long StreamRangeOpen(Input* pInput, const StreamRange& range, bool* pbEmpty) {
  const unsigned long long ullLeft = StreamRangeCheck(*pInput, range);
  // Even an empty range must start inside the input (or at its end).
  if (pInput->Skip(range.ullOffset) != range.ullOffset) StreamRangeOffsetFail(*pInput, range);
  *pbEmpty = ullLeft == 0;
  return ullLeft;
}

void StreamRangeShortFail(const Input& input, const StreamRange& range) {
  std::string sMessage = FileLabel(input.PathGet()) + ": the range of " +
                         std::to_string(range.ullLength) + " bytes at offset " +
                         std::to_string(range.ullOffset) + " is past the end";
  if (input.SizeKnown()) sMessage += " (" + std::to_string(input.SizeGet()) + " bytes)";
  UsageFail(sMessage);
}

StreamScan::StreamScan(Input* pInput, const StreamRange& range, const Matcher& matcher,
                       Progress* pProgress, unsigned uThreads)
    : m_pInput(pInput),
      m_range(range),
      m_matcher(matcher),
      m_pProgress(pProgress),
      m_uThreads(uThreads) {}

unsigned long long StreamScan::RangeOpen() {
  bool bEmpty = false;
  m_range = RangeResolve(*m_pInput, m_range);
  const unsigned long long ullLeft = StreamRangeOpen(m_pInput, m_range, &bEmpty);
  return bEmpty ? 0 : ullLeft;
}

void StreamScan::FindAll(const std::function<bool(const Hit&)>& onHit) {
  const unsigned long long ullLeft = RangeOpen();
  if (ullLeft != 0) Run(Mode::kAll, ullLeft, onHit, nullptr, nullptr, nullptr);
}

unsigned long long StreamScan::FindAll(HitSink* pSink) {
  const unsigned long long ullLeft = RangeOpen();
  if (ullLeft == 0) return 0;
  if (const unsigned uWorkers =
          ParallelScan::WorkersFor(*m_pInput, ullLeft, m_matcher, m_uThreads)) {
    return ParallelScan(*m_pInput, m_range.ullOffset, ullLeft, m_matcher, m_pProgress, uWorkers)
        .FindAll(pSink);
  }
  unsigned long long ullFound = 0;
  Run(
      Mode::kAll, ullLeft,
      [&](const Hit& hit) {
        m_pProgress->Clear();
        pSink->HitTake(hit);
        ++ullFound;
        return true;
      },
      nullptr, nullptr, nullptr);
  return ullFound;
}

bool StreamScan::FindLast(Hit* pHit) {
  bool bFound = false;
  const unsigned long long ullLeft = RangeOpen();
  if (ullLeft != 0) Run(Mode::kLast, ullLeft, nullptr, pHit, &bFound, nullptr);
  return bFound;
}

unsigned long long StreamScan::Count() {
  const unsigned long long ullLeft = RangeOpen();
  if (ullLeft == 0) return 0;
  if (const unsigned uWorkers =
          ParallelScan::WorkersFor(*m_pInput, ullLeft, m_matcher, m_uThreads)) {
    return ParallelScan(*m_pInput, m_range.ullOffset, ullLeft, m_matcher, m_pProgress, uWorkers)
        .Count();
  }
  unsigned long long ullCount = 0;
  Run(Mode::kCount, ullLeft, nullptr, nullptr, nullptr, &ullCount);
  return ullCount;
}

void StreamScan::Run(Mode mode, unsigned long long ullLeft,
                     const std::function<bool(const Hit&)>& onHit, Hit* pLast, bool* pbLast,
                     unsigned long long* pullCount) {
  const unsigned long long ullOffset = m_range.ullOffset;
  const unsigned long long ullLongest = m_matcher.LongestGet();
  const size_t uChunk = ChunkSizeGet();
  // Each chunk is read behind a head that receives the undecided tail of the chunk before: at
  // most longest - 1 bytes (see below).
  ChunkReader reader(m_pInput, ullLeft, uChunk, static_cast<size_t>(ullLongest - 1));
  const size_t uHead = reader.HeadGet();
  m_pProgress->Stage("scanning", m_pInput->SizeKnown() ? ullLeft : 0);
  unsigned long long ullRead = 0;
  unsigned long long ullBase = ullOffset;    // input offset of the held bytes' first
  unsigned long long ullKept = 0;            // bytes of the tail in the head
  unsigned long long ullResume = ullOffset;  // where the next search may begin
  bool bStop = false;
  while (!bStop) {
    const ChunkReader::Chunk chunk = reader.Next();
    const KMemory& kBuffer = *chunk.pkBuffer;
    // The held bytes: the kept tail and the chunk, [ullStart, ullStart + ullHeld) of the buffer.
    // Offsets below are relative to ullStart.
    const unsigned long long ullStart = uHead - ullKept;
    const unsigned long long ullHeld = ullKept + chunk.uGot;
    m_matcher.Prepare(kBuffer.PointerUCharGet(uHead), chunk.uGot);
    ullRead += chunk.uGot;
    m_pProgress->Update(ullRead);
    const bool bFinal = chunk.uGot < chunk.uWanted || ullRead == ullLeft;
    if (bFinal && ullRead != ullLeft && ullLeft != KMemory::SizeToEnd) {
      StreamRangeShortFail(*m_pInput, m_range);
    }
    // Occurrences that begin before ullLimit are decided in this chunk.
    const unsigned long long ullLimit =
        bFinal ? ullHeld : (ullHeld > ullLongest - 1 ? ullHeld - (ullLongest - 1) : 0);
    const unsigned long long ullFrom = ullResume - ullBase;
    unsigned long long ullNext = ullFrom;  // the resume point after this chunk

    if (mode == Mode::kLast) {
      Hit hit;
      if (ullHeld != 0 && m_matcher.FindLast(kBuffer, ullStart, ullHeld, &hit)) {
        hit.ullOffset = hit.ullOffset - ullStart + ullBase;
        *pLast = hit;
        *pbLast = true;
      }
    } else if (mode == Mode::kCount && m_matcher.DisjointGet()) {
      if (ullFrom < ullLimit) {
        *pullCount += m_matcher.Count(kBuffer, ullStart + ullFrom, ullHeld - ullFrom);
        if (ullLimit < ullHeld)
          *pullCount -= m_matcher.Count(kBuffer, ullStart + ullLimit, ullHeld - ullLimit);
        ullNext = ullLimit;
      }
    } else {
      // Occurrence by occurrence, found in batches.
      HitBatch batch;
      bool bChunkDone = false;
      while (!bChunkDone && ullNext < ullLimit) {
        const size_t uFound =
            m_matcher.FindEach(kBuffer, ullStart + ullNext, ullHeld - ullNext, &batch);
        bChunkDone = uFound < kHitBatchMax;
        for (size_t k = 0; k < uFound; ++k) {
          Hit hit = m_matcher.HitAt(batch, k);
          hit.ullOffset -= ullStart;
          if (hit.ullOffset >= ullLimit) {
            bChunkDone = true;
            break;
          }
          ullNext = hit.ullOffset + hit.ullLength;
          if (mode == Mode::kCount) {
            ++*pullCount;
          } else {
            hit.ullOffset += ullBase;
            if (!onHit(hit)) {
              bStop = true;
              bChunkDone = true;
              break;
            }
          }
        }
      }
    }
    if (bFinal) break;
    // The next search begins behind the last occurrence, or at the limit when that is further.
    ullResume = ullBase + std::max(ullNext, ullLimit);
    // Keep the undecided tail: the bytes from the limit on (at most longest - 1 of them, as the
    // limit is at most that far from the end), and never less than what the next search still
    // has to see. It goes into the head of the buffer the next chunk is read into.
    const unsigned long long ullKeepFrom = std::min(ullLimit, ullResume - ullBase);
    ullKept = ullHeld - ullKeepFrom;
    if (ullKept != 0) {
      memmove(reader.FollowingGet().PointerUCharGet(uHead - ullKept),
              kBuffer.PointerUCharGet(ullStart + ullKeepFrom), static_cast<size_t>(ullKept));
    }
    ullBase += ullKeepFrom;
  }
}

}  // namespace kmem
