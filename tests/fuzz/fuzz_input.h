// The input producer of the fuzz programs: the fuzz input read front to back as the values the
// operations draw (bytes, bits, little-endian words), and the shapes of the numbers every
// family takes from it: offsets, range lengths and new sizes around a workspace, values near
// 2^64, content bytes from a small alphabet.

#ifndef K_MEMORY_TESTS_FUZZ_FUZZ_INPUT_H_
#define K_MEMORY_TESTS_FUZZ_FUZZ_INPUT_H_

#include <stddef.h>

#include "k_memory.h"

namespace kmemory_fuzz {

using ull = unsigned long long;

constexpr ull kEnd = KMemory::SizeToEnd;

// Reads the fuzz input front to back; past its end every read gives 0.
class Input {
 public:
  Input(const unsigned char* pucData, size_t uSize) : m_pucData(pucData), m_uLeft(uSize) {}
  bool Empty() const { return m_uLeft == 0; }
  unsigned char U8() {
    if (m_uLeft == 0) return 0;
    --m_uLeft;
    return *m_pucData++;
  }
  // Multi-byte values are little-endian; each read is its own statement, so that every
  // compiler consumes the input in the same order.
  unsigned U16() {
    const unsigned uLow = U8();
    return uLow | (unsigned{U8()} << 8);
  }
  unsigned U32() {
    const unsigned uLow = U16();
    return uLow | (U16() << 16);
  }
  bool Bit() { return (U8() & 1) != 0; }

 private:
  const unsigned char* m_pucData;
  size_t m_uLeft;
};

// Sizes near the limits: 2^64 - 1 and its neighbours, the 32-bit boundary, 2^63.
inline ull HugeValue(Input& in) {
  static const ull kHuge[] = {kEnd,       kEnd - 1,         kEnd - 7,         kEnd - 63,
                              1ull << 63, (1ull << 32) - 1, 1ull << 32,       (1ull << 32) + 1,
                              1ull << 31, kEnd - 0xFFFF,    (1ull << 63) - 1, 1ull << 40};
  return kHuge[in.U8() % (sizeof kHuge / sizeof kHuge[0])];
}

// An offset for a workspace of ullSize bytes: the edges, inside, just past, or far past.
inline ull GenOffset(Input& in, ull ullSize) {
  switch (in.U8() % 8) {
    case 0:
      return 0;
    case 1:
      return ullSize;
    case 2:
      return ullSize != 0 ? ullSize - 1 : 0;
    case 3:
    case 4:
      return in.U32() % (ullSize + 1);
    case 5:
      return ullSize + 1 + in.U8() % 4;
    case 6:
      return HugeValue(in);
    default:
      return in.U16() % (ullSize + 80);
  }
}

// A range length from ullOffset in a workspace of ullSize bytes, SizeToEnd included.
inline ull GenLength(Input& in, ull ullSize, ull ullOffset) {
  const ull ullRest = ullOffset <= ullSize ? ullSize - ullOffset : 0;
  switch (in.U8() % 10) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
    case 3:
      return kEnd;
    case 4:
      return ullRest;
    case 5:
      return in.U8() % 17;
    case 6:
      return in.U32() % (ullRest + 1);
    case 7:
      return HugeValue(in);
    case 8:
      return ullRest + 1;
    default:
      return in.U16() % 5000;
  }
}

// A new workspace size: small, around the thresholds, or beyond any heap.
inline ull GenNewSize(Input& in, ull ullSize) {
  switch (in.U8() % 8) {
    case 0:
      return 0;
    case 1:
      return ullSize;
    case 2:
      return ullSize + 1;
    case 3:
      return ullSize != 0 ? ullSize - 1 : 0;
    case 4:
      return in.U8();
    case 5:
      return HugeValue(in);
    default:
      return in.U16() % 4200;
  }
}

// A byte of content: often from a small alphabet, so that patterns recur.
inline unsigned char GenByte(Input& in) {
  const unsigned char ucRaw = in.U8();
  return (ucRaw & 0x80) != 0 ? static_cast<unsigned char>('a' + (ucRaw & 0x7F) % 3) : ucRaw;
}

}  // namespace kmemory_fuzz

#endif  // K_MEMORY_TESTS_FUZZ_FUZZ_INPUT_H_
