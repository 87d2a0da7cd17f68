// Space operations: insertion (once and repeated), suppression of ranges and of repeated
// spaces, moves and swaps; and the pairs that undo each other.

#include <string.h>

#include <utility>

#include "fuzz_operations.h"

namespace kmemory_fuzz {

// ---- Insertion ---------------------------------------------------------------------------

void OpInsert(Input& in, int i) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  // ucForm % 5 selects what is inserted and ucForm >= 5 selects the appending member, so form 7
  // appends a pattern. The appending forms take no offset, and the model treats them as an
  // insertion at S.
  const unsigned char ucForm = in.U8() % 10;
  const bool bCat = ucForm >= 5;
  const ull ullOffset = bCat ? S : GenOffset(in, S);
  ull ullGap = in.U8() % 3 == 0 ? HugeValue(in) : GenNewSize(in, S) % 2048;
  unsigned char ucByte = GenByte(in);
  Block fill;
  switch (ucForm % 5) {
    case 0:  // a gap left unwritten
      break;
    case 1:  // a gap filled with a byte
      fill.storage.assign(1, ucByte);
      break;
    case 2:  // a gap filled with a pattern
      fill = GenBlock(in, i);
      break;
    case 3:  // one byte
      ullGap = 1;
      fill.storage.assign(1, ucByte);
      break;
    default:  // a block
      fill = GenBlock(in, i);
      // The gap is the block's own length, so an empty block becomes a gap of 0 and succeeds,
      // while a null pointer with a length goes on to the parameter check.
      ullGap = fill.len;
      break;
  }
  if (ucForm % 5 == 1 || ucForm % 5 == 3) {
    // The pointer is taken only after storage has its final content, since assigning to the vector
    // may move its buffer.
    fill.p = fill.storage.data();
    fill.len = 1;
    fill.before = fill.storage;
  }
  Model expected = snapshot;
  int lExpected = kNone;
  // The order of these tests decides which code wins when several apply. A gap of 0 succeeds even
  // with a bad offset or pointer; then come the parameter, the offset and the allocation.
  if (ullGap == 0) {
  } else if (fill.p == nullptr && fill.len != 0) {
    lExpected = kParameter;
  } else if (ullOffset > S) {
    lExpected = kOffsetLimit;
  } else if (ullGap > kEnd - S || !Holdable(S + ullGap)) {
    // Comparing the gap with kEnd - S first keeps S + ullGap from wrapping round to a small size
    // that would look holdable.
    lExpected = kAllocation;
  } else {
    const size_t uOffset = static_cast<size_t>(ullOffset);
    const size_t uGap = static_cast<size_t>(ullGap);
    // Even a workspace that held no block has one after a successful insertion.
    expected.bBlock = true;
    expected.v.insert(expected.v.begin() + uOffset, uGap, 0);
    if (fill.len != 0) {
      FillPattern(expected.v, uOffset, uGap, fill.before);
    } else {
      // Unwritten: below the old size each gap byte keeps what stood there.
      for (size_t j = 0; j < uGap; ++j) {
        // With S 10, offset 8 and a gap of 5, bytes 8 and 9 keep their old values, while 10 to 12
        // lie past the old size and have no predictable content. The old bytes come from the
        // snapshot because the insertion has already shifted them in expected.
        if (uOffset + j < S) {
          expected.v[uOffset + j] = snapshot.v[uOffset + j];
        } else {
          expected.MarkUnknown(uOffset + j, 1);
        }
      }
    }
  }
  Arm(in);
  int lResult;
  switch (ucForm) {
    case 0:
      g_operation = "SpaceInsert(n, offset)";
      lResult = Obj(i).SpaceInsert(ullGap, ullOffset);
      break;
    case 1:
      g_operation = "SpaceInsert(n, offset, byte)";
      lResult = Obj(i).SpaceInsert(ullGap, ullOffset, ucByte);
      break;
    case 2:
      g_operation = "SpaceInsert(n, offset, pattern)";
      lResult = Obj(i).SpaceInsert(ullGap, ullOffset, fill.p, fill.len);
      break;
    case 3:
      g_operation = "ByteInsert";
      lResult = Obj(i).ByteInsert(ucByte, ullOffset);
      break;
    case 4:
      g_operation = "BlockInsert";
      lResult = Obj(i).BlockInsert(fill.p, fill.len, ullOffset);
      break;
    case 5:
      g_operation = "SpaceCat(n)";
      lResult = Obj(i).SpaceCat(ullGap);
      break;
    case 6:
      g_operation = "SpaceCat(n, byte)";
      lResult = Obj(i).SpaceCat(ullGap, ucByte);
      break;
    case 7:
      g_operation = "SpaceCat(n, pattern)";
      lResult = Obj(i).SpaceCat(ullGap, fill.p, fill.len);
      break;
    case 8:
      g_operation = "ByteCat";
      lResult = Obj(i).ByteCat(ucByte);
      break;
    default:
      g_operation = "BlockCat";
      lResult = Obj(i).BlockCat(fill.p, fill.len);
      break;
  }
  Disarm();
  // The snapshot is passed as an alternative state, for an insertion that is refused and leaves
  // the workspace as it was.
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

// The expected result of a repeated insertion; returns its code and stores the count.
int ModelInsertEach(const Model& m, ull ullSpace, ull ullInterval, bool bFirst, const Block& fill,
                    ull ullOffset, ull ullLength, Model* pOut, ull* pullCount) {
  *pOut = m;
  *pullCount = 0;
  const ull S = m.Size();
  // A zero interval or space is a success that does nothing, ahead of every range or pointer
  // check; pOut is already a copy of m and the count is 0.
  if (ullInterval == 0 || ullSpace == 0) return kNone;
  ull ullResolved = ullLength;
  const int lResolved = Resolve(S, ullOffset, &ullResolved);
  if (lResolved != kNone) return lResolved;
  if (ullResolved == 0) return kNone;
  // Only whole intervals earn a space. A range of 10 with interval 3 gives 3 spaces, or 4 with
  // bFirst; with spaces of 2 bytes the latter grows the workspace by 8.
  ull ullCount = ullResolved / ullInterval;
  // Tested before bFirst is added: a range shorter than one interval gets no leading space either.
  if (ullCount == 0) return kNone;
  if (bFirst) ++ullCount;
  if (fill.p == nullptr && fill.len != 0) return kParameter;
  if (!Inside(S, ullOffset, ullResolved)) return kOffsetLimit;
  // Dividing instead of multiplying keeps ullCount * ullSpace from overflowing, and Holdable is
  // reached only once the sum is known to fit.
  if (ullSpace > (kEnd - S) / ullCount || !Holdable(S + ullCount * ullSpace)) return kAllocation;
  const size_t uSpace = static_cast<size_t>(ullSpace);
  const size_t uInterval = static_cast<size_t>(ullInterval);
  Bytes v(m.v.begin(), m.v.begin() + static_cast<size_t>(ullOffset));
  // Runs parallel to v with one flag per byte: 0 for bytes copied from m, 1 for the bytes of a
  // space left unwritten. Both must grow together, or the flags would describe the wrong bytes.
  Bytes unknown(v.size(), 0);
  auto AddSpace = [&]() {
    const size_t uAt = v.size();
    v.resize(uAt + uSpace);
    unknown.resize(uAt + uSpace, fill.len == 0 ? 1 : 0);
    if (fill.len != 0) FillPattern(v, uAt, uSpace, fill.before);
  };
  if (bFirst) AddSpace();
  size_t uAt = static_cast<size_t>(ullOffset);
  const size_t uEnd = static_cast<size_t>(ullOffset + ullResolved);
  // With interval 3, space 2 and bFirst, "0123456789" becomes "ss012ss345ss678ss9", where s is a
  // space byte. uAt does not pass uEnd, so the subtraction cannot wrap.
  while (uEnd - uAt >= uInterval) {
    v.insert(v.end(), m.v.begin() + uAt, m.v.begin() + uAt + uInterval);
    unknown.resize(v.size(), 0);
    AddSpace();
    uAt += uInterval;
  }
  // Copies the part of the range too short for another interval together with everything behind
  // the range.
  v.insert(v.end(), m.v.begin() + uAt, m.v.end());
  unknown.resize(v.size(), 0);
  pOut->bBlock = true;
  pOut->v = v;
  // With a fill, the content of each space is known, so no flags are kept.
  pOut->unknown = fill.len == 0 ? unknown : Bytes();
  *pullCount = ullCount;
  return kNone;
}

// About half the draws are 1 to 4, so that many spaces fit into a small workspace. The rest are
// split between 0, which must do nothing, huge values for the overflow checks, and 1 to 80.
ull GenSpaceLength(Input& in) {
  switch (in.U8() % 6) {
    case 0:
      return 0;
    case 1:
      return HugeValue(in);
    case 2:
      return 1 + in.U8() % 80;
    default:
      return 1 + in.U8() % 4;
  }
}

// Small intervals dominate so that several periods fit in a range; 0 and huge values reach the
// cases that do nothing, and 1 to 300 gives longer kept runs.
ull GenInterval(Input& in) {
  switch (in.U8() % 6) {
    case 0:
      return 0;
    case 1:
      return HugeValue(in);
    case 2:
      return 1 + in.U16() % 300;
    default:
      return 1 + in.U8() % 8;
  }
}

void OpInsertEach(Input& in, int i) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const unsigned char ucForm = in.U8() % 5;
  ull ullSpace = GenSpaceLength(in);
  const ull ullInterval = GenInterval(in);
  const int bFirst = in.U8() % 3 == 0 ? 1 : 0;
  const unsigned char ucByte = GenByte(in);
  Block fill;
  if (ucForm == 1 || ucForm == 3) {
    fill.storage.assign(1, ucByte);
    fill.p = fill.storage.data();
    fill.len = 1;
    fill.before = fill.storage;
  } else if (ucForm == 2 || ucForm == 4) {
    fill = GenBlock(in, i);
  }
  // ByteInsertEach and BlockInsertEach take no space length: the space is the byte or the block
  // itself. The model is told so here, and the value drawn above is dropped.
  if (ucForm == 3) ullSpace = 1;
  if (ucForm == 4) ullSpace = fill.len;
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  // The model does not store this count among the expected bytes, so unlike the outputs of the
  // finds it must not lie in the workspace.
  Out outCount = GenOut(in, i, false, 8);
  Model expected;
  ull ullCount;
  const int lExpected = ModelInsertEach(snapshot, ullSpace, ullInterval, bFirst != 0, fill,
                                        ullOffset, ullLength, &expected, &ullCount);
  Arm(in);
  int lResult;
  ull* pullCount = UllPointer(outCount, i);
  switch (ucForm) {
    case 0:
      g_operation = "SpaceInsertEach";
      lResult =
          Obj(i).SpaceInsertEach(pullCount, ullSpace, ullInterval, bFirst, ullOffset, ullLength);
      break;
    case 1:
      g_operation = "SpaceInsertEach(byte)";
      lResult = Obj(i).SpaceInsertEach(pullCount, ullSpace, ullInterval, bFirst, ucByte, ullOffset,
                                       ullLength);
      break;
    case 2:
      g_operation = "SpaceInsertEach(pattern)";
      lResult = Obj(i).SpaceInsertEach(pullCount, ullSpace, ullInterval, bFirst, fill.p, fill.len,
                                       ullOffset, ullLength);
      break;
    case 3:
      g_operation = "ByteInsertEach";
      lResult = Obj(i).ByteInsertEach(pullCount, ucByte, ullInterval, bFirst, ullOffset, ullLength);
      break;
    default:
      g_operation = "BlockInsertEach";
      lResult = Obj(i).BlockInsertEach(pullCount, fill.p, fill.len, ullInterval, bFirst, ullOffset,
                                       ullLength);
      break;
  }
  Disarm();
  // The count is compared only when Settle returns true; a code that fails by the model's own
  // checks must leave it at 0.
  if (Settle(i, lResult, lExpected, expected, {&snapshot})) {
    ExpectOut(outCount, i, lExpected == kNone ? ullCount : 0, "the spaces inserted");
  }
}

// ---- Space suppression -------------------------------------------------------------------

void OpSpaceSuppress(Input& in, int i) {
  g_operation = "SpaceSuppress";
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  ull ullResolved = ullLength;
  Model expected = snapshot;
  // The state if the bytes were moved down but the block could not be shrunk. Removing 2 bytes at
  // offset 1 from "abcdef" gives "adef"; refused, the size stays 6, "adef" stands in front and the
  // last 2 bytes are unknown.
  Model refused;
  bool bRefusedAlt = false;
  int lExpected = Resolve(S, ullOffset, &ullResolved);
  if (lExpected == kNone && ullResolved != 0) {
    if (!Inside(S, ullOffset, ullResolved)) {
      lExpected = kOffsetLimit;
    } else {
      const size_t uOffset = static_cast<size_t>(ullOffset);
      const size_t uLength = static_cast<size_t>(ullResolved);
      expected.v.erase(expected.v.begin() + uOffset, expected.v.begin() + uOffset + uLength);
      bRefusedAlt = true;
      if (expected.v.empty()) {
        refused = Model();  // as Empty: free
      } else {
        refused = snapshot;
        std::copy(expected.v.begin(), expected.v.end(), refused.v.begin());
        refused.MarkUnknown(expected.v.size(), uLength);
      }
    }
  }
  Arm(in);
  const int lResult = Obj(i).SpaceSuppress(ullOffset, ullLength);
  Disarm();
  // The refused state is offered only when something was to be removed. Otherwise it is still a
  // default model, and a workspace wrongly emptied could match it.
  if (bRefusedAlt) {
    Settle(i, lResult, lExpected, expected, {&snapshot, &refused});
  } else {
    Settle(i, lResult, lExpected, expected, {&snapshot});
  }
}

// The expected result of a repeated suppression; returns its code, stores the count and the
// state a refused shrink leaves.
int ModelSuppressEach(const Model& m, ull ullSpace, ull ullInterval, bool bFirst, ull ullOffset,
                      ull ullLength, Model* pOut, ull* pullCount, Model* pRefused) {
  *pOut = m;
  *pRefused = m;
  *pullCount = 0;
  const ull S = m.Size();
  if (ullInterval == 0 || ullSpace == 0) return kNone;
  ull ullResolved = ullLength;
  const int lResolved = Resolve(S, ullOffset, &ullResolved);
  if (lResolved != kNone) return lResolved;
  if (ullResolved == 0) return kNone;
  // A range without room for one interval and one space removes nothing and succeeds, even if it
  // lies outside the workspace, because Inside is tested later. The first comparison keeps the sum
  // from wrapping.
  if (ullInterval > kEnd - ullSpace || ullInterval + ullSpace > ullResolved) return kNone;
  if (!Inside(S, ullOffset, ullResolved)) return kOffsetLimit;
  const size_t uSpace = static_cast<size_t>(ullSpace);
  const size_t uInterval = static_cast<size_t>(ullInterval);
  size_t uAt = static_cast<size_t>(ullOffset);
  const size_t uEnd = static_cast<size_t>(ullOffset + ullResolved);
  Bytes v(m.v.begin(), m.v.begin() + uAt);
  ull ullCount = 0;
  if (bFirst) {
    uAt += uSpace;  // a whole period fits, so the first space does too
    ++ullCount;
  }
  // Each period: the kept interval, then a whole space.
  while (uEnd - uAt >= uInterval + uSpace) {
    v.insert(v.end(), m.v.begin() + uAt, m.v.begin() + uAt + uInterval);
    uAt += uInterval + uSpace;
    ++ullCount;
  }
  v.insert(v.end(), m.v.begin() + uAt, m.v.end());
  pOut->v = v;
  *pullCount = ullCount;
  *pRefused = m;
  // As in OpSpaceSuppress, the shortened bytes stand at the front of a block of the old size. At
  // least one space has been removed by now, so an unknown tail remains.
  std::copy(v.begin(), v.end(), pRefused->v.begin());
  pRefused->MarkUnknown(v.size(), m.v.size() - v.size());
  return kNone;
}

void OpSpaceSuppressEach(Input& in, int i) {
  g_operation = "SpaceSuppressEach";
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const ull ullSpace = GenSpaceLength(in);
  const ull ullInterval = GenInterval(in);
  const int bFirst = in.U8() % 3 == 0 ? 1 : 0;
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Out outCount = GenOut(in, i, false, 8);
  Model expected, refused;
  ull ullCount;
  // On the paths that remove nothing, refused is a plain copy of the snapshot, so it can be
  // offered to Settle in every case.
  const int lExpected = ModelSuppressEach(snapshot, ullSpace, ullInterval, bFirst != 0, ullOffset,
                                          ullLength, &expected, &ullCount, &refused);
  Arm(in);
  const int lResult = Obj(i).SpaceSuppressEach(UllPointer(outCount, i), ullSpace, ullInterval,
                                               bFirst, ullOffset, ullLength);
  Disarm();
  if (Settle(i, lResult, lExpected, expected, {&snapshot, &refused})) {
    ExpectOut(outCount, i, ullCount, "the spaces removed");
  }
}

// ---- Move and swap -----------------------------------------------------------------------

int ModelMove(const Model& m, ull ullSize, ull ullDestination, ull ullSource, Model* pOut) {
  *pOut = m;
  const ull S = m.Size();
  // These position tests precede the range check, so a move that would change nothing succeeds
  // even beyond the end. A destination right behind the source is one of them.
  if (ullSize == 0 || ullDestination == ullSource) return kNone;
  if (ullDestination > ullSource && ullDestination - ullSource == ullSize) return kNone;
  // A destination inside the source has no meaning, and it is a conflict even when the source runs
  // past the end. The subtraction is sound because the destination is the larger offset.
  if (ullDestination > ullSource && ullDestination - ullSource < ullSize) return kSpaceConflict;
  if (!Inside(S, ullSource, ullSize) || ullDestination > S) return kOffsetLimit;
  const size_t uSource = static_cast<size_t>(ullSource);
  const size_t uSize = static_cast<size_t>(ullSize);
  const size_t uDestination = static_cast<size_t>(ullDestination);
  const Bytes moved(m.v.begin() + uSource, m.v.begin() + uSource + uSize);
  Bytes& v = pOut->v;
  v.erase(v.begin() + uSource, v.begin() + uSource + uSize);
  // The destination counts offsets before the move, so an upward one drops by the size just
  // erased. Moving 2 bytes of "abcdef" from 0 to 4 leaves "cdef", inserts "ab" at 2 and gives
  // "cdabef".
  const size_t uAt = uDestination > uSource ? uDestination - uSize : uDestination;
  v.insert(v.begin() + uAt, moved.begin(), moved.end());
  return kNone;
}

void OpMove(Input& in, int i) {
  g_operation = "SpaceMove";
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const ull ullSource = GenOffset(in, S);
  // ModelMove does not resolve this length, so kEnd stands for an ordinary size here and not for
  // the rest of the workspace.
  const ull ullSize = GenLength(in, S, ullSource);
  const ull ullDestination = GenOffset(in, S);
  Model expected;
  const int lExpected = ModelMove(snapshot, ullSize, ullDestination, ullSource, &expected);
  Arm(in);
  const int lResult = Obj(i).SpaceMove(ullSize, ullDestination, ullSource);
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

int ModelSwap(const Model& m, ull ullFirst, ull ullFirstSize, ull ullSecond, ull ullSecondSize,
              Model* pOut) {
  *pOut = m;
  const ull S = m.Size();
  if (ullFirstSize == 0 && ullSecondSize == 0) return kNone;
  // Ranges with one start either are the same range, which is a success that does nothing, or
  // overlap, which is a conflict. Both answers come before the range check.
  if (ullFirst == ullSecond) return ullFirstSize == ullSecondSize ? kNone : kSpaceConflict;
  // From here on the first range is the lower one, which the subtraction and the rebuilt span
  // below depend on.
  if (ullFirst > ullSecond) {
    std::swap(ullFirst, ullSecond);
    std::swap(ullFirstSize, ullSecondSize);
  }
  if (!Inside(S, ullFirst, ullFirstSize) || !Inside(S, ullSecond, ullSecondSize)) {
    return kOffsetLimit;
  }
  // The upper range begins inside the lower one.
  if (ullSecond - ullFirst < ullFirstSize) return kSpaceConflict;
  const size_t uLow = static_cast<size_t>(ullFirst), uLowSize = static_cast<size_t>(ullFirstSize);
  const size_t uHigh = static_cast<size_t>(ullSecond);
  const size_t uHighSize = static_cast<size_t>(ullSecondSize);
  // The span is rebuilt as upper range, middle, lower range. Its total length is unchanged, so
  // nothing outside moves. Swapping 1 byte at 0 with 2 at 3 in "abcdef" joins "de", "bc" and "a"
  // into "debcaf".
  Bytes span(m.v.begin() + uHigh, m.v.begin() + uHigh + uHighSize);
  span.insert(span.end(), m.v.begin() + uLow + uLowSize, m.v.begin() + uHigh);
  span.insert(span.end(), m.v.begin() + uLow, m.v.begin() + uLow + uLowSize);
  std::copy(span.begin(), span.end(), pOut->v.begin() + uLow);
  return kNone;
}

void OpSwap(Input& in, int i) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const unsigned char ucForm = in.U8() % 3;
  const ull ullFirst = GenOffset(in, S);
  const ull ullSecond = in.U8() % 4 == 0 ? ullFirst : GenOffset(in, S);
  // Form 0 swaps two single bytes and form 1 two ranges of one size; form 2 draws each size,
  // sometimes making them equal.
  ull ullFirstSize = 1, ullSecondSize = 1;
  if (ucForm == 1) {
    ullFirstSize = ullSecondSize = GenLength(in, S, ullFirst) % 1200;
  } else if (ucForm == 2) {
    ullFirstSize = in.U8() % 5 == 0 ? HugeValue(in) : GenLength(in, S, ullFirst) % 1200;
    ullSecondSize = in.U8() % 4 == 0 ? ullFirstSize : GenLength(in, S, ullSecond) % 1200;
  }
  Model expected;
  int lExpected = ModelSwap(snapshot, ullFirst, ullFirstSize, ullSecond, ullSecondSize, &expected);
  // Equal offsets are left out: swapping a byte with itself succeeds even past the end, since
  // ModelSwap returns before its range check.
  if (ucForm == 0 && ullFirst != ullSecond && lExpected == kNone &&
      (ullFirst >= S || ullSecond >= S)) {
    lExpected = kOffsetLimit;
  }
  Arm(in);
  int lResult;
  if (ucForm == 0) {
    g_operation = "SpaceSwap(a, b)";
    lResult = Obj(i).SpaceSwap(ullFirst, ullSecond);
  } else if (ucForm == 1) {
    g_operation = "SpaceSwap(a, b, n)";
    lResult = Obj(i).SpaceSwap(ullFirst, ullSecond, ullFirstSize);
  } else {
    Describe("SpaceSwap(%llu, %llu, %llu, %llu) on %llu bytes", ullFirst, ullFirstSize, ullSecond,
             ullSecondSize, S);
    lResult = Obj(i).SpaceSwap(ullFirst, ullFirstSize, ullSecond, ullSecondSize);
  }
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

int ModelSwapUnits(const Model& m, bool bSymetric, ull ullUnit, ull ullOffset, ull ullLength,
                   Model* pOut) {
  *pOut = m;
  const ull S = m.Size();
  if (ullUnit == 0) return kNone;
  ull ullResolved = ullLength;
  const int lResolved = Resolve(S, ullOffset, &ullResolved);
  if (lResolved != kNone) return lResolved;
  // Dividing twice avoids forming 2 * ullUnit, which could overflow. A range without two whole
  // units, an empty one included, is a conflict, and that is decided before the range check.
  const ull ullPairs = ullResolved / ullUnit / 2;
  if (ullPairs == 0) return kSpaceConflict;
  if (!Inside(S, ullOffset, ullResolved)) return kOffsetLimit;
  const size_t uUnit = static_cast<size_t>(ullUnit);
  const size_t uUnits = static_cast<size_t>(ullResolved / ullUnit);
  // Symetric counts units from both ends of the range (the leftover stays in the middle);
  // Adjacent from its start (the leftover stays at its end).
  unsigned char* puc = pOut->v.data() + ullOffset;
  const size_t uLength = static_cast<size_t>(ullResolved);
  for (size_t j = 0; j < uUnits / 2; ++j) {
    // For "abcdefghi" with unit 2 there are 4 units and so 2 passes. Symetric swaps offsets 0 with
    // 7 and 2 with 5, giving "hifgecdab"; Adjacent swaps 0 with 2 and 4 with 6, giving
    // "cdabghefi".
    const size_t uA = bSymetric ? j * uUnit : 2 * j * uUnit;
    const size_t uB = bSymetric ? uLength - (j + 1) * uUnit : (2 * j + 1) * uUnit;
    for (size_t t = 0; t < uUnit; ++t) std::swap(puc[uA + t], puc[uB + t]);
  }
  return kNone;
}

void OpSwapUnits(Input& in, int i) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const bool bSymetric = in.Bit();
  ull ullUnit;
  switch (in.U8() % 5) {
    case 0:
      ullUnit = 0;
      break;
    case 1:
      ullUnit = HugeValue(in);
      break;
    case 2:
      ullUnit = 1 + in.U16() % 600;
      break;
    default:
      ullUnit = 1 + in.U8() % 9;
      break;
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Model expected;
  const int lExpected =
      ModelSwapUnits(snapshot, bSymetric, ullUnit, ullOffset, ullLength, &expected);
  Arm(in);
  int lResult;
  if (bSymetric) {
    g_operation = "SpaceSwapSymetric";
    lResult = Obj(i).SpaceSwapSymetric(ullUnit, ullOffset, ullLength);
  } else {
    g_operation = "SpaceSwapAdjacent";
    lResult = Obj(i).SpaceSwapAdjacent(ullUnit, ullOffset, ullLength);
  }
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

// ---- Properties --------------------------------------------------------------------------

// A repeated insertion, then the suppression with the same arguments over the grown range.
void OpInsertEachUndone(Input& in, int i) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const ull ullSpace = 1 + in.U8() % 70;
  const ull ullInterval = 1 + (in.Bit() ? in.U16() % 300 : in.U8() % 9);
  const int bFirst = in.Bit() ? 1 : 0;
  // The offset is at most S and the length at most what follows it, so the arguments are valid and
  // only an allocation can fail below.
  const ull ullOffset = S != 0 ? in.U32() % (S + 1) : 0;
  const bool bToEnd = in.Bit();
  const ull ullLength = bToEnd ? kEnd : in.U32() % (S - ullOffset + 1);
  const unsigned char ucByte = GenByte(in);
  ull ullInserted = 0, ullRemoved = 0;
  g_operation = "SpaceInsertEach, then SpaceSuppressEach (property)";
  const int lInserted = Obj(i).SpaceInsertEach(&ullInserted, ullSpace, ullInterval, bFirst, ucByte,
                                               ullOffset, ullLength);
  if (lInserted != kNone) {
    Expect(lInserted == kAllocation, "a repeated insertion failed on a range inside");
    CheckUnchanged(i, "a refused repeated insertion changed the object");
    return;
  }
  // The grown range must cover the inserted bytes: 10 bytes with 3 spaces of 2 become 16. If
  // nothing was inserted, the range is shorter than one interval and the suppression finds no
  // period either. kEnd already reaches the new end.
  const ull ullGrown = bToEnd ? kEnd : ullLength + ullInserted * ullSpace;
  const int lRemoved =
      Obj(i).SpaceSuppressEach(&ullRemoved, ullSpace, ullInterval, bFirst, ullOffset, ullGrown);
  Expect(lRemoved == kNone, "the matching suppression failed");
  Expect(ullRemoved == ullInserted, "the suppression removed another number of spaces");
  CheckUnchanged(i, "the suppression did not undo the insertion");
}

// A swap, then the swap that puts every byte back.
void OpSwapTwice(Input& in, int i) {
  g_operation = "swap applied twice (property)";
  const ull S = g_model[i].Size();
  const ull ullFirst = GenOffset(in, S);
  const ull ullSecond = GenOffset(in, S);
  const ull ullFirstSize = GenLength(in, S, ullFirst) % 700;
  const ull ullSecondSize = in.Bit() ? ullFirstSize : GenLength(in, S, ullSecond) % 700;
  const unsigned char ucForm = in.U8() % 3;
  Describe("swap applied twice (property): form %d, %llu, %llu, %llu, %llu on %llu bytes", ucForm,
           ullFirst, ullFirstSize, ullSecond, ullSecondSize, S);
  if (ucForm == 0) {
    const ull ullUnit = 1 + in.U8() % 9;
    const bool bSymetric = in.Bit();
    // Both unit swaps undo themselves when repeated with the same arguments. If the first pass is
    // refused the loop ends, and the final check then requires unchanged bytes.
    for (int lPass = 0; lPass < 2; ++lPass) {
      const int lResult = bSymetric ? Obj(i).SpaceSwapSymetric(ullUnit, ullFirst, ullFirstSize)
                                    : Obj(i).SpaceSwapAdjacent(ullUnit, ullFirst, ullFirstSize);
      if (lResult != kNone) break;
    }
  } else if (ucForm == 1) {
    for (int lPass = 0; lPass < 2; ++lPass) {
      if (Obj(i).SpaceSwap(ullFirst, ullSecond, ullFirstSize) != kNone) break;
    }
  } else if (Obj(i).SpaceSwap(ullFirst, ullFirstSize, ullSecond, ullSecondSize) == kNone &&
             ullFirst != ullSecond) {
    // The ranges now sit with their lengths exchanged: the lower span holds the upper range.
    const ull ullLow = ullFirst < ullSecond ? ullFirst : ullSecond;
    const ull ullLowSize = ullFirst < ullSecond ? ullFirstSize : ullSecondSize;
    const ull ullHigh = ullFirst < ullSecond ? ullSecond : ullFirst;
    const ull ullHighSize = ullFirst < ullSecond ? ullSecondSize : ullFirstSize;
    // The old lower range now sits behind the upper range and the middle. For 1 byte at 0 and 2 at
    // 3, that is 0 + 2 + (3 - 0 - 1) = 4, so swapping 2 bytes at 0 with 1 at 4 turns "debcaf" back
    // into "abcdef".
    const ull ullNewHigh = ullLow + ullHighSize + (ullHigh - ullLow - ullLowSize);
    // Skipped where the inverse has no range to name: an empty range now right behind the
    // other (the swap moved nothing) or at the end offset (End, not Inside).
    if (ullNewHigh != ullLow && ullNewHigh < S) {
      Expect(Obj(i).SpaceSwap(ullLow, ullHighSize, ullNewHigh, ullLowSize) == kNone,
             "the second swap failed");
    } else {
      // With no second swap to make, the first one is checked against the model and adopted as the
      // new state, so the final check compares with the swapped bytes.
      Model swapped;
      ModelSwap(g_model[i], ullFirst, ullFirstSize, ullSecond, ullSecondSize, &swapped);
      if (!Matches(i, swapped)) FailState(i, swapped, "wrong state after the first swap");
      Adopt(i, swapped);
    }
  }
  CheckUnchanged(i, "the second swap did not restore the bytes");
}

// A move, then the move that puts the range back.
void OpMoveBack(Input& in, int i) {
  g_operation = "move and its opposite (property)";
  const ull S = g_model[i].Size();
  const ull ullSource = GenOffset(in, S);
  const ull ullSize = GenLength(in, S, ullSource) % 1500;
  const ull ullDestination = GenOffset(in, S);
  // Moves that succeed without changing anything are left out, because the opposite move computed
  // below would not describe them.
  if (Obj(i).SpaceMove(ullSize, ullDestination, ullSource) == kNone && ullSize != 0 &&
      ullDestination != ullSource && ullDestination != ullSource + ullSize) {
    // After an upward move the range starts at the destination less its size. After a downward one
    // it starts at the destination, and its old place must be named by its end: in "abcdef", 2
    // bytes moved from 3 to 1 give "adebcf", and moving them from 1 to 5 restores it.
    const int lBack = ullDestination > ullSource
                          ? Obj(i).SpaceMove(ullSize, ullSource, ullDestination - ullSize)
                          : Obj(i).SpaceMove(ullSize, ullSource + ullSize, ullDestination);
    Expect(lBack == kNone, "the opposite move failed");
  }
  CheckUnchanged(i, "the opposite move did not restore the bytes");
}

}  // namespace kmemory_fuzz
