// kmem: the streaming edit's input and output.

#include "edit_stream.h"

#include <algorithm>

#include "failure.h"

namespace kmem {

// Moves an edit front to back through its input, keeping one count of the input bytes consumed and
// another of the range bytes consumed. Begin copies up to the range, the edit then takes the range
// through RangeRead or RangeSkip and writes its own result, and Finish copies what follows. Every
// consuming method ends in Advance, so position and progress move together.
EditStream::EditStream(Input* pInput, Output* pOutput, const StreamRange& range,
                       unsigned long long ullLength, Progress* pProgress)
    : m_pInput(pInput),
      m_pOutput(pOutput),
      m_range(range),
      m_ullLength(ullLength),
      m_pProgress(pProgress),
      m_uChunk(ChunkSizeGet()) {
  m_pProgress->Stage("editing", pInput->SizeKnown() ? pInput->SizeGet() : 0);
}

void EditStream::Advance(unsigned long long ullCount) {
  m_ullPosition += ullCount;
  m_pProgress->Update(m_ullPosition);
}

void EditStream::Begin() {
  const unsigned long long ullWant = m_range.ullOffset - m_ullPosition;
  if (Copy(ullWant) != ullWant) StreamRangeOffsetFail(*m_pInput, m_range);
}

unsigned long long EditStream::Copy(unsigned long long ullCount) {
  if (ullCount == 0) return 0;
  const unsigned long long ullDone = m_pOutput->CopyFrom(m_pInput, ullCount);
  Advance(ullDone);
  return ullDone;
}

size_t EditStream::Read(void* pBuffer, size_t uSize) {
  const size_t uGot = m_pInput->Read(pBuffer, uSize);
  Advance(uGot);
  return uGot;
}

bool EditStream::PassTo(unsigned long long ullOffset) {
  // The subtraction is unsigned, so ullOffset must not lie behind the current position; the input
  // only goes forward.
  const unsigned long long ullWant = ullOffset - m_ullPosition;
  const unsigned long long ullGot = m_pInput->Skip(ullWant);
  Advance(ullGot);
  return ullGot == ullWant;
}

size_t EditStream::RangeRead(void* pBuffer, size_t uSize) {
  // With 10 bytes left and uSize 4096 this asks for 10; with an unknown length RangeLeftGet gives
  // SizeToEnd, so uSize decides.
  const size_t uWant =
      static_cast<size_t>(std::min<unsigned long long>(uSize, RangeLeftGet()));
  const size_t uGot = uWant == 0 ? 0 : m_pInput->Read(pBuffer, uWant);
  // A short read is a failure only when the length is known; otherwise the input's end is simply
  // the range's end.
  if (uGot < uWant && LengthKnown()) StreamRangeShortFail(*m_pInput, m_range);
  m_ullRangeDone += uGot;
  Advance(uGot);
  return uGot;
}

unsigned long long EditStream::RangeSkip(unsigned long long ullCount) {
  const unsigned long long ullWant = std::min(ullCount, RangeLeftGet());
  const unsigned long long ullGot = m_pInput->Skip(ullWant);
  if (ullGot < ullWant && LengthKnown()) StreamRangeShortFail(*m_pInput, m_range);
  m_ullRangeDone += ullGot;
  Advance(ullGot);
  return ullGot;
}

void EditStream::Finish() {
  if (!m_pInput->IsDevice()) Copy(KMemory::SizeToEnd);
}

std::string EditStream::ContextGet(const std::string& sCommand) const {
  return sCommand + " at offset " + std::to_string(m_range.ullOffset) + ", length " +
         (LengthKnown() ? std::to_string(m_ullLength) : std::string("to the end"));
}

void WorkSizeSet(KMemory* pkWork, unsigned long long ullSize, const EditStream& stream) {
  if (pkWork->SizeSet(ullSize) != KMemory::ErrorCode_None) {
    IoFail(FileLabel(stream.InputGet().PathGet()) + ": no memory for a work buffer of " +
           std::to_string(ullSize) + " bytes");
  }
}

unsigned long long PeriodChunkGet(const EditStream& stream, unsigned long long ullPeriod) {
  const unsigned long long ullChunk = stream.ChunkGet();
  // ullPeriod must not be zero. A 1048576-byte chunk with period 3 gives 349525 periods, 1048575
  // bytes; a period larger than the chunk is taken whole.
  return ullPeriod >= ullChunk ? ullPeriod : ullChunk / ullPeriod * ullPeriod;
}

}  // namespace kmem
