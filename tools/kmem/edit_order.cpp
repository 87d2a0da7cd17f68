// kmem reverse and kmem move: the edits that put the range's bytes in another order. From a
// regular file the pieces are read where they lie (positioned reads, kernel copies), so the
// result streams out in order whatever the range's size; from a pipe the part that has to
// wait for bytes read after it is held in memory (for reverse the range, for move the moved
// part or the bytes it jumps over).

#include <algorithm>

#include "edits.h"
#include "failure.h"

namespace kmem {

namespace {

// Reads exactly uSize bytes of the range into kWork (resized to them).
void RangeHold(EditStream* pStream, KMemory* pkWork, unsigned long long ullSize) {
  WorkSizeSet(pkWork, ullSize, *pStream);
  if (ullSize == 0) return;
  pStream->RangeRead(pkWork->PointerUCharGet(0), static_cast<size_t>(ullSize));
}

// Reads the rest of the range of unknown length (a pipe read to its end) into kWork.
void RangeHoldAll(EditStream* pStream, KMemory* pkWork) {
  const unsigned long long ullChunk = pStream->ChunkGet();
  unsigned long long ullHeld = 0;
  for (;;) {
    WorkSizeSet(pkWork, std::max(ullHeld * 2, ullHeld + ullChunk), *pStream);
    const size_t uGot = pStream->RangeRead(pkWork->PointerUCharGet(ullHeld), static_cast<size_t>(ullChunk));
    ullHeld += uGot;
    if (uGot < ullChunk) break;
  }
  WorkSizeSet(pkWork, ullHeld, *pStream);
}

class Reverse : public RangeEdit {
 public:
  explicit Reverse(unsigned long long ullUnit) : m_ullUnit(ullUnit) {}

  std::string Run(EditStream* pStream) override {
    EditStream& stream = *pStream;
    stream.Begin();
    const unsigned long long ullUnit = m_ullUnit;
    const std::string sDone = "range reversed in units of " + std::to_string(ullUnit) + " bytes";
    if (!stream.InputGet().SizeKnown()) {
      // A pipe: the range is held, and mirrored by the member.
      KMemory kWork;
      if (stream.LengthKnown()) {
        RangeHold(&stream, &kWork, stream.LengthGet());
      } else {
        RangeHoldAll(&stream, &kWork);
      }
      if (kWork.SizeGet() / ullUnit >= 2) {
        LibraryCheck(kWork.SpaceSwapSymetric(ullUnit, 0, KMemory::SizeToEnd),
                     stream.InputGet().PathGet(), stream.ContextGet("reverse"));
      }
      if (kWork.SizeGet() != 0) {
        stream.OutputGet().Write(kWork.PointerUCharGet(0), static_cast<size_t>(kWork.SizeGet()));
      }
      return sDone;
    }
    // Unit i from the start changes places with unit i from the end; the odd middle unit and
    // the bytes left over by the units stay between. Under two units nothing moves.
    const unsigned long long ullStart = stream.OffsetGet();
    const unsigned long long ullLength = stream.LengthGet();
    const unsigned long long ullPairs = ullLength / ullUnit / 2;
    const unsigned long long ullSide = ullPairs * ullUnit;
    UnitsReversed(&stream, ullStart + ullLength - ullSide, ullPairs);
    stream.OutputGet().CopyAt(stream.InputGet(), ullStart + ullSide, ullLength - 2 * ullSide);
    UnitsReversed(&stream, ullStart, ullPairs);
    stream.RangeSkip(ullLength);
    return sDone;
  }

 private:
  // Writes the ullUnits units from ullFrom of the file in reverse order: blocks of as many
  // units as fit in a chunk, read from the end, each mirrored by the member; units larger
  // than a chunk are copied as they are, one after another.
  void UnitsReversed(EditStream* pStream, unsigned long long ullFrom, unsigned long long ullUnits) {
    const Input& input = pStream->InputGet();
    Output& output = pStream->OutputGet();
    const unsigned long long ullPerBlock = std::max<unsigned long long>(1, pStream->ChunkGet() / m_ullUnit);
    KMemory kWork;
    unsigned long long ullLeft = ullUnits;
    while (ullLeft != 0) {
      const unsigned long long ullTake = std::min(ullPerBlock, ullLeft);
      const unsigned long long ullAt = ullFrom + (ullLeft - ullTake) * m_ullUnit;
      ullLeft -= ullTake;
      if (ullTake == 1) {
        output.CopyAt(input, ullAt, m_ullUnit);
        continue;
      }
      const unsigned long long ullBytes = ullTake * m_ullUnit;
      WorkSizeSet(&kWork, kReadPadMax + ullBytes, *pStream);
      const size_t uPad = ReadPadGet(kWork.PointerUCharGet(0), ullAt);
      if (input.ReadAt(kWork.PointerUCharGet(uPad), static_cast<size_t>(ullBytes), ullAt) !=
          ullBytes) {
        IoFail(FileLabel(input.PathGet()) + ": the file changed size while it was read");
      }
      LibraryCheck(kWork.SpaceSwapSymetric(m_ullUnit, uPad, ullBytes), input.PathGet(),
                   pStream->ContextGet("reverse"));
      output.Write(kWork.PointerUCharGet(uPad), static_cast<size_t>(ullBytes));
    }
  }

  unsigned long long m_ullUnit;
};

// move: the range goes before the byte at the destination (an offset of the input; its size:
// to the end); only the bytes between shift.
class Move : public RangeEdit {
 public:
  explicit Move(unsigned long long ullTo) : m_ullTo(ullTo) {}

  std::string Run(EditStream* pStream) override {
    EditStream& stream = *pStream;
    const unsigned long long ullStart = stream.OffsetGet();
    const unsigned long long ullTo = m_ullTo;
    const std::string sContext = stream.ContextGet("move") + " to offset " + std::to_string(ullTo);
    const std::string& sPath = stream.InputGet().PathGet();
    const Input& input = stream.InputGet();
    if (stream.LengthKnown()) {
      const unsigned long long ullLength = stream.LengthGet();
      const unsigned long long ullEnd = ullStart + ullLength;
      if (ullLength != 0 && ullTo > ullStart && ullTo < ullEnd) {
        LibraryCheck(KMemory::ErrorCode_SpaceConflict, sPath, sContext);
      }
      if (input.SizeKnown() && ullTo > input.SizeGet()) {
        LibraryCheck(KMemory::ErrorCode_OffsetLimit, sPath, sContext);
      }
      if (ullLength == 0 || ullTo == ullStart || ullTo == ullEnd) {
        stream.Begin();
        stream.Copy(ullLength);
        return std::to_string(ullLength) + " bytes moved";
      }
      if (input.SizeKnown()) return Pieces(&stream, ullLength);
    }
    // A pipe.
    KMemory kWork;
    if (ullTo < ullStart) {
      // The bytes the range jumps over are held, then follow it.
      stream.Copy(ullTo);
      WorkSizeSet(&kWork, ullStart - ullTo, stream);
      if (stream.Read(kWork.PointerUCharGet(0), static_cast<size_t>(ullStart - ullTo)) !=
          ullStart - ullTo) {
        StreamRangeOffsetFail(input, StreamRange{ullStart, 0, false});
      }
      stream.Begin();
      const unsigned long long ullMoved = stream.Copy(stream.RangeLeftGet());
      if (stream.LengthKnown() && ullMoved != stream.LengthGet()) {
        StreamRangeShortFail(input, StreamRange{ullStart, stream.LengthGet(), true});
      }
      stream.OutputGet().Write(kWork.PointerUCharGet(0), static_cast<size_t>(kWork.SizeGet()));
      return std::to_string(ullMoved) + " bytes moved";
    }
    stream.Begin();
    if (stream.LengthKnown()) {
      RangeHold(&stream, &kWork, stream.LengthGet());
    } else {
      RangeHoldAll(&stream, &kWork);
    }
    return Held(&stream, kWork, sContext);
  }

 private:
  // From a regular file: the pieces in their new order, read where they lie.
  std::string Pieces(EditStream* pStream, unsigned long long ullLength) {
    EditStream& stream = *pStream;
    const Input& input = stream.InputGet();
    Output& output = stream.OutputGet();
    const unsigned long long ullStart = stream.OffsetGet();
    const unsigned long long ullEnd = ullStart + ullLength;
    const unsigned long long ullTo = m_ullTo;
    stream.Copy(std::min(ullStart, ullTo));
    if (ullTo < ullStart) {
      output.CopyAt(input, ullStart, ullLength);
      output.CopyAt(input, ullTo, ullStart - ullTo);
    } else {
      output.CopyAt(input, ullEnd, ullTo - ullEnd);
      output.CopyAt(input, ullStart, ullLength);
    }
    stream.PassTo(std::max(ullEnd, ullTo));
    return std::to_string(ullLength) + " bytes moved";
  }

  // The range is held in kWork, the input stands behind it: the bytes up to the destination
  // go out, then the range.
  std::string Held(EditStream* pStream, const KMemory& kWork, const std::string& sContext) {
    const unsigned long long ullEnd = pStream->PositionGet();
    if (m_ullTo < ullEnd) {
      // Only the range's start is left here (a destination inside a range of known length
      // was refused before).
      if (m_ullTo != pStream->OffsetGet()) {
        LibraryCheck(KMemory::ErrorCode_SpaceConflict, pStream->InputGet().PathGet(), sContext);
      }
    } else if (pStream->Copy(m_ullTo - ullEnd) != m_ullTo - ullEnd) {
      LibraryCheck(KMemory::ErrorCode_OffsetLimit, pStream->InputGet().PathGet(), sContext);
    }
    if (kWork.SizeGet() != 0) {
      pStream->OutputGet().Write(kWork.PointerUCharGet(0), static_cast<size_t>(kWork.SizeGet()));
    }
    return std::to_string(kWork.SizeGet()) + " bytes moved";
  }

  unsigned long long m_ullTo;
};

}  // namespace

std::unique_ptr<RangeEdit> ReverseEdit(const Request& request) {
  return std::unique_ptr<RangeEdit>(new Reverse(request.ullUnit));
}

std::unique_ptr<RangeEdit> MoveEdit(const Request& request) {
  return std::unique_ptr<RangeEdit>(new Move(request.ullTo));
}

}  // namespace kmem
