// kmem: the chunk reader, and its reader thread.
//
// The thread and the scan share two buffers. A buffer is either free (the thread may read into
// it) or filled (the scan owns it until it asks for the chunk after). The thread writes only the
// bytes behind a buffer's head; the scan writes only a head, and only that of the buffer it
// does not scan. Each read's result, and a failure, travel with the buffer under the mutex.

#include "chunk_reader.h"

#include <algorithm>
#include <exception>
#include <string>

// The posix-threads libstdc++ has std::thread on every platform; a build against a C++ library
// without threads reads chunk by chunk.
#if defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)
#define KMEM_READER_THREAD 0
#else
#define KMEM_READER_THREAD 1
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "failure.h"

namespace kmem {

struct ChunkReader::Shared {
  struct Slot {
    bool bFilled = false;
    size_t uWanted = 0;
    size_t uGot = 0;
    std::exception_ptr pFailure;
  };

  Input* pInput = nullptr;
  unsigned long long ullLeft = 0;  // still to read (SizeToEnd: up to the end)
  size_t uChunk = 0;
  size_t uHead = 0;
  KMemory akBuffer[2];
  unsigned char* apucBody[2] = {nullptr, nullptr};  // behind each buffer's head
  Slot aSlot[2];
#if KMEM_READER_THREAD
  std::mutex mutex;
  std::condition_variable filled;  // a slot was filled
  std::condition_variable freed;   // a slot was freed, or the thread is to stop
  bool bStop = false;
  std::thread thread;
#endif

  // Reads the next chunk into buffer uIndex; true when it is the last.
  bool ReadInto(size_t uIndex, Slot* pSlot) {
    pSlot->uWanted = static_cast<size_t>(std::min<unsigned long long>(uChunk, ullLeft));
    pSlot->uGot = pSlot->uWanted == 0 ? 0 : pInput->Read(apucBody[uIndex], pSlot->uWanted);
    if (ullLeft != KMemory::SizeToEnd) ullLeft -= pSlot->uGot;
    return pSlot->uGot < pSlot->uWanted || ullLeft == 0;
  }

#if KMEM_READER_THREAD
  // The thread: fills the buffers in turn, each once the scan has freed it, up to the last
  // chunk or the first failure.
  void ReaderRun() {
    for (size_t uIndex = 0;; uIndex ^= 1) {
      {
        std::unique_lock<std::mutex> lock(mutex);
        freed.wait(lock, [&] { return bStop || !aSlot[uIndex].bFilled; });
        if (bStop) return;
      }
      Slot slot;
      bool bLast;
      try {
        bLast = ReadInto(uIndex, &slot);
      } catch (...) {
        slot.pFailure = std::current_exception();
        bLast = true;
      }
      slot.bFilled = true;
      {
        std::lock_guard<std::mutex> lock(mutex);
        aSlot[uIndex] = slot;
      }
      filled.notify_one();
      if (bLast) return;
    }
  }
#endif
};

ChunkReader::ChunkReader(Input* pInput, unsigned long long ullLeft, size_t uChunk, size_t uHead)
    : m_pShared(new Shared) {
  Shared& shared = *m_pShared;
  shared.pInput = pInput;
  shared.ullLeft = ullLeft;
  shared.uChunk = uChunk;
  shared.uHead = uHead;
#if KMEM_READER_THREAD
  // A regular file's read never waits for ever, so stopping the thread early stays quick; and
  // a range of one chunk has nothing to overlap.
  m_bThreaded = pInput->SizeKnown() && ullLeft != KMemory::SizeToEnd && ullLeft > uChunk;
#endif
  const unsigned long long ullBuffer = static_cast<unsigned long long>(uHead) + uChunk;
  for (size_t uIndex = 0; uIndex < (m_bThreaded ? 2u : 1u); ++uIndex) {
    if (shared.akBuffer[uIndex].SizeSet(ullBuffer) != KMemory::ErrorCode_None) {
      IoFail(FileLabel(pInput->PathGet()) + ": no memory for a read buffer of " +
             std::to_string(ullBuffer) + " bytes");
    }
    shared.apucBody[uIndex] = shared.akBuffer[uIndex].PointerUCharGet(uHead);
  }
#if KMEM_READER_THREAD
  if (m_bThreaded) shared.thread = std::thread([&shared] { shared.ReaderRun(); });
#endif
}

ChunkReader::~ChunkReader() {
#if KMEM_READER_THREAD
  if (m_bThreaded) {
    {
      std::lock_guard<std::mutex> lock(m_pShared->mutex);
      m_pShared->bStop = true;
    }
    m_pShared->freed.notify_one();
    m_pShared->thread.join();
  }
#endif
}

ChunkReader::Chunk ChunkReader::Next() {
  Shared& shared = *m_pShared;
  Chunk chunk;
  if (!m_bThreaded) {
    Shared::Slot slot;
    shared.ReadInto(0, &slot);
    chunk.pkBuffer = &shared.akBuffer[0];
    chunk.uWanted = slot.uWanted;
    chunk.uGot = slot.uGot;
    return chunk;
  }
#if KMEM_READER_THREAD
  Shared::Slot slot;
  {
    std::unique_lock<std::mutex> lock(shared.mutex);
    if (m_bStarted) {
      // The scan is done with the current buffer: the thread may read into it again.
      shared.aSlot[m_uCurrent].bFilled = false;
      shared.freed.notify_one();
      m_uCurrent ^= 1;
    }
    m_bStarted = true;
    shared.filled.wait(lock, [&] { return shared.aSlot[m_uCurrent].bFilled; });
    slot = shared.aSlot[m_uCurrent];
  }
  if (slot.pFailure) std::rethrow_exception(slot.pFailure);
  chunk.pkBuffer = &shared.akBuffer[m_uCurrent];
  chunk.uWanted = slot.uWanted;
  chunk.uGot = slot.uGot;
#endif
  return chunk;
}

KMemory& ChunkReader::FollowingGet() {
  return m_pShared->akBuffer[m_bThreaded ? m_uCurrent ^ 1 : 0];
}

}  // namespace kmem
