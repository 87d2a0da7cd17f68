// kmem: the chunk reader.

#include "chunk_reader.h"

#include <algorithm>
#include <string>

#include "failure.h"

namespace kmem {

// Allocates one buffer up front and refills the same place in it on each Next, so a chunk's bytes
// last only until the following call.
ChunkReader::ChunkReader(Input* pInput, unsigned long long ullLeft, size_t uChunk, size_t uHead)
    : m_pInput(pInput), m_ullLeft(ullLeft), m_uChunk(uChunk), m_uHead(uHead) {
  // The pad depends on the address the buffer gets, so room for the largest is reserved before it
  // is known.
  const unsigned long long ullBuffer = static_cast<unsigned long long>(uHead) + uChunk + kReadPadMax;
  if (m_kBuffer.SizeSet(ullBuffer) != KMemory::ErrorCode_None) {
    IoFail(FileLabel(pInput->PathGet()) + ": no memory for a read buffer of " +
           std::to_string(ullBuffer) + " bytes");
  }
  // Chunks of a multiple of 64 bytes keep every read placed as the first.
  m_uPad = ReadPadGet(m_kBuffer.PointerUCharGet(uHead), pInput->PositionGet());
}

ChunkReader::Chunk ChunkReader::Next() {
  Chunk chunk;
  chunk.pkBuffer = &m_kBuffer;
  // With 100 bytes left and chunks of 64, full reads ask for 64, then 36, then 0, which skips
  // Read.
  chunk.uWanted = static_cast<size_t>(std::min<unsigned long long>(m_uChunk, m_ullLeft));
  chunk.uGot =
      chunk.uWanted == 0 ? 0 : m_pInput->Read(m_kBuffer.PointerUCharGet(HeadGet()), chunk.uWanted);
  // SizeToEnd marks an open range and must stay unchanged to be recognised on later calls.
  if (m_ullLeft != KMemory::SizeToEnd) m_ullLeft -= chunk.uGot;
  return chunk;
}

}  // namespace kmem
