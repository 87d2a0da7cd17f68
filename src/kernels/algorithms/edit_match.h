// The byte matchers of the edit kernels, written once over a level's vector type V
// (vector/vector_*.h): one value, a few values, or a set tested through its nibble rows. Each
// gives a vector's hits (Hits, 0xFF bytes) and one byte's membership (Has, 0 or 1). Included by
// the levels' files inside their region (level_begin.h), after scan_byte.h and scan_set.h;
// includes nothing.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_MATCH_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_EDIT_MATCH_H_

// Each holds the scans' matcher (OneOf, SetNibbles), which gives a vector's hits, and adds the
// membership of one byte, for the bytes outside whole vectors.

// The first N values of aucFew (ByteSet::aucFew repeats its first value into unused places).
template <typename V, int N>
struct MatchFew {
  OneOf<V, N> few;
  unsigned char aucFew[N];

  explicit MatchFew(const unsigned char* aucValues) : few(aucValues) {
    for (int k = 0; k < N; ++k) aucFew[k] = aucValues[k];
  }
  typename V::Hits Hits(typename V::Reg v) const { return few.HitsIn(v); }
  unsigned Has(unsigned char uc) const { return IsOneOfFew<N>(uc, aucFew); }
};

template <typename V>
struct MatchOne : MatchFew<V, 1> {
  explicit MatchOne(unsigned char uc) : MatchFew<V, 1>(&uc) {}
};

// A set through its nibble rows (REQUIRES: set.bVectorTables); a set without members from
// 0x80 up (bHigh false) needs row 0 alone.
template <typename V, bool bHigh>
struct MatchNibbles {
  SetNibbles<V, bHigh ? SetRows_Both : SetRows_Low> rows;
  const unsigned char* aucMember;

  explicit MatchNibbles(const ByteSet& set) : rows(set), aucMember(set.aucMember) {}
  typename V::Hits Hits(typename V::Reg v) const { return rows.HitsIn(v); }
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
