// kmem: the streaming side of the edits. An edit reads its input front to back in chunks,
// edits each chunk with the library and writes it out at once, so that it holds a few chunks
// whatever the input's size: the bytes before the range and behind it are copied through as
// they are (in the kernel where both ends are regular files), and what an edit must carry from
// one chunk to the next (the undecided tail of a pattern search, the phase of a period) is the
// edit's own.

#ifndef KMEM_EDIT_STREAM_H_
#define KMEM_EDIT_STREAM_H_

#include <stddef.h>

#include <memory>
#include <string>

#include "file_io.h"
#include "k_memory.h"
#include "progress.h"
#include "stream_scan.h"

namespace kmem {

// The bytes a chunk of an edit may hold when its result can grow: what a chunk grows to stays
// under this.
constexpr unsigned long long kEditGrowthBudget = 32ull << 20;

// An edit's input and output, and its range, checked by the one rule (stream_scan.h).
class EditStream {
 public:
  // ullLength: the range's length as StreamRangeCheck gave it.
  EditStream(Input* pInput, Output* pOutput, const StreamRange& range, unsigned long long ullLength,
             Progress* pProgress);

  Input& InputGet() { return *m_pInput; }
  const Input& InputGet() const { return *m_pInput; }
  Output& OutputGet() { return *m_pOutput; }
  unsigned long long OffsetGet() const { return m_range.ullOffset; }
  // The range's length; KMemory::SizeToEnd when it runs to the end of an input of unknown size.
  unsigned long long LengthGet() const { return m_ullLength; }
  bool LengthKnown() const { return m_ullLength != KMemory::SizeToEnd; }
  // The input's offset of the next byte read.
  unsigned long long PositionGet() const { return m_ullPosition; }
  // The bytes of one chunk (KMEM_CHUNK_SIZE for tests).
  size_t ChunkGet() const { return m_uChunk; }

  // Copies the input bytes up to the range's start through; a usage failure when the input
  // ends before it.
  void Begin();
  // Copies the next ullCount input bytes through (SizeToEnd: up to the end); returns how many
  // there were.
  unsigned long long Copy(unsigned long long ullCount);
  // Reads the next input bytes, in or out of the range, up to uSize, into pBuffer: fewer only
  // at the input's end.
  size_t Read(void* pBuffer, size_t uSize);
  // Passes over the input bytes up to ullOffset (a seek in a regular file); false when the
  // input ends before it.
  bool PassTo(unsigned long long ullOffset);
  // Reads the next bytes of the range, up to uSize, into pBuffer: fewer only at the range's
  // end. A usage failure when the input ends before a range of known length does.
  size_t RangeRead(void* pBuffer, size_t uSize);
  // Passes over the next bytes of the range, up to ullCount (read, or skipped where it can
  // seek); returns how many there were.
  unsigned long long RangeSkip(unsigned long long ullCount);
  // What is left of the range: SizeToEnd when unknown.
  unsigned long long RangeLeftGet() const {
    return LengthKnown() ? m_ullLength - m_ullRangeDone : KMemory::SizeToEnd;
  }
  // After the edit: copies the rest of the input through. A device has no end: nothing is
  // read from it behind the range.
  void Finish();

  // "FILE: COMMAND at offset X, length Y": the words a library failure is reported with.
  std::string ContextGet(const std::string& sCommand) const;

 private:
  void Advance(unsigned long long ullCount);

  Input* m_pInput;
  Output* m_pOutput;
  StreamRange m_range;
  unsigned long long m_ullLength;
  Progress* m_pProgress;
  size_t m_uChunk;
  unsigned long long m_ullPosition = 0;
  unsigned long long m_ullRangeDone = 0;  // bytes of the range read or passed
};

// One edit over the range. Run writes everything up to the range's end (Begin, then the
// edited range) and returns the summary ("3 replaced"); the caller copies the rest through.
class RangeEdit {
 public:
  virtual ~RangeEdit() = default;
  virtual std::string Run(EditStream* pStream) = 0;
};

// A work object of ullSize bytes (the library's members edit it); an I/O failure naming the
// input when it cannot be held.
void WorkSizeSet(KMemory* pkWork, unsigned long long ullSize, const EditStream& stream);

// The chunk of an edit that works on whole periods of ullPeriod bytes: as many periods as fit
// in a chunk, at least one.
unsigned long long PeriodChunkGet(const EditStream& stream, unsigned long long ullPeriod);

}  // namespace kmem

#endif  // KMEM_EDIT_STREAM_H_
