// kmem: the reading side of the chunked scan. Each chunk of the input goes into a buffer behind
// a head of uHead bytes that the scan fills with the undecided tail of the chunk before, so that
// the scan sees the tail and the new bytes side by side without moving the new ones.
//
// With a regular file of more than one chunk, a reader thread fills the next of two buffers
// while the scan works on the current one, so that reading and scanning overlap; otherwise (a
// pipe or a terminal, whose read may wait for ever, a range of one chunk, or a platform without
// threads) the chunks are read one by one into one buffer when asked for. Either way the chunks
// come in file order, and a read failure reaches the scan where it happened: after every chunk
// read before it.

#ifndef KMEM_CHUNK_READER_H_
#define KMEM_CHUNK_READER_H_

#include <stddef.h>

#include <memory>

#include "file_io.h"
#include "k_memory.h"

namespace kmem {

class ChunkReader {
 public:
  // Reads ullLeft bytes of pInput (KMemory::SizeToEnd: up to its end) from where it stands, in
  // chunks of uChunk bytes. An I/O failure naming the input when the buffers cannot be held.
  ChunkReader(Input* pInput, unsigned long long ullLeft, size_t uChunk, size_t uHead);
  // Stops the reader thread (after the read it is in, if any) and waits for it.
  ~ChunkReader();
  ChunkReader(const ChunkReader&) = delete;
  ChunkReader& operator=(const ChunkReader&) = delete;

  // One chunk: its bytes lie at [uHead, uHead + uGot) of *pkBuffer; uWanted is what was asked
  // for (min(uChunk, what the range still held)). The last chunk is the first one with uGot <
  // uWanted or that ends the range.
  struct Chunk {
    KMemory* pkBuffer = nullptr;
    size_t uWanted = 0;
    size_t uGot = 0;
  };

  // The next chunk, waiting for it; rethrows the failure of its read. Not called again after
  // the last chunk.
  Chunk Next();
  // The buffer that the chunk after the current one will be read into: the scan writes the
  // current chunk's undecided tail into its head, [uHead - tail, uHead), before calling Next.
  KMemory& FollowingGet();
  // Whether a reader thread does the reading (for tests and measurements).
  bool ThreadedGet() const { return m_bThreaded; }

 private:
  struct Shared;

  bool m_bThreaded = false;
  size_t m_uCurrent = 0;  // the buffer of the current chunk
  bool m_bStarted = false;
  std::unique_ptr<Shared> m_pShared;
};

}  // namespace kmem

#endif  // KMEM_CHUNK_READER_H_
