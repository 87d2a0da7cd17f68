// kmem: the reading side of the chunked scan. Each chunk of the input goes into a buffer behind
// a head of uHead bytes that the scan fills with the undecided tail of the chunk before, so that
// the scan sees the tail and the new bytes side by side without moving the new ones.
//
// The chunks are read one by one, in file order, into one buffer, on the thread that scans
// them: the scan then finds the bytes in the cache of the core that has just copied them. (A
// thread reading ahead into a second buffer was measured slower here, cold file or cached, in
// wall and in CPU time: every chunk then crossed from one core's cache to the other's.) A read
// failure reaches the scan where it happened: after every chunk read before it.

#ifndef KMEM_CHUNK_READER_H_
#define KMEM_CHUNK_READER_H_

#include <stddef.h>

#include "file_io.h"
#include "k_memory.h"

namespace kmem {

class ChunkReader {
 public:
  // Reads ullLeft bytes of pInput (KMemory::SizeToEnd: up to its end) from where it stands, in
  // chunks of uChunk bytes. An I/O failure naming the input when the buffer cannot be held.
  ChunkReader(Input* pInput, unsigned long long ullLeft, size_t uChunk, size_t uHead);
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  // Where each chunk's bytes start in the buffer: uHead, plus the pad that places the reads
  // (ReadPadGet, file_io.h).
  size_t HeadGet() const { return m_uHead + m_uPad; }

  // One chunk: its bytes lie at [HeadGet(), HeadGet() + uGot) of *pkBuffer; uWanted is what was asked
  // for (min(uChunk, what the range still held)). The last chunk is the first one with uGot <
  // uWanted or that ends the range.
  struct Chunk {
    KMemory* pkBuffer = nullptr;
    size_t uWanted = 0;
    size_t uGot = 0;
  };

  // The next chunk; a failure of its read propagates. Not called again after the last chunk.
  Chunk Next();
  // The buffer that the chunk after the current one will be read into: the scan writes the
  // current chunk's undecided tail into its head, [HeadGet() - tail, HeadGet()), before calling
  // Next.
  KMemory& FollowingGet() { return m_kBuffer; }

 private:
  Input* m_pInput;
  unsigned long long m_ullLeft;  // still to read (SizeToEnd: up to the end)
  size_t m_uChunk;
  size_t m_uHead;
  size_t m_uPad = 0;
  KMemory m_kBuffer;
};

}  // namespace kmem

#endif  // KMEM_CHUNK_READER_H_
