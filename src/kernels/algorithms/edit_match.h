// The byte matchers of the edit kernels, written once over a level's vector type V
// (vector/vector_*.h): one value, a few values, or a set tested through its nibble rows. Each
// gives a vector's hits (Hits, 0xFF bytes) and one byte's membership (Has, 0 or 1). Included by
// the levels' files inside their region (level_begin.h); includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_MATCH_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_MATCH_H_

template <typename V>
struct MatchOne {
  typename V::Reg needle;
  unsigned char ucByte;

  explicit MatchOne(unsigned char uc) : needle(V::Splat(uc)), ucByte(uc) {}
  typename V::Hits Hits(typename V::Reg v) const { return V::Eq(v, needle); }
  unsigned Has(unsigned char uc) const { return uc == ucByte; }
};

// The first N values of aucFew (ByteSet::aucFew repeats its first value into unused places).
template <typename V, int N>
struct MatchFew {
  typename V::Reg aNeedles[N];
  unsigned char aucFew[N];

  explicit MatchFew(const unsigned char* aucValues) {
    for (int k = 0; k < N; ++k) {
      aucFew[k] = aucValues[k];
      aNeedles[k] = V::Splat(aucValues[k]);
    }
  }
  typename V::Hits Hits(typename V::Reg v) const {
    typename V::Hits hits = V::Eq(v, aNeedles[0]);
    for (int k = 1; k < N; ++k) hits = V::HitsOr(hits, V::Eq(v, aNeedles[k]));
    return hits;
  }
  unsigned Has(unsigned char uc) const { return IsOneOfFew<N>(uc, aucFew); }
};

// A set through its nibble rows (ByteSet::aucNibbleRows; REQUIRES: set.bVectorTables): the row
// a byte's low nibble and top bit select, tested against the bit its high nibble selects. Row 0
// is looked up with the byte itself and row 1 with its top bit flipped, each giving 0 for the
// bytes of the other half; a set without members from 0x80 up (bHigh false) needs row 0 alone.
template <typename V, bool bHigh>
struct MatchNibbles {
  typename V::Reg row0, row1, bits, top;
  const unsigned char* aucMember;

  explicit MatchNibbles(const ByteSet& set)
      : row0(V::Broadcast16(set.aucNibbleRows[0])),
        row1(V::Broadcast16(set.aucNibbleRows[1])),
        bits(V::Broadcast16(kNibbleBits)),
        top(V::Splat(0x80)),
        aucMember(set.aucMember) {}
  typename V::Hits Hits(typename V::Reg v) const {
    typename V::Reg rows = V::LookupLowHalf(row0, v);
    if (bHigh) rows = V::Or(rows, V::LookupLowHalf(row1, V::Xor(v, top)));
    const typename V::Reg bit = V::Lookup16(bits, V::HighNibbles(v));
    return V::Eq(V::And(rows, bit), bit);
  }
  unsigned Has(unsigned char uc) const { return aucMember[uc]; }
};

// Loads the 64 bytes at p into av (64 / V::kBytes vectors), their hits into ah, and returns
// the hits as 64 bits, bit j for byte j.
template <typename V, typename Match>
inline uint64_t MatchLoad64(const Match& match, const unsigned char* p, typename V::Reg* av,
                            typename V::Hits* ah) {
  for (size_t k = 0; k < 64 / V::kBytes; ++k) {
    av[k] = V::Load(p + k * V::kBytes);
    ah[k] = match.Hits(av[k]);
  }
  return V::Bits64(ah);
}

// Calls f with the matcher that suits the set and returns its answer. REQUIRES:
// set.lMembers >= 1, and set.bVectorTables for sets of more than kByteSetFew values.
template <typename V, typename F>
auto WithSetMatcher(const ByteSet& set, F&& f) -> decltype(f(MatchOne<V>(0))) {
  switch (ByteSetShapeOf(set)) {
    case ByteSetShape_One:
      return f(MatchOne<V>(set.aucFew[0]));
    case ByteSetShape_Four:
      return f(MatchFew<V, 4>(set.aucFew));
    default:
      break;
  }
  if (!set.bVectorTables) return f(MatchFew<V, kByteSetFew>(set.aucFew));
  if (set.bHighMembers) return f(MatchNibbles<V, true>(set));
  return f(MatchNibbles<V, false>(set));
}

// Whether WithSetMatcher takes the set: a set of more than kByteSetFew values needs its tables.
inline bool SetMatcherFits(const ByteSet& set) {
  return set.lMembers >= 1 && (set.lMembers <= kByteSetFew || set.bVectorTables);
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_MATCH_H_
