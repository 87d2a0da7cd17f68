// A set of byte values prepared once for the scans and kernels that test membership.
// Implementation details of k_memory; not exported.

#ifndef K_MEMORY_SRC_KERNELS_BYTE_SET_H_
#define K_MEMORY_SRC_KERNELS_BYTE_SET_H_

namespace kmemory_internal {

// Membership table of a set of byte values, built once on the caller's stack and reused by
// every scan of one operation. The order of the members and their repeats make no difference.
constexpr int kByteSetFew = 8;
struct ByteSet {
  unsigned char aucMember[256];       // 1 for each value in the set, else 0 (when bMemberTable)
  int lMembers;                       // how many distinct values it holds, 0 to 256
  unsigned char aucFew[kByteSetFew];  // its values when lMembers <= kByteSetFew, the first
                                      // one repeated into the unused places
  // The tables of the vector kernels, valid when bVectorTables (else those kernels scan
  // through aucMember). The set as nibble tables: for each member v, bit (v >> 4) & 7 of
  // aucNibbleRows[v >> 7][v & 15] is set. A byte is a member when the row its low nibble and
  // its top bit select has the bit its high nibble selects.
  unsigned char aucNibbleRows[2][16];
  bool bHighMembers;          // some member is 0x80 or above (else aucNibbleRows[1] is all 0)
  unsigned char aucBits[32];  // bit v >> 5 of aucBits[v & 31] set for each member v
  bool bVectorTables;
  // aucMember is filled. The generic kernels and the edit kernels read it; the set scans of the
  // vector levels do not over a range of 16 bytes or more, so a set built for one such scan
  // may leave its 256 bytes out.
  bool bMemberTable;
};

// 1 when ucByte equals one of the first N values of aucFew, else 0: the membership test of a
// set of at most N values, without branches, so that loops over many bytes vectorize. With
// ByteSet::aucFew, N may exceed the set's size (the unused places repeat its first value).
template <int N>
inline unsigned char IsOneOfFew(unsigned char ucByte, const unsigned char* aucFew) {
  unsigned char ucHit = 0;
  for (int k = 0; k < N; ++k) ucHit |= static_cast<unsigned char>(ucByte == aucFew[k]);
  return ucHit;
}

// How a set is scanned, by the number of its values. ByteSetShapeOf is the one place that
// chooses; every scan, substitution and suppression over a set follows its answer.
enum ByteSetShape {
  ByteSetShape_One,   // one value: memchr, or a compare with it
  ByteSetShape_Four,  // up to 4 values (an empty set too): compares with aucFew[0..4)
  ByteSetShape_Few,   // up to kByteSetFew values: compares with all of aucFew
  ByteSetShape_Table  // more: a look-up in aucMember
};

inline ByteSetShape ByteSetShapeOf(const ByteSet& set) {
  if (set.lMembers == 1) return ByteSetShape_One;
  if (set.lMembers <= 4) return ByteSetShape_Four;
  if (set.lMembers <= kByteSetFew) return ByteSetShape_Few;
  return ByteSetShape_Table;
}

}  // namespace kmemory_internal

#endif  // K_MEMORY_SRC_KERNELS_BYTE_SET_H_
