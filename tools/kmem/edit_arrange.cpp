// kmem insert-every, remove-every, swap and fill: the members that insert, cut, exchange and
// fill spaces, run on chunks of whole periods. A chunk that more chunks follow holds a whole
// number of periods (of the interval, of interval and space, of two units, of a word, of the
// fill pattern), so the member meets each period as on the whole range; only the last chunk
// ends with a part of one, where the member treats the range's end as it would.

#include <string.h>

#include <algorithm>

#include "edits.h"
#include "failure.h"

namespace kmem {

namespace {

// Runs fEdit(kChunk, ullOffset, ullSize, bFirst) on each chunk of ullChunk bytes of the range
// (the last one shorter, none for an empty range): the edit of [ullOffset, ullOffset +
// ullSize) of kChunk, whose bytes before ullOffset place the read (ReadPadGet). With ullCarry,
// the last ullCarry bytes of each chunk that more chunks follow are not edited there but lead
// the next one, so that the last chunk holds a whole period whenever the range does.
template <typename ChunkEdit>
void ChunksEdit(EditStream* pStream, unsigned long long ullChunk, unsigned long long ullCarry,
                ChunkEdit fEdit) {
  EditStream& stream = *pStream;
  stream.Begin();
  KMemory kWork;
  unsigned long long ullKept = 0;  // carried bytes, at the work object's start between chunks
  for (bool bFirst = true;; bFirst = false) {
    // No more than the range holds: a period may be larger than a short range.
    const unsigned long long ullWant = std::min(ullChunk, stream.RangeLeftGet());
    WorkSizeSet(&kWork, kReadPadMax + ullKept + ullWant, stream);
    const size_t uPad = ReadPadGet(kWork.PointerUCharGet(ullKept), stream.PositionGet());
    if (ullKept != 0 && uPad != 0) {
      memmove(kWork.PointerUCharGet(uPad), kWork.PointerUCharGet(0), static_cast<size_t>(ullKept));
    }
    const size_t uGot = ullWant == 0 ? 0
                                     : stream.RangeRead(kWork.PointerUCharGet(uPad + ullKept),
                                                        static_cast<size_t>(ullWant));
    const bool bFinal = uGot < ullChunk;
    const unsigned long long ullHeld = ullKept + uGot;
    if (ullHeld == 0) break;
    WorkSizeSet(&kWork, uPad + ullHeld, stream);
    const unsigned long long ullCarried = bFinal ? 0 : std::min(ullCarry, ullHeld);
    if (ullHeld > ullCarried) fEdit(kWork, uPad, ullHeld - ullCarried, bFirst);
    const unsigned long long ullOut = kWork.SizeGet() - uPad - ullCarried;
    if (ullOut != 0) {
      stream.OutputGet().Write(kWork.PointerUCharGet(uPad), static_cast<size_t>(ullOut));
    }
    if (bFinal) break;
    ullKept = ullCarried;
    if (ullKept != 0) {
      memmove(kWork.PointerUCharGet(0), kWork.PointerUCharGet(uPad + ullOut),
              static_cast<size_t>(ullKept));
    }
  }
}

class InsertEvery : public RangeEdit {
 public:
  InsertEvery(const Bytes& aPattern, unsigned long long ullEvery, bool bAtStart)
      : m_aPattern(aPattern), m_ullEvery(ullEvery), m_bAtStart(bAtStart) {}

  std::string Run(EditStream* pStream) override {
    // The chunk's intervals grow by the pattern each: the chunk shrinks to stay in the budget.
    unsigned long long ullChunk = PeriodChunkGet(*pStream, m_ullEvery);
    const unsigned long long ullGrowth = 1 + (m_aPattern.size() + m_ullEvery - 1) / m_ullEvery;
    if (ullChunk > m_ullEvery && ullChunk * ullGrowth > kEditGrowthBudget) {
      ullChunk = std::max(m_ullEvery, kEditGrowthBudget / ullGrowth / m_ullEvery * m_ullEvery);
    }
    unsigned long long ullCount = 0;
    ChunksEdit(pStream, ullChunk, 0, [&](KMemory& kChunk, unsigned long long ullAt, unsigned long long ullSize, bool bFirst) {
      unsigned long long ullInserted = 0;
      LibraryCheck(kChunk.BlockInsertEach(&ullInserted, m_aPattern.data(), m_aPattern.size(),
                                          m_ullEvery, bFirst && m_bAtStart ? 1 : 0, ullAt, ullSize),
                   pStream->InputGet().PathGet(), pStream->ContextGet("insert-every"));
      ullCount += ullInserted;
    });
    return std::to_string(ullCount) + " inserted";
  }

 private:
  Bytes m_aPattern;
  unsigned long long m_ullEvery;
  bool m_bAtStart;
};

class RemoveEvery : public RangeEdit {
 public:
  RemoveEvery(unsigned long long ullEvery, unsigned long long ullSize, bool bAtStart)
      : m_ullEvery(ullEvery), m_ullSize(ullSize), m_bAtStart(bAtStart) {}

  std::string Run(EditStream* pStream) override {
    if (m_ullEvery > KMemory::SizeToEnd - m_ullSize) {
      // No period fits in any range: the range stays as it is.
      pStream->Begin();
      pStream->Copy(pStream->RangeLeftGet());
      return "0 removed";
    }
    // A range that starts with a space loses a last whole space even where no whole period
    // follows it, so long as one fits before: the last chunk keeps a period of the one before.
    const unsigned long long ullPeriod = m_ullEvery + m_ullSize;
    unsigned long long ullCount = 0;
    ChunksEdit(pStream, PeriodChunkGet(*pStream, ullPeriod), m_bAtStart ? ullPeriod : 0,
               [&](KMemory& kChunk, unsigned long long ullAt, unsigned long long ullSize, bool) {
                 unsigned long long ullRemoved = 0;
                 LibraryCheck(kChunk.SpaceSuppressEach(&ullRemoved, m_ullSize, m_ullEvery,
                                                       m_bAtStart ? 1 : 0, ullAt, ullSize),
                              pStream->InputGet().PathGet(), pStream->ContextGet("remove-every"));
                 ullCount += ullRemoved;
               });
    return std::to_string(ullCount) + " removed";
  }

 private:
  unsigned long long m_ullEvery;
  unsigned long long m_ullSize;
  bool m_bAtStart;
};

// swap --unit: units 2i and 2i + 1 exchanged. A range shorter than two units is refused, as
// the member refuses it.
class SwapUnits : public RangeEdit {
 public:
  explicit SwapUnits(unsigned long long ullUnit) : m_ullUnit(ullUnit) {}

  std::string Run(EditStream* pStream) override {
    const unsigned long long ullPair =
        m_ullUnit > KMemory::SizeToEnd / 2 ? KMemory::SizeToEnd : 2 * m_ullUnit;
    if (pStream->LengthKnown() && pStream->LengthGet() < ullPair) {
      LibraryCheck(KMemory::ErrorCode_SpaceConflict, pStream->InputGet().PathGet(),
                   pStream->ContextGet("swap"));
    }
    ChunksEdit(pStream, PeriodChunkGet(*pStream, ullPair), 0,
               [&](KMemory& kChunk, unsigned long long ullAt, unsigned long long ullSize, bool bFirst) {
      // A last chunk under two units keeps its bytes; a whole range under two is refused.
      if (ullSize < ullPair && !bFirst) return;
      LibraryCheck(kChunk.SpaceSwapAdjacent(m_ullUnit, ullAt, ullSize),
                   pStream->InputGet().PathGet(), pStream->ContextGet("swap"));
    });
    return std::string("units of ") + std::to_string(m_ullUnit) + " bytes swapped";
  }

 private:
  unsigned long long m_ullUnit;
};

// swap --word: the byte order of each whole word of the range reversed, by exchanging its
// halves, then the halves of each half, down to single bytes; a last partial word stays.
class SwapWords : public RangeEdit {
 public:
  explicit SwapWords(unsigned long long ullWord) : m_ullWord(ullWord) {}

  std::string Run(EditStream* pStream) override {
    unsigned long long ullWords = 0;
    ChunksEdit(pStream, PeriodChunkGet(*pStream, m_ullWord), 0,
               [&](KMemory& kChunk, unsigned long long ullAt, unsigned long long ullSize, bool) {
      const unsigned long long ullChunkWords = ullSize / m_ullWord;
      for (unsigned long long ullUnit = m_ullWord / 2; ullChunkWords != 0 && ullUnit != 0;
           ullUnit /= 2) {
        LibraryCheck(kChunk.SpaceSwapAdjacent(ullUnit, ullAt, ullChunkWords * m_ullWord),
                     pStream->InputGet().PathGet(), pStream->ContextGet("swap"));
      }
      ullWords += ullChunkWords;
    });
    return std::to_string(ullWords) + " words of " + std::to_string(m_ullWord * 8) +
           " bits swapped";
  }

 private:
  unsigned long long m_ullWord;
};

// fill: the pattern repeated from the range's start; chunks of whole patterns keep its phase.
class Fill : public RangeEdit {
 public:
  explicit Fill(const Bytes& aPattern) : m_aPattern(aPattern) {}

  std::string Run(EditStream* pStream) override {
    ChunksEdit(pStream, PeriodChunkGet(*pStream, m_aPattern.size()), 0,
               [&](KMemory& kChunk, unsigned long long ullAt, unsigned long long ullSize, bool) {
      LibraryCheck(kChunk.BlockFill(m_aPattern.data(), m_aPattern.size(), ullAt, ullSize),
                   pStream->InputGet().PathGet(), pStream->ContextGet("fill"));
    });
    return std::string("range filled");
  }

 private:
  Bytes m_aPattern;
};

}  // namespace

std::unique_ptr<RangeEdit> InsertEveryEdit(const Request& request) {
  return std::unique_ptr<RangeEdit>(
      new InsertEvery(request.aPattern, request.ullEvery, request.bAtStart));
}

std::unique_ptr<RangeEdit> RemoveEveryEdit(const Request& request) {
  return std::unique_ptr<RangeEdit>(
      new RemoveEvery(request.ullEvery, request.ullSize, request.bAtStart));
}

std::unique_ptr<RangeEdit> SwapEdit(const Request& request) {
  if (request.ullUnit != 0) return std::unique_ptr<RangeEdit>(new SwapUnits(request.ullUnit));
  return std::unique_ptr<RangeEdit>(new SwapWords(request.ullWord));
}

std::unique_ptr<RangeEdit> FillEdit(const Request& request) {
  return std::unique_ptr<RangeEdit>(new Fill(request.aPattern));
}

}  // namespace kmem
