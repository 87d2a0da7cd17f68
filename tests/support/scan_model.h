// What the suites of the finds and counts share: brute-force models written from the
// definitions rather than from the scans (each looks at every position of [uBegin, uEnd) of a
// byte vector in turn; positions are indexes into the vector, kMissed marks a miss; the list
// rule is support/list_rule.h's), the range checks, short random inputs, and helpers for lists
// of SC_BLOCK records.

#ifndef K_MEMORY_TESTS_SUPPORT_SCAN_MODEL_H_
#define K_MEMORY_TESTS_SUPPORT_SCAN_MODEL_H_

#include <stddef.h>
#include <string.h>

#include <initializer_list>
#include <random>
#include <vector>

#include "k_memory.h"
#include "support/list_rule.h"
#include "support/test_support.h"

namespace kmemory_test {

inline bool IsMember(const Bytes& set, unsigned char ucByte) {
  for (unsigned char ucMember : set) {
    if (ucMember == ucByte) return true;
  }
  return false;
}

inline size_t ModelFindByte(const Bytes& text, size_t uBegin, size_t uEnd, unsigned char ucByte) {
  for (size_t p = uBegin; p < uEnd; ++p) {
    if (text[p] == ucByte) return p;
  }
  return kMissed;
}

inline size_t ModelFindBytes(const Bytes& text, size_t uBegin, size_t uEnd, const Bytes& set) {
  for (size_t p = uBegin; p < uEnd; ++p) {
    if (IsMember(set, text[p])) return p;
  }
  return kMissed;
}

// REQUIRES: block is not empty.
inline size_t ModelFindBlock(const Bytes& text, size_t uBegin, size_t uEnd, const Bytes& block) {
  for (size_t p = uBegin; p < uEnd; ++p) {
    if (MatchesAt(text, p, uEnd, block)) return p;
  }
  return kMissed;
}

inline unsigned long long ModelCountByte(const Bytes& text, size_t uBegin, size_t uEnd,
                                         unsigned char ucByte) {
  unsigned long long ullCount = 0;
  for (size_t p = uBegin; p < uEnd; ++p) ullCount += text[p] == ucByte ? 1 : 0;
  return ullCount;
}

inline unsigned long long ModelCountBytes(const Bytes& text, size_t uBegin, size_t uEnd,
                                          const Bytes& set) {
  unsigned long long ullCount = 0;
  for (size_t p = uBegin; p < uEnd; ++p) ullCount += IsMember(set, text[p]) ? 1 : 0;
  return ullCount;
}

// Occurrences without overlap: after each one, the next search starts behind it.
inline unsigned long long ModelCountBlock(const Bytes& text, size_t uBegin, size_t uEnd,
                                          const Bytes& block) {
  unsigned long long ullCount = 0;
  for (size_t p = ModelFindBlock(text, uBegin, uEnd, block); p != kMissed;
       p = ModelFindBlock(text, p + block.size(), uEnd, block)) {
    ++ullCount;
  }
  return ullCount;
}

inline unsigned long long ModelCountBlocks(const Bytes& text, size_t uBegin, size_t uEnd,
                                           const std::vector<Bytes>& blocks,
                                           unsigned long long* pullWeight) {
  unsigned long long ullCount = 0;
  *pullWeight = 0;
  size_t uIdx = 0;
  for (size_t p = ModelFindBlocks(text, uBegin, uEnd, blocks, &uIdx); p != kMissed;
       p = ModelFindBlocks(text, p + blocks[uIdx].size(), uEnd, blocks, &uIdx)) {
    ++ullCount;
    *pullWeight += blocks[uIdx].size();
  }
  return ullCount;
}

// What the range checks of a find or count give on a workspace of uLength bytes, for a valid
// pattern: ErrorCode_OffsetLimit for SizeToEnd beyond the end or a range not inside the
// workspace, else ErrorCode_None with the range to scan in [*puBegin, *puEnd) (empty when the
// length is, or resolves to, 0).
inline int ModelRangeCheck(size_t uLength, unsigned long long ullOffset, unsigned long long ullSize,
                           size_t* puBegin, size_t* puEnd) {
  *puBegin = *puEnd = 0;
  if (ullSize == KMemory::SizeToEnd) {
    if (ullOffset > uLength) return KMemory::ErrorCode_OffsetLimit;
    ullSize = uLength - ullOffset;
  }
  if (ullSize == 0) return KMemory::ErrorCode_None;
  if (ullOffset >= uLength || ullSize > uLength - ullOffset) return KMemory::ErrorCode_OffsetLimit;
  *puBegin = static_cast<size_t>(ullOffset);
  *puEnd = static_cast<size_t>(ullOffset + ullSize);
  return KMemory::ErrorCode_None;
}

// Short random inputs from a small alphabet, where occurrences are dense and overlap often.
class RandomInputs {
 public:
  explicit RandomInputs(unsigned uSeed) : m_random(uSeed) {}

  size_t Below(size_t uLimit) { return static_cast<size_t>(m_random() % uLimit); }

  // uLength bytes from the first uAlphabet letters of "abc".
  Bytes Text(size_t uLength, size_t uAlphabet) {
    Bytes text(uLength);
    for (auto& uc : text) uc = static_cast<unsigned char>('a' + Below(uAlphabet));
    return text;
  }

  // A range around a workspace of uLength bytes: mostly inside, sometimes at or past the end,
  // SizeToEnd, or a length whose end would pass 2^64 - 1.
  void Range(size_t uLength, unsigned long long* pullOffset, unsigned long long* pullSize) {
    *pullOffset = Below(uLength + 3);
    switch (Below(8)) {
      case 0:
      case 1:
        *pullSize = KMemory::SizeToEnd;
        break;
      case 2:
        *pullSize = KMemory::SizeToEnd - 1;
        break;
      default:
        *pullSize = Below(uLength + 3);
        break;
    }
  }

 private:
  std::mt19937 m_random;
};

// One record per text; the texts are literals, so the patterns outlive the records.
inline std::vector<KMemory::SC_BLOCK> RecordsOf(std::initializer_list<const char*> texts) {
  std::vector<KMemory::SC_BLOCK> records;
  for (const char* psz : texts) records.push_back({psz, strlen(psz)});
  return records;
}

// Work fields that no search has touched still hold what these set.
inline void MarkWorkFields(std::vector<KMemory::SC_BLOCK>& records) {
  for (auto& record : records) {
    record.ullBlockMatched = 0x5A5A;
    record.pucBlockStart = reinterpret_cast<const unsigned char*>(&record);
    record.lBlockStatus = 77;
  }
}

inline bool WorkFieldsMarked(const std::vector<KMemory::SC_BLOCK>& records) {
  for (const auto& record : records) {
    if (record.ullBlockMatched != 0x5A5A || record.lBlockStatus != 77 ||
        record.pucBlockStart != reinterpret_cast<const unsigned char*>(&record)) {
      return false;
    }
  }
  return true;
}

}  // namespace kmemory_test

#endif  // K_MEMORY_TESTS_SUPPORT_SCAN_MODEL_H_
