// Which two bytes of a pattern the block finds test at every position before they compare a
// candidate in full. Implementation details of k_memory.
//
// The pattern's first and last bytes are the natural pair, but in text they are often common
// letters, so that one position in a few hundred passes and is compared for nothing. Two bytes
// that are rare in usual data (an upper-case letter or a digit in lower-case text, a control or
// high byte in text, anything but zero in binary) pass far less often. The rarity is a fixed
// guess, not measured on the data: a wrong guess costs candidates, never a result, since every
// candidate is compared in full and too many failures hand the search to Two-Way.

#ifndef K_MEMORY_SRC_KERNELS_PROBE_OFFSETS_H_
#define K_MEMORY_SRC_KERNELS_PROBE_OFFSETS_H_

#include <stddef.h>

namespace kmemory_internal {

// How common a byte is in usual data, from 0 (rare) to 255: zero bytes and spaces first, then
// lower-case letters by their frequency in English, line ends, digits and common punctuation,
// upper-case letters, and last the control and high bytes.
constexpr unsigned char ByteCommonness(unsigned char c) {
  constexpr const char kLetters[] = "etaoinsrhldcumfpgwybvkxjqz";  // most common first
  if (c == 0) return 255;
  if (c == ' ') return 254;
  if (c >= 'a' && c <= 'z') {
    for (int i = 0; i < 26; ++i) {
      if (kLetters[i] == static_cast<char>(c)) return static_cast<unsigned char>(252 - 2 * i);
    }
  }
  if (c == '\n') return 205;
  if (c == 0xFF) return 200;
  if (c >= '0' && c <= '9') return static_cast<unsigned char>(190 - (c - '0'));
  if (c == '.' || c == ',' || c == '/' || c == '-' || c == '_' || c == ':' || c == '=' ||
      c == '"' || c == '\'' || c == '(' || c == ')' || c == ';' || c == '\t' || c == '\r') {
    return 175;
  }
  if (c >= 'A' && c <= 'Z') {
    for (int i = 0; i < 26; ++i) {
      if (kLetters[i] - 'a' + 'A' == static_cast<char>(c)) {
        return static_cast<unsigned char>(160 - i);
      }
    }
  }
  if (c > ' ' && c < 0x7F) return 120;  // the other printable bytes
  return 60;                            // control and high bytes
}

// ByteCommonness of every byte, computed at compile time.
struct ByteCommonnessTable {
  unsigned char auc[256];
  constexpr ByteCommonnessTable() : auc() {
    for (int c = 0; c < 256; ++c) auc[c] = ByteCommonness(static_cast<unsigned char>(c));
  }
};
inline constexpr ByteCommonnessTable kByteCommonness{};

// The two offsets tested, uFirst < uSecond, in a pattern of uBlock >= 2 bytes searched for at
// uPositions positions. The first and last bytes unless two others are rarer; bEnds when they
// are the first and last (the candidate then needs only its inside compared). The pattern is
// read only when the positions are many beside its length (kProbeSearchPositions per byte), so
// that a short range does not pay for it.
struct ProbeOffsets {
  size_t uFirst, uSecond;
  bool bEnds;
};

constexpr size_t kProbeSearchPositions = 256;

// ProbeOffsetsOf where the pattern is read: out of line, so that the callers' short ranges do
// not carry its registers.
#if defined(__GNUC__)
__attribute__((noinline))
#endif
inline ProbeOffsets
ProbeOffsetsSearched(const unsigned char* pBlock, size_t uBlock) {
  const size_t uLast = uBlock - 1;
  const unsigned char* const pucRank = kByteCommonness.auc;
  // The rarest offset, the earliest on ties; then the rarest of those at least two bytes from
  // it: neighbours in text go together ("qu"), so that a neighbour adds little to the test.
  size_t uRare = 0;
  for (size_t i = 1; i < uBlock; ++i) {
    if (pucRank[pBlock[i]] < pucRank[pBlock[uRare]]) uRare = i;
  }
  size_t uOther = uBlock;
  for (size_t i = 0; i < uBlock; ++i) {
    if (i + 1 >= uRare && i <= uRare + 1) continue;
    if (uOther == uBlock || pucRank[pBlock[i]] < pucRank[pBlock[uOther]]) uOther = i;
  }
  if (uOther == uBlock || unsigned{pucRank[pBlock[uRare]]} + pucRank[pBlock[uOther]] >=
                              unsigned{pucRank[pBlock[0]]} + pucRank[pBlock[uLast]]) {
    return {0, uLast, true};
  }
  return uRare < uOther ? ProbeOffsets{uRare, uOther, false} : ProbeOffsets{uOther, uRare, false};
}

inline ProbeOffsets ProbeOffsetsOf(const unsigned char* pBlock, size_t uBlock, size_t uPositions) {
  if (uBlock <= 2 || uPositions / kProbeSearchPositions < uBlock) return {0, uBlock - 1, true};
  return ProbeOffsetsSearched(pBlock, uBlock);
}

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_KERNELS_PROBE_OFFSETS_H_
