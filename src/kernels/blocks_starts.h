// What a search for a list of blocks prepares before it scans, so that the kernels compare
// records only where one may begin. Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_KERNELS_BLOCKS_STARTS_H_
#define K_MEMORY_SRC_KERNELS_BLOCKS_STARTS_H_

#include <stddef.h>
#include <stdint.h>

#include "kernels/byte_set.h"

namespace kmemory_internal {

// The nibble masks test the first kNibbleBytesMax bytes of the records at most, and serve lists
// of at most kNibblePrefixesMax distinct prefixes of that length (more would share buckets so
// widely that most positions pass).
constexpr int kNibbleBytesMax = 3;
constexpr int kNibblePrefixesMax = 16;
// The hash of the first bytes of the records (at most 4) indexes a table of at most this many
// bits; a short search clears and reads a table of kPrefixHashBitsShort bits.
constexpr int kPrefixHashBits = 16;
constexpr int kPrefixHashBitsShort = 12;

// Built once per operation on the caller's stack, so that repeated searches of one list
// (counting, substitution) do not redo it. Every filter here only says where no record begins:
// a position it lets pass is then compared with the records in full.
struct BlocksStarts {
  // first, aucSingle and aucPairs are valid when bFirstTables; starts whose nibble masks serve
  // the whole range at a vector level go without them (the kernels then read the masks alone).
  bool bFirstTables;
  ByteSet first;                 // the first bytes of the non-inert records
  unsigned char aucSingle[256];  // 1 for the value of each one-byte record, else 0
  // One bit per pair of bytes (a, b), at BlocksPairIndex(a, b), set for the first two bytes of
  // each record longer than one byte. Pairs share bits, so a set bit only says that such a
  // record may begin there; a clear one says that none does.
  unsigned char aucPairs[512];
  unsigned long long ullShortest;  // the shortest non-inert record; 0 when every one is inert

  // Bucket masks over nibbles (used by the kernels with byte shuffles), valid when
  // bNibbleMasks: the prefixes of lNibbleBytes bytes (the shortest record's length, at most
  // kNibbleBytesMax) are dealt to 8 buckets, each distinct one to at least one bucket (a
  // prefix that repeats may be dealt to several); bit b of aucNibbleLow[k][v & 15] and of
  // aucNibbleHigh[k][v >> 4] is set when a prefix of bucket b has the byte v at place k. A
  // position may begin a record only when, for some bucket, every one of its lNibbleBytes
  // bytes finds that bucket's bit in both its nibbles' masks.
  bool bNibbleMasks;
  int lNibbleBytes;
  unsigned char aucNibbleLow[kNibbleBytesMax][16];
  unsigned char aucNibbleHigh[kNibbleBytesMax][16];

  // Valid when bPrefixHash (a list with more distinct prefixes than the masks serve): bit
  // PrefixHash(key, lPrefixHashBits) of aucPrefixHash is set for the key (PrefixKey) of every
  // record's first lPrefixBytes bytes (the shortest record's length, at most 4); the table's
  // first 2^lPrefixHashBits bits are in use. Starts built for a short search have neither
  // filter; the kernels then go by the first bytes' set and pairs.
  bool bPrefixHash;
  int lPrefixBytes;
  int lPrefixHashBits;
  unsigned char aucPrefixHash[(1u << kPrefixHashBits) / 8];

  // The split hash, valid when bSplitHash (a list of many prefixes whose shortest record is
  // shorter than kSplitLongBytes while some are longer; bPrefixHash is then false): the records
  // of kSplitLongBytes bytes or more set the bit PrefixHash(PrefixKey(record, kSplitLongBytes),
  // kPrefixHashBits)
  // in aucPrefixHash, those of two or three bytes set the bit of their first two bytes
  // (PairKey) in aucShortPairs, and those of one byte are in aucSingle. A position may begin a
  // record only when one of the three has its bit, each tested only where the range holds
  // that many bytes.
  bool bSplitHash;
  unsigned char aucShortPairs[(1u << 16) / 8];

  // The sampled hash, valid when bSampledHash (built along with the prefix hash when every
  // record has at least lSampleStep + 3 bytes): bit PrefixHash(PrefixKey(record + o, 4),
  // kPrefixHashBits) of
  // aucSampledHash is set for every record and every o below lSampleStep. A record that
  // begins at s then sets the bit of the four bytes at one of any lSampleStep consecutive
  // positions from s on, so that a scan may test every lSampleStep-th position alone.
  // Wide nibble masks, valid when bNibbleWide (a list of at most kNibblePrefixesMax records
  // whose shortest has fewer than kNibbleBytesMax bytes while another has more): as the
  // nibble masks over lNibbleWideBytes bytes, record i dealt to bucket i % 8, a record shorter
  // than that having its bucket's bit for every nibble at the places past its end. They serve
  // the positions where lNibbleWideBytes bytes are left; the last ones go by BlocksMayBeginAt.
  bool bNibbleWide;
  int lNibbleWideBytes;
  unsigned char aucNibbleWideLow[kNibbleBytesMax][16];
  unsigned char aucNibbleWideHigh[kNibbleBytesMax][16];

  bool bSampledHash;
  int lSampleStep;
  unsigned char aucSampledHash[(1u << kPrefixHashBits) / 8];

  // The non-inert records by first byte, for the compare after the filter, as chains: the
  // first record that begins with the byte v is auFirstHead[v] - 1, the one after record i
  // that begins with the same byte auNextSame[i] - 1, in increasing order (0 ends a chain).
  // Valid when bFirstIndex (built with the prefix filters, for lists of kFirstIndexMax records
  // at most).
  bool bFirstIndex;
  uint16_t auFirstHead[256];
  uint16_t auNextSame[256];
};

constexpr int kSplitLongBytes = 4;
constexpr int kSampleStepMax = 8;
constexpr unsigned long long kFirstIndexMax = 256;

// The bit of the pair (ucFirst, ucSecond) in BlocksStarts::aucPairs: 0 to 4095.
inline unsigned BlocksPairIndex(unsigned char ucFirst, unsigned char ucSecond) {
  return (static_cast<unsigned>(ucFirst) << 4) ^ ucSecond;
}

// The first lBytes bytes at p (1 to 4) as one number, the first in the lowest bits.
inline uint32_t PrefixKey(const unsigned char* p, int lBytes) {
  uint32_t uKey = 0;
  for (int k = lBytes - 1; k >= 0; --k) uKey = (uKey << 8) | p[k];
  return uKey;
}

// The bit of a key in a hash table of 2^lBits bits.
inline uint32_t PrefixHash(uint32_t uKey, int lBits) {
  return static_cast<uint32_t>(uKey * 0x9E3779B1u) >> (32 - lBits);
}

inline bool PrefixHashHas(const BlocksStarts& starts, uint32_t uKey) {
  const uint32_t uBit = PrefixHash(uKey, starts.lPrefixHashBits);
  return (starts.aucPrefixHash[uBit >> 3] >> (uBit & 7)) & 1;
}

// The two bytes at p as one number, the first in the lowest bits.
inline uint32_t PairKey(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8);
}

// True when a record may begin at p by the split hash, where uRoom (at least 1) bytes are left
// in the range (REQUIRES: starts.bSplitHash).
inline bool SplitHashPass(const BlocksStarts& starts, const unsigned char* p, size_t uRoom) {
  if (starts.aucSingle[p[0]]) return true;
  if (uRoom < 2) return false;
  const uint32_t uPair = PairKey(p);
  if ((starts.aucShortPairs[uPair >> 3] >> (uPair & 7)) & 1) return true;
  return uRoom >= static_cast<size_t>(kSplitLongBytes) &&
         PrefixHashHas(starts, PrefixKey(p, kSplitLongBytes));
}

// False when no record of the list can begin at p, judged by its first byte and, where the
// range holds one, its second. pEnd is the end of the range.
inline bool BlocksMayBeginAt(const BlocksStarts& starts, const unsigned char* p,
                             const unsigned char* pEnd) {
  if (starts.aucSingle[p[0]]) return true;
  if (p + 1 == pEnd) return false;
  const unsigned uPair = BlocksPairIndex(p[0], p[1]);
  return (starts.aucPairs[uPair >> 3] >> (uPair & 7)) & 1;
}

// True when the lBytes bytes at p may begin a record, by the nibble masks (REQUIRES:
// starts.bNibbleMasks and lBytes == starts.lNibbleBytes).
inline bool NibbleMasksPass(const BlocksStarts& starts, const unsigned char* p, int lBytes) {
  unsigned uBuckets = 0xFF;
  for (int k = 0; k < lBytes; ++k) {
    uBuckets &= starts.aucNibbleLow[k][p[k] & 15] & starts.aucNibbleHigh[k][p[k] >> 4];
  }
  return uBuckets != 0;
}

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_KERNELS_BLOCKS_STARTS_H_
