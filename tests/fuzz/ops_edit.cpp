// Substitution and suppression of content: in place for bytes and sets, rebuilt in a new block
// for patterns and lists, all of them or the first N.

#include <string.h>

#include <vector>

#include "fuzz_operations.h"

namespace kmemory_fuzz {

// ByteSubstitute and BytesSubstitute: in place; the count may lie in the workspace.
void OpBytesSubstitute(Input& in, int i, Operation op) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const unsigned char ucNew = GenByte(in);
  unsigned char ucOld = 0;
  Block b;
  if (op == kOpByteSubstitute) {
    // One run in two asks to replace a byte by itself, which must succeed with a count of 0 and
    // without any range check.
    ucOld = in.Bit() ? ucNew : GenByte(in);
  } else {
    b = GenBlock(in, i);
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Out outCount = GenOut(in, i, true, 8);
  Separate(outCount, i, b);

  Model expected = snapshot;
  // The zero is stored before the scan because a count inside the workspace is content too. If the
  // old byte is 0 and the range covers the count, its eight zeroed bytes all match and add 8 to
  // the result.
  ModelStore(outCount, expected, 0);
  int lExpected = kNone;
  bool bRuns = false;
  ull ullResolved = ullLength;
  // One byte is treated as a set of one, so both members share the loop below.
  Bytes set = op == kOpByteSubstitute ? Bytes(1, ucOld) : b.before;
  // Equal bytes or an empty set leave nothing to do, and the result stays kNone even for an offset
  // that RangeChecks would refuse.
  if (op == kOpByteSubstitute ? ucNew != ucOld : b.len != 0) {
    lExpected =
        RangeChecks(S, ullOffset, &ullResolved, op == kOpBytesSubstitute && b.p == nullptr, &bRuns);
  }
  ull ullCount = 0;
  if (bRuns) {
    for (size_t j = static_cast<size_t>(ullOffset); j < ullOffset + ullResolved; ++j) {
      // Tests expected and not the snapshot, so that the zeros stored for the count above are seen
      // as the member sees them.
      if (InSet(set, expected.v[j])) {
        expected.v[j] = ucNew;
        ++ullCount;
      }
    }
    // The final count goes in last and overwrites whatever the substitution put in those bytes.
    ModelStore(outCount, expected, ullCount);
  }
  // The count member's answer, on the same bytes, before the substitution.
  ull ullCounted = 0;
  // Left out when the count lies in the workspace: the substitution zeroes those bytes before it
  // scans, so the two members would not read the same content. The call comes before Arm, so kNone
  // can be demanded.
  if (bRuns && outCount.lKind != 2) {
    g_operation = "count before a substitution";
    const int lCounted = op == kOpByteSubstitute
                             ? Obj(i).ByteCountGet(&ullCounted, ucOld, ullOffset, ullLength)
                             : Obj(i).BytesCountGet(&ullCounted, b.p, b.len, ullOffset, ullLength);
    Expect(lCounted == kNone, "the count member fails where the substitution runs");
  }
  Arm(in);
  int lResult;
  if (op == kOpByteSubstitute) {
    g_operation = "ByteSubstitute";
    lResult = Obj(i).ByteSubstitute(UllPointer(outCount, i), ucNew, ucOld, ullOffset, ullLength);
  } else {
    g_operation = "BytesSubstitute";
    lResult =
        Obj(i).BytesSubstitute(UllPointer(outCount, i), ucNew, b.p, b.len, ullOffset, ullLength);
  }
  Disarm();
  // A failure leaves the object unchanged and the count 0, wherever the count lies.
  Model failed = snapshot;
  ModelStore(outCount, failed, 0);
  // Settle answers whether the call took the expected path. After a refused heap request ullCount
  // does not apply, so the count is checked on the expected path only.
  if (Settle(i, lResult, lExpected, expected, {&failed})) {
    ExpectOut(outCount, i, ullCount, "the count");
    // Only a count kept in the caller's own variable can be read from ullOwn.
    if (bRuns && outCount.lKind == 1) {
      Expect(outCount.ullOwn == ullCounted,
             "a substitution's count differs from the count member's");
    }
  }
}

// BlockSubstitute, BlocksSubstitute, BlockSuppress and BlocksSuppress: rebuilt in a new block.
void OpBlockReplace(Input& in, int i, Operation op, bool bFirst) {
  // The model finds the occurrences in the snapshot, cuts them to the limit, works out the final
  // size and builds the new content. The count member is then asked the same question, and one of
  // the eight members runs under Arm. The three answers must agree.
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  // The ...First forms: only the first ullCountMax occurrences (0: nothing to do).
  ull ullCountMax = kEnd;
  if (bFirst) {
    const unsigned char ucPick = in.U8();
    // Remainder 0 by 6 gives no replacement and 1 gives a huge limit. The others give 0 to 6: a
    // pick of 9 gives 2, and a pick of 14 gives 0 again.
    ullCountMax = ucPick % 6 == 0 ? 0 : ucPick % 6 == 1 ? HugeValue(in) : ucPick % 7;
  }
  const bool bList = op == kOpBlocksSubstitute || op == kOpBlocksSuppress;
  const bool bSuppress = op == kOpBlockSuppress || op == kOpBlocksSuppress;
  Block replacement;
  if (!bSuppress) replacement = GenBlock(in, i);
  Block b;
  List l;
  if (bList) {
    l = GenList(in, i);
  } else {
    b = GenBlock(in, i);
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Out outCount = GenOut(in, i, false, 8);
  Out outWeight = GenOut(in, i, false, 8);

  // These cases return kNone before the range and the pointers are judged, so a bad offset or a
  // null replacement goes unnoticed in them.
  const bool bNothing = ullCountMax == 0 || (bList ? l.count == 0 : b.len == 0);
  // A list with an invalid record counts as a bad pointer. A null replacement is bad only if its
  // length is not 0; a suppression draws no replacement, so that test does not concern it.
  const bool bPointerBad =
      bList ? (l.p == nullptr || !l.bValid)
            : (b.p == nullptr || (replacement.p == nullptr && replacement.len != 0));
  const bool bListPointerBad = bList && replacement.p == nullptr && replacement.len != 0;
  Model expected = snapshot;
  int lExpected = kNone;
  bool bRuns = false;
  ull ullResolved = ullLength;
  if (!bNothing) {
    lExpected = RangeChecks(S, ullOffset, &ullResolved, bPointerBad || bListPointerBad, &bRuns);
  }
  ull ullCount = 0, ullWeight = 0;
  Model refused;
  bool bRefusedAlt = false;
  if (bRuns) {
    std::vector<Bytes> patterns = bList ? l.Patterns() : std::vector<Bytes>{b.before};
    // The search reads the snapshot, so text brought in by a replacement is never searched again.
    // The occurrences must not overlap, or the weight subtracted from S below would count bytes
    // twice.
    std::vector<Occurrence> found =
        Occurrences(snapshot.v, static_cast<size_t>(ullOffset),
                    static_cast<size_t>(ullOffset + ullResolved), patterns);
    // The cut comes before the count and weight are taken, so both describe only the occurrences
    // really replaced.
    if (found.size() > ullCountMax) found.resize(static_cast<size_t>(ullCountMax));
    ullCount = found.size();
    for (const Occurrence& o : found) ullWeight += o.uLength;
    if (ullCount != 0) {
      // The final size, refused when it cannot be held.
      const ull ullKept = S - ullWeight;
      const ull ullAdded = replacement.len;
      // The division tests for overflow before the product below is formed. With 2 occurrences and
      // 2^63 bytes added for each, the quotient is at most 1 and the call is refused; the product
      // would wrap to 0 and pass as a small size.
      if (ullAdded != 0 && ullCount > (kEnd - ullKept) / ullAdded) {
        lExpected = kAllocation;
        // A size refused here means that nothing was replaced, so the count and the weight
        // expected from the call go back to 0.
        ullCount = ullWeight = 0;
      } else if (!Holdable(ullKept + ullCount * ullAdded)) {
        lExpected = kAllocation;
        ullCount = ullWeight = 0;
      } else {
        expected.v = Replaced(snapshot.v, found, replacement.before);
        // Reached when the occurrences cover the whole content and nothing is put in their place,
        // as with "abab", pattern "ab" and no replacement. The object then needs an empty block,
        // and a refusal at that point leaves it with none.
        if (expected.v.empty()) {
          refused = Model();  // stored the count, then Empty() refused its fresh block
          bRefusedAlt = true;
        }
      }
    }
  }
  // The count member's answer on the same arguments.
  ull ullCounted = 0, ullCountedWeight = 0;
  // This count has no limit, even for the First forms; the limit is applied when the two are
  // compared. It also runs before Arm, so the heap cannot make it fail.
  if (bRuns) {
    g_operation = "count before a replacement";
    const int lCounted = bList
                             ? Obj(i).BlocksCountGet(&ullCounted, &ullCountedWeight, l.p, l.count,
                                                     ullOffset, ullLength)
                             : Obj(i).BlockCountGet(&ullCounted, b.p, b.len, ullOffset, ullLength);
    Expect(lCounted == kNone, "the count member fails where the replacement runs");
  }
  Arm(in);
  int lResult;
  ull* pullCount = UllPointer(outCount, i);
  switch (op) {
    case kOpBlockSubstitute:
      g_operation = bFirst ? "BlockSubstituteFirst" : "BlockSubstitute";
      lResult = bFirst
                    ? Obj(i).BlockSubstituteFirst(pullCount, ullCountMax, replacement.p,
                                                  replacement.len, b.p, b.len, ullOffset, ullLength)
                    : Obj(i).BlockSubstitute(pullCount, replacement.p, replacement.len, b.p, b.len,
                                             ullOffset, ullLength);
      break;
    case kOpBlocksSubstitute:
      g_operation = bFirst ? "BlocksSubstituteFirst" : "BlocksSubstitute";
      lResult =
          bFirst ? Obj(i).BlocksSubstituteFirst(pullCount, ullCountMax, replacement.p,
                                                replacement.len, l.p, l.count, ullOffset, ullLength)
                 : Obj(i).BlocksSubstitute(pullCount, replacement.p, replacement.len, l.p, l.count,
                                           ullOffset, ullLength);
      break;
    case kOpBlockSuppress:
      g_operation = bFirst ? "BlockSuppressFirst" : "BlockSuppress";
      lResult = bFirst ? Obj(i).BlockSuppressFirst(pullCount, ullCountMax, b.p, b.len, ullOffset,
                                                   ullLength)
                       : Obj(i).BlockSuppress(pullCount, b.p, b.len, ullOffset, ullLength);
      break;
    default:
      g_operation = bFirst ? "BlocksSuppressFirst" : "BlocksSuppress";
      // The only pair of members that reports the bytes removed, which is why outWeight is checked
      // for this operation alone.
      lResult = bFirst ? Obj(i).BlocksSuppressFirst(pullCount, UllPointer(outWeight, i),
                                                    ullCountMax, l.p, l.count, ullOffset, ullLength)
                       : Obj(i).BlocksSuppress(pullCount, UllPointer(outWeight, i), l.p, l.count,
                                               ullOffset, ullLength);
      break;
  }
  Disarm();
  const bool bExpectedPath = bRefusedAlt
                                 ? Settle(i, lResult, lExpected, expected, {&snapshot, &refused})
                                 : Settle(i, lResult, lExpected, expected, {&snapshot});
  // False means that a state allowed after a refused request was found instead, for which the
  // model's count does not hold.
  if (bExpectedPath) {
    ExpectOut(outCount, i, ullCount, "the count");
    if (op == kOpBlocksSuppress) ExpectOut(outWeight, i, ullWeight, "the bytes removed");
    if (lExpected == kNone && bRuns) {
      // The smaller of the two is due: 5 occurrences under a limit of 3 give 3, and under a limit
      // of 9 give 5. The test on lExpected leaves out the sizes refused above, whose count was
      // reset to 0.
      Expect(ullCount == (ullCounted < ullCountMax ? ullCounted : ullCountMax),
             "a replacement's count differs from the count member's");
    }
  } else if (Matches(i, snapshot) && outCount.lKind != 0) {
    // Reached only when the object still equals the snapshot. If the final Empty() was the part
    // refused, the count had already been stored, so no 0 is demanded there.
    ExpectOut(outCount, i, 0, "the count after a refused call");
  }
}

// ByteSuppress and BytesSuppress: in place, one shrink.
void OpBytesSuppress(Input& in, int i, Operation op) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  unsigned char ucByte = 0;
  Block b;
  if (op == kOpByteSuppress) {
    ucByte = GenByte(in);
  } else {
    b = GenBlock(in, i);
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Out outCount = GenOut(in, i, false, 8);
  Model expected = snapshot;
  int lExpected = kNone;
  bool bRuns = false;
  ull ullResolved = ullLength;
  const Bytes set = op == kOpByteSuppress ? Bytes(1, ucByte) : b.before;
  // An empty set skips the range checks and succeeds. A single byte is never an empty set, so
  // ByteSuppress always has its range checked.
  if (op == kOpByteSuppress || b.len != 0) {
    lExpected =
        RangeChecks(S, ullOffset, &ullResolved, op == kOpBytesSuppress && b.p == nullptr, &bRuns);
  }
  ull ullCount = 0;
  Model refused;
  bool bRefusedAlt = false;
  if (bRuns) {
    // The kept bytes are the part before the range, the bytes of the range outside the set, and
    // the part after it, in their first order.
    Bytes kept(snapshot.v.begin(), snapshot.v.begin() + static_cast<size_t>(ullOffset));
    for (size_t j = static_cast<size_t>(ullOffset); j < ullOffset + ullResolved; ++j) {
      if (InSet(set, snapshot.v[j])) {
        ++ullCount;
      } else {
        kept.push_back(snapshot.v[j]);
      }
    }
    kept.insert(kept.end(), snapshot.v.begin() + static_cast<size_t>(ullOffset + ullResolved),
                snapshot.v.end());
    expected.v = kept;
    if (ullCount != 0) {
      // A refused shrink: the bytes already moved, the last ones left over.
      refused = snapshot;
      std::copy(kept.begin(), kept.end(), refused.v.begin());
      // Compaction comes before the shrink, so a refused shrink keeps the old size. Removing 'a'
      // from "abcabc" keeps "bcbc"; the object may then still hold 6 bytes, the first four being
      // "bcbc" and the last two anything.
      refused.MarkUnknown(kept.size(), static_cast<size_t>(ullCount));
      bRefusedAlt = true;
    }
  }
  Arm(in);
  int lResult;
  if (op == kOpByteSuppress) {
    g_operation = "ByteSuppress";
    lResult = Obj(i).ByteSuppress(UllPointer(outCount, i), ucByte, ullOffset, ullLength);
  } else {
    g_operation = "BytesSuppress";
    lResult = Obj(i).BytesSuppress(UllPointer(outCount, i), b.p, b.len, ullOffset, ullLength);
  }
  Disarm();
  // Two states are acceptable after a refusal: nothing moved at all, or the bytes moved without
  // the shrink.
  const bool bExpectedPath = bRefusedAlt
                                 ? Settle(i, lResult, lExpected, expected, {&snapshot, &refused})
                                 : Settle(i, lResult, lExpected, expected, {&snapshot});
  if (bExpectedPath) ExpectOut(outCount, i, ullCount, "the count");
}

// A property of the First forms: with ullCountMax at or above the number of occurrences, each
// gives exactly what the full form gives (result, count, weight and bytes), on two copies of
// the object.
void OpFirstAgainstFull(Input& in, int i) {
  // Bit 0 chooses a list instead of one block and bit 1 suppression instead of substitution, so 3
  // stands for BlocksSuppress.
  const unsigned char ucMember = in.U8() % 4;  // Block, Blocks; Substitute, Suppress
  const bool bList = (ucMember & 1) != 0;
  const bool bSuppress = (ucMember & 2) != 0;
  const ull S = g_model[i].Size();
  Block b, replacement;
  List l;
  if (bList) {
    l = GenList(in, i);
  } else {
    b = GenBlock(in, i);
  }
  if (!bSuppress) replacement = GenBlock(in, i);
  const ull ullOffset = in.Bit() ? GenOffset(in, S) : 0;
  const ull ullLength = GenLength(in, S, ullOffset);
  ull ullOccurrences = 0, ullWeight = 0;
  if (bList) {
    // The result is ignored on purpose: arguments that make the count fail are kept, since both
    // forms must then fail alike.
    Obj(i).BlocksCountGet(&ullOccurrences, &ullWeight, l.p, l.count, ullOffset, ullLength);
  } else {
    Obj(i).BlockCountGet(&ullOccurrences, b.p, b.len, ullOffset, ullLength);
  }
  // Either kEnd or one less, or 0 to 2 above the number found. With 4 occurrences the second
  // choice gives 4, 5 or 6, and 4 is the tightest limit that must still replace them all.
  const ull ullMax = in.Bit() ? kEnd - in.U8() % 2 : ullOccurrences + in.U8() % 3;
  Describe("Block%s%sFirst(%llu) against the full form: %llu occurrences, range %llu, %llu",
           bList ? "s" : "", bSuppress ? "Suppress" : "Substitute", ullMax, ullOccurrences,
           ullOffset, ullLength);
  // A First form given 0 stops before its range and pointer checks, while the full form may still
  // fail on them, so the results need not agree.
  if (ullMax == 0) return;  // nothing to replace, a case of its own
  // The patterns may lie in Obj(i). Since only the copies are edited, both calls read the same
  // pattern bytes.
  KMemory kFirst(Obj(i)), kFull(Obj(i));
  if (kFirst != Obj(i) || kFull != Obj(i)) return;  // a copy refused by the heap
  // The starting values differ between the two calls, so a count or weight that one of them fails
  // to write shows up as a mismatch.
  ull ullCountFirst = 7, ullCountFull = 9, ullWeightFirst = 7, ullWeightFull = 9;
  int lFirst, lFull;
  if (!bList && !bSuppress) {
    lFirst = kFirst.BlockSubstituteFirst(&ullCountFirst, ullMax, replacement.p, replacement.len,
                                         b.p, b.len, ullOffset, ullLength);
    lFull = kFull.BlockSubstitute(&ullCountFull, replacement.p, replacement.len, b.p, b.len,
                                  ullOffset, ullLength);
    // This member reports no weight, so the two starting values are made equal to let the shared
    // comparison pass.
    ullWeightFirst = ullWeightFull;
  } else if (bList && !bSuppress) {
    lFirst = kFirst.BlocksSubstituteFirst(&ullCountFirst, ullMax, replacement.p, replacement.len,
                                          l.p, l.count, ullOffset, ullLength);
    lFull = kFull.BlocksSubstitute(&ullCountFull, replacement.p, replacement.len, l.p, l.count,
                                   ullOffset, ullLength);
    ullWeightFirst = ullWeightFull;
  } else if (!bList) {
    lFirst = kFirst.BlockSuppressFirst(&ullCountFirst, ullMax, b.p, b.len, ullOffset, ullLength);
    lFull = kFull.BlockSuppress(&ullCountFull, b.p, b.len, ullOffset, ullLength);
    ullWeightFirst = ullWeightFull;
  } else {
    lFirst = kFirst.BlocksSuppressFirst(&ullCountFirst, &ullWeightFirst, ullMax, l.p, l.count,
                                        ullOffset, ullLength);
    lFull = kFull.BlocksSuppress(&ullCountFull, &ullWeightFull, l.p, l.count, ullOffset, ullLength);
  }
  if (lFirst == kAllocation || lFull == kAllocation) return;  // a size no heap holds
  Expect(lFirst == lFull, "a First form's result is not the full form's");
  Expect(ullCountFirst == ullCountFull, "a First form's count is not the full form's");
  Expect(ullWeightFirst == ullWeightFull, "a First form's weight is not the full form's");
  // The status is compared as well because operator== looks at the bytes: a free object and an
  // empty one are equal to it.
  Expect(kFirst.ObjectStatusGet() == kFull.ObjectStatusGet() && kFirst == kFull,
         "a First form's bytes are not the full form's");
  CheckUnchanged(i, "the object copied changed");
}

}  // namespace kmemory_fuzz
