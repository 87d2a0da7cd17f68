// The peers of the ratio benchmarks that the C library does not offer: a memmem composite for
// lists of blocks, a table-driven Aho-Corasick scan, and Hyperscan's literal matcher when the
// build found it (KMEMORY_BENCH_HYPERSCAN). Also the texts the ratio rows scan.

#ifndef K_MEMORY_BENCH_PEERS_H_
#define K_MEMORY_BENCH_PEERS_H_

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "scan_bench_data.h"

#if KMEMORY_BENCH_HYPERSCAN
#include <benchmark/benchmark.h>
#include <hs/hs.h>

#include "k_memory.h"
#endif

namespace kmemory_bench {

// uSize bytes of ucByte, the same for every call with one size and byte.
inline const Text& FilledText(size_t uSize, unsigned char ucByte) {
  static std::map<std::pair<size_t, unsigned char>, Text> texts;
  Text& text = texts[{uSize, ucByte}];
  if (text.size() != uSize) text.assign(uSize, ucByte);
  return text;
}

// RandomText followed by a NUL, for strstr (the library scans the first uSize bytes).
inline const Text& RandomTextWithNul(size_t uSize) {
  static std::map<size_t, Text> texts;
  Text& text = texts[uSize];
  if (text.size() != uSize + 1) {
    text = RandomText(uSize);
    text.push_back(0);
  }
  return text;
}

// Records of `blocks` as a list of the library's.
inline std::vector<KMemory::SC_BLOCK> ListOf(const std::vector<std::string>& blocks) {
  std::vector<KMemory::SC_BLOCK> records;
  for (const std::string& block : blocks) records.push_back({block.data(), block.size()});
  return records;
}

// ---- The memmem composite: one memmem per block, each block's next occurrence kept until the
// cursor passes it.

inline const unsigned char* MemmemFirstOf(const unsigned char* p, size_t u,
                                          const std::vector<std::string>& blocks) {
  const unsigned char* pBest = nullptr;
  for (const std::string& block : blocks) {
    const size_t uRoom = pBest == nullptr ? u : static_cast<size_t>(pBest - p) + block.size();
    const void* pFound = memmem(p, uRoom < u ? uRoom : u, block.data(), block.size());
    if (pFound != nullptr && (pBest == nullptr || pFound < pBest)) {
      pBest = static_cast<const unsigned char*>(pFound);
    }
  }
  return pBest;
}

// Occurrences without overlap, the lowest position first and the longest there.
inline size_t MemmemCount(const unsigned char* p, size_t u,
                          const std::vector<std::string>& blocks) {
  const unsigned char* const pEnd = p + u;
  std::vector<const unsigned char*> next(blocks.size(), nullptr);  // null: not looked for yet
  std::vector<bool> done(blocks.size(), false);
  size_t uCount = 0;
  const unsigned char* pCursor = p;
  for (;;) {
    const unsigned char* pBest = nullptr;
    size_t uBestSize = 0;
    for (size_t k = 0; k < blocks.size(); ++k) {
      if (done[k]) continue;
      if (next[k] == nullptr || next[k] < pCursor) {
        const void* pFound = memmem(pCursor, static_cast<size_t>(pEnd - pCursor), blocks[k].data(),
                                    blocks[k].size());
        if (pFound == nullptr) {
          done[k] = true;
          continue;
        }
        next[k] = static_cast<const unsigned char*>(pFound);
      }
      if (pBest == nullptr || next[k] < pBest ||
          (next[k] == pBest && blocks[k].size() > uBestSize)) {
        pBest = next[k];
        uBestSize = blocks[k].size();
      }
    }
    if (pBest == nullptr) return uCount;
    ++uCount;
    pCursor = pBest + uBestSize;
  }
}

// ---- A table-driven Aho-Corasick automaton: one 256-entry row of next states per state; it
// counts the positions at which some block ends (or stops at the first).

class AhoCorasick {
 public:
  explicit AhoCorasick(const std::vector<std::string>& blocks) {
    NewState();
    for (const std::string& block : blocks) {
      uint32_t uState = 0;
      for (unsigned char uc : block) {
        if (m_next[uState * 256 + uc] == 0) {
          const uint32_t uNew = NewState();
          m_next[uState * 256 + uc] = uNew;
        }
        uState = m_next[uState * 256 + uc];
      }
      m_accept[uState] = 1;
    }
    std::vector<uint32_t> fail(m_accept.size(), 0);
    std::queue<uint32_t> queue;
    for (int c = 0; c < 256; ++c) {
      if (m_next[c] != 0) queue.push(m_next[c]);
    }
    while (!queue.empty()) {
      const uint32_t uState = queue.front();
      queue.pop();
      m_accept[uState] |= m_accept[fail[uState]];
      for (int c = 0; c < 256; ++c) {
        uint32_t& uTo = m_next[uState * 256 + c];
        if (uTo != 0) {
          fail[uTo] = m_next[fail[uState] * 256 + c];
          queue.push(uTo);
        } else {
          uTo = m_next[fail[uState] * 256 + c];
        }
      }
    }
  }

  size_t Count(const unsigned char* p, size_t u) const {
    size_t uCount = 0;
    uint32_t uState = 0;
    for (size_t i = 0; i < u; ++i) {
      uState = m_next[uState * 256 + p[i]];
      uCount += m_accept[uState];
    }
    return uCount;
  }

  const unsigned char* Find(const unsigned char* p, size_t u) const {
    uint32_t uState = 0;
    for (size_t i = 0; i < u; ++i) {
      uState = m_next[uState * 256 + p[i]];
      if (m_accept[uState]) return p + i;
    }
    return nullptr;
  }

 private:
  uint32_t NewState() {
    m_next.resize(m_next.size() + 256, 0);
    m_accept.push_back(0);
    return static_cast<uint32_t>(m_accept.size() - 1);
  }

  std::vector<uint32_t> m_next;
  std::vector<unsigned char> m_accept;
};

// ---- Hyperscan's literal matcher, block mode: the blocks as literals; it counts every match it
// reports, or stops at the first.

#if KMEMORY_BENCH_HYPERSCAN
// A fat-runtime Hyperscan (Debian's) exports its scan once per x86 build besides the hs_scan that
// picks one of them from the CPU; weak, so that a Hyperscan built without them still links.
extern "C" {
#define KMEMORY_BENCH_HS_SCAN(name)                                                     \
  hs_error_t name(const hs_database_t*, const char*, unsigned, unsigned, hs_scratch_t*, \
                  match_event_handler, void*) __attribute__((weak))
KMEMORY_BENCH_HS_SCAN(core2_hs_scan);
KMEMORY_BENCH_HS_SCAN(corei7_hs_scan);
KMEMORY_BENCH_HS_SCAN(avx2_hs_scan);
#undef KMEMORY_BENCH_HS_SCAN
}

// The Hyperscan build whose scan the rows call, and the CPU features its databases are compiled
// for: the build a CPU of the library's level would run (capped with KMEMORY_CPU), so that both
// sides run the same instruction set. Hyperscan has no build below SSSE3 ("core2"), which is
// what the generic level gets; at AVX-512 Hyperscan picks for itself.
struct HyperscanLevel {
  std::string name;
  hs_error_t (*fScan)(const hs_database_t*, const char*, unsigned, unsigned, hs_scratch_t*,
                      match_event_handler, void*);
  hs_platform_info_t platform;
};

inline const HyperscanLevel& HyperscanLevelGet() {
  static const HyperscanLevel level = [] {
    HyperscanLevel chosen{"", hs_scan, {}};
    hs_populate_platform(&chosen.platform);
    const unsigned long long ullHost = chosen.platform.cpu_features;
    const std::string library = KMemory().CpuLevelNameGet();
    if (library == "generic" && core2_hs_scan != nullptr) {
      chosen = {"core2 (SSSE3)", core2_hs_scan, chosen.platform};
      chosen.platform.cpu_features = 0;
    } else if (library == "sse4.2" && corei7_hs_scan != nullptr) {
      chosen = {"corei7 (SSE4.2)", corei7_hs_scan, chosen.platform};
      chosen.platform.cpu_features = 0;
    } else if (library == "avx2" && avx2_hs_scan != nullptr) {
      chosen = {"avx2", avx2_hs_scan, chosen.platform};
      chosen.platform.cpu_features = HS_CPU_FEATURES_AVX2;
    } else {
      chosen.name = std::string("its own choice (") +
                    ((ullHost & HS_CPU_FEATURES_AVX512) != 0 ? "avx512"
                     : (ullHost & HS_CPU_FEATURES_AVX2) != 0 ? "avx2"
                                                             : "corei7 or core2") +
                    ")";
    }
    benchmark::AddCustomContext("hyperscan", chosen.name);
    return chosen;
  }();
  return level;
}

class Hyperscan {
 public:
  explicit Hyperscan(const std::vector<std::string>& blocks) : m_fScan(HyperscanLevelGet().fScan) {
    std::vector<const char*> apsz;
    std::vector<size_t> lengths;
    std::vector<unsigned> flags, ids;
    for (size_t k = 0; k < blocks.size(); ++k) {
      apsz.push_back(blocks[k].data());
      lengths.push_back(blocks[k].size());
      flags.push_back(0);
      ids.push_back(static_cast<unsigned>(k));
    }
    hs_compile_error_t* pError = nullptr;
    if (hs_compile_lit_multi(apsz.data(), flags.data(), ids.data(), lengths.data(),
                             static_cast<unsigned>(blocks.size()), HS_MODE_BLOCK,
                             &HyperscanLevelGet().platform, &m_pDatabase, &pError) != HS_SUCCESS) {
      hs_free_compile_error(pError);
      m_pDatabase = nullptr;
      return;
    }
    if (hs_alloc_scratch(m_pDatabase, &m_pScratch) != HS_SUCCESS) {
      m_pScratch = nullptr;
      return;
    }
    // The chosen build must take the database (it refuses one compiled for other features).
    const auto fNone = [](unsigned, unsigned long long, unsigned long long, unsigned, void*) {
      return 0;
    };
    if (m_fScan(m_pDatabase, "probe", 5, 0, m_pScratch, fNone, nullptr) != HS_SUCCESS) {
      hs_free_scratch(m_pScratch);
      m_pScratch = nullptr;
    }
  }
  ~Hyperscan() {
    if (m_pScratch != nullptr) hs_free_scratch(m_pScratch);
    if (m_pDatabase != nullptr) hs_free_database(m_pDatabase);
  }
  Hyperscan(const Hyperscan&) = delete;
  Hyperscan& operator=(const Hyperscan&) = delete;

  bool Valid() const { return m_pScratch != nullptr; }

  size_t Count(const unsigned char* p, size_t u) const {
    size_t uCount = 0;
    m_fScan(
        m_pDatabase, reinterpret_cast<const char*>(p), static_cast<unsigned>(u), 0, m_pScratch,
        [](unsigned, unsigned long long, unsigned long long, unsigned, void* pContext) {
          ++*static_cast<size_t*>(pContext);
          return 0;
        },
        &uCount);
    return uCount;
  }

  // The end of the first match, as an offset; u when there is none.
  size_t Find(const unsigned char* p, size_t u) const {
    unsigned long long ullEnd = u;
    m_fScan(
        m_pDatabase, reinterpret_cast<const char*>(p), static_cast<unsigned>(u), 0, m_pScratch,
        [](unsigned, unsigned long long, unsigned long long ullTo, unsigned, void* pContext) {
          *static_cast<unsigned long long*>(pContext) = ullTo;
          return 1;
        },
        &ullEnd);
    return static_cast<size_t>(ullEnd);
  }

 private:
  decltype(HyperscanLevel::fScan) m_fScan;
  hs_database_t* m_pDatabase = nullptr;
  hs_scratch_t* m_pScratch = nullptr;
};
#endif

}  // namespace kmemory_bench

#endif  // K_MEMORY_BENCH_PEERS_H_
