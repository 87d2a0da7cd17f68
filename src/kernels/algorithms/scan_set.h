// The set scans written once over a level's vector type V: the first member, the count of
// members, the last member (scan_reverse.h). Included by the levels' files inside their region,
// after scan_byte.h; includes nothing.
//
// A set of 2 or 3 values is compared with each of them (two or three compares and an or per
// vector); a larger one with the tables that ByteSet::aucNibbleRows holds, by byte shuffles;
// a larger one built without those tables with each of its values while it has at most
// kByteSetFew, else by the generic kernels' table. A range shorter than one vector goes by
// the level's half-width vectors where it has them (V::Half), else by the generic kernels.

#ifndef K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_SET_H_
#define K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_SET_H_

// Which of a set's nibble rows SetNibbles looks up: row 0 alone (no member from 0x80 up),
// both, or the complement of row 0 (every value from 0x80 up is a member: the bytes that the
// look-up of row 0 by the byte itself turns into 0 are then the members).
enum SetRows { SetRows_Low, SetRows_Both, SetRows_LowComplement };

// Marks the members of a set by its nibble tables: a byte's low nibble and top bit pick a row
// (aucNibbleRows[v >> 7][v & 15]), its high nibble one bit of that row (kNibbleBits).
template <typename V, SetRows kRows>
struct SetNibbles {
  typename V::Reg row0, row1, bits, top;
  typename V::AsideConstants aside;

  explicit SetNibbles(const ByteSet& set)
      : row0(kRows == SetRows_LowComplement
                 ? V::Xor(V::Broadcast16(set.aucNibbleRows[0]), V::Splat(0xFF))
                 : V::Broadcast16(set.aucNibbleRows[0])),
        row1(V::Broadcast16(set.aucNibbleRows[1])),
        bits(V::Broadcast16(kNibbleBits)),
        top(V::Splat(0x80)),
        aside(V::HighNibblesAsideConstants()) {}
  typename V::Reg MarksAt(const unsigned char* p) const {
    typename V::Reg bit;
    return MarksAndBitOf(V::Load(p), &bit);
  }
  // A member's bit is set in its row: the row's bits and its own compare equal.
  typename V::Hits HitsAt(const unsigned char* p) const { return HitsIn(V::Load(p)); }
  // The same of the bytes of v (the edit kernels take them from vectors they hold).
  typename V::Hits HitsIn(typename V::Reg v) const {
    typename V::Reg bit;
    const typename V::Reg marks = MarksAndBitOf(v, &bit);
    return V::Eq(marks, bit);
  }
  static typename V::Hits HitsOf(typename V::Reg marks) { return V::NotZero(marks); }

  // The marks of the kVectors vectors at p (MatcherMarksRuns), one run or more: vectors
  // without bytes from 0x80 up need row 0 alone.
  template <size_t kVectors>
  KMEMORY_SCAN_INLINE void VectorsMarksAt(const unsigned char* p, typename V::Reg* aMarks) const {
    typename V::Reg av[kVectors];
    for (size_t k = 0; k < kVectors; ++k) av[k] = V::Load(p + k * V::kBytes);
    typename V::Reg any = av[0];
    for (size_t k = 1; k < kVectors; ++k) any = V::Or(any, av[k]);
    if (!V::AnyNonZero(V::And(any, top))) {
      for (size_t k = 0; k < kVectors; ++k) {
        aMarks[k] = V::And(V::LookupLowHalf(row0, av[k]),
                           V::Lookup16(bits, V::HighNibblesAside(av[k], aside)));
      }
      return;
    }
    for (size_t k = 0; k < kVectors; ++k) {
      const typename V::Reg rows =
          V::Or(V::LookupLowHalf(row0, av[k]), V::LookupLowHalf(row1, V::Xor(av[k], top)));
      aMarks[k] = V::And(rows, V::Lookup16(bits, V::HighNibblesAside(av[k], aside)));
    }
  }

 private:
  // The marks of the bytes of v (each member's bit, 0 elsewhere), and in *pBit the bit of
  // each byte's high nibble.
  typename V::Reg MarksAndBitOf(typename V::Reg v, typename V::Reg* pBit) const {
    const typename V::Reg bit = V::Lookup16(bits, V::HighNibblesAside(v, aside));
    *pBit = bit;
    const typename V::Reg rows = V::LookupLowHalf(row0, v);
    if (kRows == SetRows_LowComplement) return V::AndNot(bit, rows);
    if (kRows == SetRows_Low) return V::And(rows, bit);
    return V::And(V::Or(rows, V::LookupLowHalf(row1, V::Xor(v, top))), bit);
  }
};

template <typename V>
struct MatcherMarksRuns<SetNibbles<V, SetRows_Both>> {
  static constexpr bool value = true;
};

// With 16-byte vectors, the eight of two runs and the row look-ups' copies of their tables
// (the shuffles of the 128-bit level overwrite their table) spill: one run a step is faster.
template <typename V>
struct FindTwoRuns<V, SetNibbles<V, SetRows_Low>> {
  static constexpr bool value = V::kBytes >= 32;
};

// Whether every value from 0x80 up is a member: row 1 has every bit.
inline bool SetHasAllHigh(const ByteSet& set) {
  uint64_t auRow1[2];
  memcpy(auRow1, set.aucNibbleRows[1], sizeof auRow1);
  return (auRow1[0] & auRow1[1]) == ~uint64_t{0};
}

// Whether ScanSet serves the set. REQUIRES: set.lMembers >= 2.
inline bool SetScansByVector(const ByteSet& set) {
  return set.lMembers <= kByteSetFew || set.bVectorTables;
}

// scan(matcher) with the matcher of the set. REQUIRES: SetScansByVector(set).
template <typename V, typename Scan>
KMEMORY_SCAN_INLINE auto ScanSet(const ByteSet& set, const Scan& scan)
    -> decltype(scan(OneOf<V, 2>(set.aucFew))) {
  if (set.lMembers == 2) return scan(OneOf<V, 2>(set.aucFew));
  if (set.lMembers == 3) return scan(OneOf<V, 3>(set.aucFew));
  if (set.bVectorTables) {
    if (!set.bHighMembers) return scan(SetNibbles<V, SetRows_Low>(set));
    if (SetHasAllHigh(set)) return scan(SetNibbles<V, SetRows_LowComplement>(set));
    return scan(SetNibbles<V, SetRows_Both>(set));
  }
  if (set.lMembers <= 4) return scan(OneOf<V, 4>(set.aucFew));
  return scan(OneOf<V, kByteSetFew>(set.aucFew));
}

// The scans of [pStart, pStart + uSize) that ScanSet hands a matcher to.
enum MarkedScanKind { MarkedScan_First, MarkedScan_Count, MarkedScan_Last };
template <typename V, MarkedScanKind kKind>
struct MarkedScan {
  const unsigned char* pStart;
  size_t uSize;
  template <typename M>
  auto operator()(const M& m) const {
    if constexpr (kKind == MarkedScan_First) return FindFirstMarked<V>(pStart, uSize, m);
    if constexpr (kKind == MarkedScan_Count) return CountMarked<V>(pStart, uSize, m);
    if constexpr (kKind == MarkedScan_Last) return FindLastMarked<V>(pStart, uSize, m);
  }
};

template <typename V>
const unsigned char* FindInSetWith(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0 || uSize == 0) return nullptr;
  if (set.lMembers == 1) {
    return static_cast<const unsigned char*>(memchr(pStart, set.aucFew[0], uSize));
  }
  if (uSize < V::kBytes || !SetScansByVector(set)) {
    if constexpr (V::kHasHalf) {
      if (uSize >= V::Half::kBytes && SetScansByVector(set)) {
        return FindInSetWith<typename V::Half>(pStart, uSize, set);
      }
    }
    return FindInSetGeneric(pStart, uSize, set);
  }
  return ScanSet<V>(set, MarkedScan<V, MarkedScan_First>{pStart, uSize});
}

template <typename V>
size_t CountInSetWith(const unsigned char* pStart, size_t uSize, const ByteSet& set) {
  if (set.lMembers == 0) return 0;
  if (set.lMembers == 256) return uSize;
  if (set.lMembers == 1) return CountByteWith<V>(pStart, uSize, set.aucFew[0]);
  if (uSize < V::kBytes || !SetScansByVector(set)) {
    if constexpr (V::kHasHalf) {
      if (uSize >= V::Half::kBytes && SetScansByVector(set)) {
        return CountInSetWith<typename V::Half>(pStart, uSize, set);
      }
    }
    return CountInSetGeneric(pStart, uSize, set);
  }
  return ScanSet<V>(set, MarkedScan<V, MarkedScan_Count>{pStart, uSize});
}

#endif  // K_MEMORY_SRC_KERNELS_ALGORITHMS_SCAN_SET_H_
