// The peers of the edit ratio benchmarks: plain C library work of the same size (a memcpy or a
// memset of the bytes), and the obvious C ways of doing the same edit into a fresh malloc'ed
// block (a two-pass rebuild: count, one malloc, copy), each freeing what it allocated.

#ifndef K_MEMORY_BENCH_RATIO_PEERS_H_
#define K_MEMORY_BENCH_RATIO_PEERS_H_

#include <benchmark/benchmark.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "k_memory.h"

namespace kmemory_bench {

// Sends the members' debug lines to a receiver that drops them, so that a row measures the
// edit rather than a write to standard error per line. Answers 0, for static initializers.
inline int DebugLinesDropped() {
  KMemoryDebugReceiverSet([](const char*, void*) {}, nullptr);
  return 0;
}

// The two sizes of the ratio rows.
inline const std::vector<size_t>& RatioSizes() {
  static const std::vector<size_t> sizes = {size_t{65536}, size_t{64} << 20};
  return sizes;
}

// A destination of uSize bytes, touched once, kept for the process.
inline unsigned char* PeerBuffer(size_t uSize, int lWhich = 0) {
  static std::map<std::pair<size_t, int>, std::vector<unsigned char>> buffers;
  std::vector<unsigned char>& buffer = buffers[{uSize, lWhich}];
  if (buffer.size() != uSize) buffer.assign(uSize, 1);
  return buffer.data();
}

// memcpy of uSize bytes from pSource into a buffer of the same size.
inline void PeerMemcpy(const unsigned char* pSource, size_t uSize) {
  unsigned char* pDestination = PeerBuffer(uSize);
  memcpy(pDestination, pSource, uSize);
  benchmark::DoNotOptimize(pDestination);
  benchmark::ClobberMemory();
}

inline void PeerMemset(size_t uSize, int lValue) {
  unsigned char* pDestination = PeerBuffer(uSize);
  memset(pDestination, lValue, uSize);
  benchmark::DoNotOptimize(pDestination);
  benchmark::ClobberMemory();
}

// The first occurrence of any pattern at or after p (the longest at equal positions), with
// each pattern's next occurrence found by memmem and kept until passed.
class AnyFinder {
 public:
  AnyFinder(const unsigned char* pStart, size_t uSize, const std::vector<std::string>& patterns)
      : m_pEnd(pStart + uSize),
        m_patterns(patterns),
        m_next(patterns.size(), nullptr),
        m_valid(patterns.size(), false) {}
  const unsigned char* Find(const unsigned char* p, size_t* puLength) {
    const unsigned char* pBest = nullptr;
    size_t uBest = 0;
    for (size_t k = 0; k < m_patterns.size(); ++k) {
      if (!m_valid[k] || (m_next[k] != nullptr && m_next[k] < p)) {
        m_next[k] = static_cast<const unsigned char*>(
            memmem(p, static_cast<size_t>(m_pEnd - p), m_patterns[k].data(), m_patterns[k].size()));
        m_valid[k] = true;
      }
      const unsigned char* q = m_next[k];
      if (q == nullptr) continue;
      if (pBest == nullptr || q < pBest || (q == pBest && m_patterns[k].size() > uBest)) {
        pBest = q;
        uBest = m_patterns[k].size();
      }
    }
    *puLength = uBest;
    return pBest;
  }

 private:
  const unsigned char* m_pEnd;
  const std::vector<std::string>& m_patterns;
  std::vector<const unsigned char*> m_next;
  std::vector<bool> m_valid;
};

// Replace-all of the patterns into a new block: a count pass, one malloc of the final size, a
// build pass; the new block is then freed.
inline void PeerRebuild(const unsigned char* pStart, size_t uSize,
                        const std::vector<std::string>& patterns, const std::string& to) {
  size_t uCount = 0, uRemoved = 0, uLength = 0;
  {
    AnyFinder finder(pStart, uSize, patterns);
    for (const unsigned char* p = pStart; (p = finder.Find(p, &uLength)) != nullptr; p += uLength) {
      ++uCount;
      uRemoved += uLength;
    }
  }
  const size_t uNewSize = uSize - uRemoved + uCount * to.size();
  unsigned char* pNew = static_cast<unsigned char*>(malloc(uNewSize + 1));
  unsigned char* pWrite = pNew;
  const unsigned char* pRead = pStart;
  AnyFinder finder(pStart, uSize, patterns);
  for (const unsigned char* p; (p = finder.Find(pRead, &uLength)) != nullptr;) {
    memcpy(pWrite, pRead, static_cast<size_t>(p - pRead));
    pWrite += p - pRead;
    memcpy(pWrite, to.data(), to.size());
    pWrite += to.size();
    pRead = p + uLength;
  }
  memcpy(pWrite, pRead, static_cast<size_t>(pStart + uSize - pRead));
  benchmark::DoNotOptimize(pNew);
  benchmark::ClobberMemory();
  free(pNew);
}

// Insertion every uInterval bytes into a fresh block: one copy per interval, then the space
// (left unset, set with memset, or copied from a pattern of the space's length).
enum PeerSpace { PeerSpace_Unset, PeerSpace_Byte, PeerSpace_Pattern };
inline void PeerInsertEach(const unsigned char* pStart, size_t uSize, size_t uInterval,
                           size_t uSpace, PeerSpace lSpace, const unsigned char* pPattern) {
  const size_t uCount = uSize / uInterval;
  unsigned char* pNew = static_cast<unsigned char*>(malloc(uSize + uCount * uSpace));
  unsigned char* pWrite = pNew;
  const unsigned char* pRead = pStart;
  for (size_t k = 0; k < uCount; ++k) {
    memcpy(pWrite, pRead, uInterval);
    pWrite += uInterval;
    pRead += uInterval;
    if (lSpace == PeerSpace_Byte) memset(pWrite, pPattern[0], uSpace);
    if (lSpace == PeerSpace_Pattern) memcpy(pWrite, pPattern, uSpace);
    pWrite += uSpace;
  }
  memcpy(pWrite, pRead, static_cast<size_t>(pStart + uSize - pRead));
  benchmark::DoNotOptimize(pNew);
  benchmark::ClobberMemory();
  free(pNew);
}

}  // namespace kmemory_bench

#endif  // K_MEMORY_BENCH_RATIO_PEERS_H_
