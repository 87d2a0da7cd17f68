// kmem replace and kmem remove: the substitution and suppression members, chunk by chunk.
//
// The work object holds the undecided tail of the chunk before, then the new chunk, read
// behind it. As in the scan (stream_scan.cpp), while more chunks follow an occurrence is
// decided only where it begins before the limit, held - (longest - 1), where every pattern fits
// in the held bytes. The edit then runs on [0, cut), where cut is the end of the last decided
// occurrence, or the limit when that is further: the members find there the same occurrences
// as on the whole range, as each of them lies inside and no pattern longer than the one that
// wins at a position can match there (it would have won). Everything before the cut is final
// and goes out; the bytes from the cut on (fewer than the longest pattern) are the tail, where
// the next search resumes.

#include <string.h>

#include <algorithm>

#include "edits.h"
#include "failure.h"

namespace kmem {

namespace {

class PatternEdit : public RangeEdit {
 public:
  explicit PatternEdit(const PatternEditRequest& request) : m_request(request) {}

  std::string Run(EditStream* pStream) override {
    EditStream& stream = *pStream;
    const Matcher& matcher = *m_request.pMatcher;
    stream.Begin();
    // A replacement longer than the shortest pattern grows a chunk by the ratio: the chunk
    // shrinks so that its result stays in the budget.
    unsigned long long ullChunk = stream.ChunkGet();
    if (!m_request.bRemove) {
      const unsigned long long ullGrowth =
          (LongestReplacementGet() + ShortestGet() - 1) / ShortestGet();
      if (ullGrowth > 1) {
        ullChunk = std::max<unsigned long long>(
            1, std::min<unsigned long long>(ullChunk, kEditGrowthBudget / ullGrowth));
      }
    }
    // The work object: a pad that places the read (ReadPadGet), the tail, the chunk.
    KMemory kWork;
    unsigned long long ullKept = 0;  // the tail, at the work object's start between chunks
    unsigned long long ullCount = 0;
    unsigned long long ullLeft = m_request.ullMax;  // occurrences still to edit
    for (;;) {
      WorkSizeSet(&kWork, kReadPadMax + ullKept + ullChunk, stream);
      const size_t uPad = ReadPadGet(kWork.PointerUCharGet(ullKept), stream.PositionGet());
      if (ullKept != 0 && uPad != 0) {
        memmove(kWork.PointerUCharGet(uPad), kWork.PointerUCharGet(0), static_cast<size_t>(ullKept));
      }
      const size_t uGot =
          stream.RangeRead(kWork.PointerUCharGet(uPad + ullKept), static_cast<size_t>(ullChunk));
      const unsigned long long ullHeld = ullKept + uGot;
      const bool bFinal = uGot < ullChunk;
      if (bFinal) WorkSizeSet(&kWork, uPad + ullHeld, stream);
      const unsigned long long ullCut = bFinal ? ullHeld : CutFind(kWork, uPad, ullHeld);
      unsigned long long ullOut = ullCut;  // the final bytes' end after the edit
      if (ullCut != 0 && ullLeft != 0) {
        unsigned long long ullEdited = 0;
        const unsigned long long ullBefore = kWork.SizeGet();
        const std::string sWhat = stream.ContextGet(m_request.sCommand);
        ullEdited = m_request.bRemove ? matcher.Suppress(kWork, uPad, ullCut, ullLeft, sWhat)
                                      : matcher.Substitute(kWork, uPad, ullCut, ullLeft, sWhat);
        ullOut = ullCut + kWork.SizeGet() - ullBefore;  // sizes wrap as the result shrinks
        ullCount += ullEdited;
        if (ullLeft != KMemory::SizeToEnd) ullLeft -= ullEdited;
      }
      if (ullOut != 0) {
        stream.OutputGet().Write(kWork.PointerUCharGet(uPad), static_cast<size_t>(ullOut));
      }
      ullKept = ullHeld - ullCut;
      if (bFinal) break;
      if (ullLeft == 0) {
        // Nothing more to edit: the tail and the rest of the range go out as they are.
        if (ullKept != 0) {
          stream.OutputGet().Write(kWork.PointerUCharGet(uPad + ullOut), static_cast<size_t>(ullKept));
        }
        stream.Copy(stream.RangeLeftGet());
        break;
      }
      if (ullKept != 0) {
        memmove(kWork.PointerUCharGet(0), kWork.PointerUCharGet(uPad + ullOut),
                static_cast<size_t>(ullKept));
      }
      // Down to the tail first, so that growing back moves no more than the tail.
      WorkSizeSet(&kWork, std::max<unsigned long long>(ullKept, 1), stream);
    }
    return std::to_string(ullCount) + (m_request.bRemove ? " removed" : " replaced");
  }

 private:
  unsigned long long ShortestGet() const {
    if (m_request.pMatcher->IsSet()) return 1;
    unsigned long long ullShortest = KMemory::SizeToEnd;
    const PatternList& list = *m_request.pList;
    for (size_t k = 0; k < list.CountGet(); ++k) {
      ullShortest = std::min<unsigned long long>(ullShortest, list.PatternGet(k).size());
    }
    return ullShortest;
  }

  // The longest replacement: what an occurrence may grow to.
  unsigned long long LongestReplacementGet() const {
    const PatternList& list = *m_request.pList;
    unsigned long long ullLongest = 0;
    const size_t uCount = m_request.pMatcher->IsSet() ? 1 : list.CountGet();
    for (size_t k = 0; k < uCount && list.ReplacementsGiven(); ++k) {
      ullLongest = std::max<unsigned long long>(ullLongest, list.ReplacementGet(k).size());
    }
    return ullLongest;
  }

  // Where the decided part of the ullHeld bytes at uBase of a chunk that more chunks follow
  // ends (from uBase). A folded search (-I) looks at a folded copy of the chunk.
  unsigned long long CutFind(const KMemory& kChunk, size_t uBase, unsigned long long ullHeld) const {
    const Matcher& matcher = *m_request.pMatcher;
    KMemory kFolded;
    if (matcher.FoldedGet()) {
      kFolded = kChunk;
      matcher.Prepare(kFolded.PointerUCharGet(uBase), static_cast<size_t>(ullHeld));
    }
    const KMemory& kWork = matcher.FoldedGet() ? kFolded : kChunk;
    const unsigned long long ullLongest = matcher.LongestGet();
    if (ullHeld < ullLongest) return 0;
    const unsigned long long ullLimit = ullHeld - (ullLongest - 1);
    if (ullLongest == 1) return ullLimit;
    // Occurrences that cannot overlap are the same wherever a search starts: only one that
    // begins within longest - 1 bytes before the limit can reach past it. Otherwise the
    // search walks the chunk from its start, as the edit will.
    unsigned long long ullFrom =
        matcher.DisjointGet() && ullLimit > ullLongest - 1 ? ullLimit - (ullLongest - 1) : 0;
    unsigned long long ullEnd = 0;  // of the last occurrence that begins before the limit
    HitBatch batch;
    for (;;) {
      const size_t uFound = matcher.FindEach(kWork, uBase + ullFrom, ullHeld - ullFrom, &batch);
      for (size_t k = 0; k < uFound; ++k) {
        const unsigned long long ullAt = batch.aullOffsets[k] - uBase;
        if (ullAt >= ullLimit) return std::max(ullEnd, ullLimit);
        ullEnd = ullAt + matcher.LengthAt(batch, k);
      }
      if (uFound < kHitBatchMax || ullEnd >= ullHeld) return std::max(ullEnd, ullLimit);
      ullFrom = ullEnd;
    }
  }

  PatternEditRequest m_request;
};

// remove without a pattern: the range goes, the rest is copied through.
class RangeRemove : public RangeEdit {
 public:
  std::string Run(EditStream* pStream) override {
    pStream->Begin();
    const unsigned long long ullRemoved = pStream->RangeSkip(pStream->RangeLeftGet());
    return std::to_string(ullRemoved) + " bytes removed";
  }
};

PatternEditRequest PatternRequestFrom(const Request& request) {
  PatternEditRequest edit;
  edit.sCommand = request.sCommand;
  edit.pList = request.pList;
  edit.pMatcher = request.pMatcher;
  edit.ullMax = request.ullMax;
  return edit;
}

}  // namespace

std::unique_ptr<RangeEdit> PatternEditCreate(const PatternEditRequest& request) {
  return std::unique_ptr<RangeEdit>(new PatternEdit(request));
}

std::unique_ptr<RangeEdit> ReplaceEdit(const Request& request) {
  return PatternEditCreate(PatternRequestFrom(request));
}

std::unique_ptr<RangeEdit> RemoveEdit(const Request& request) {
  if (!request.pMatcher) return std::unique_ptr<RangeEdit>(new RangeRemove());
  PatternEditRequest edit = PatternRequestFrom(request);
  edit.bRemove = true;
  return PatternEditCreate(edit);
}

}  // namespace kmem
