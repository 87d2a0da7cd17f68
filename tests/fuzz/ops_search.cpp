// Finds (first and last), each-occurrence finds and counts, against the list rule's model.

#include <string.h>

#include <vector>

#include "fuzz_operations.h"

namespace kmemory_fuzz {

// ByteFind, BytesFind, BlockFind and BlocksFind, and their ...FindLast forms (bLast), on one
// shape of arguments: the first or the last position where the list rules find a winner.
void OpFind(Input& in, int i, Operation op, bool bLast) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  Block b;
  List l;
  unsigned char ucByte = 0;
  if (op == kOpByteFind) {
    ucByte = GenByte(in);
  } else if (op == kOpBlocksFind) {
    l = GenList(in, i);
  } else {
    b = GenBlock(in, i);
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Out outOffset = GenOut(in, i, true, 8);
  // BytesFind reports which byte was found, through an unsigned char pointer, hence size 1;
  // BlocksFind reports the index of the winning block in 8 bytes.
  Out outOther = GenOut(in, i, true, op == kOpBytesFind ? 1 : 8);
  // ByteFind and BlockFind have no second output. Kind 0 marks it absent, which the test before
  // the model's scan relies on.
  if (op != kOpBytesFind && op != kOpBlocksFind) outOther.lKind = 0;
  Separate(outOther, outOffset);
  Separate(outOffset, i, b);
  Separate(outOther, i, b);
  for (const Block& record : l.blocks) {
    Separate(outOffset, i, record);
    Separate(outOther, i, record);
  }

  // Presets first; the scan then reads the workspace as they left it.
  Model expected = snapshot;
  // Both stores come before any check is predicted, so the presets are expected on a failing code
  // and on a miss alike: kEnd for the offset, 0 for the other output.
  ModelStore(outOffset, expected, kEnd);
  ModelStore(outOther, expected, 0);
  ull ullFound = kEnd, ullOther = 0;
  int lExpected = kNone;
  bool bRuns = false;
  // RangeChecks resolves the length in place, so it works on a copy; the member must still receive
  // the length as drawn.
  ull ullResolved = ullLength;
  std::vector<Bytes> patterns;
  switch (op) {
    case kOpByteFind:
      lExpected = RangeChecks(S, ullOffset, &ullResolved, false, &bRuns);
      patterns.push_back(Bytes(1, ucByte));
      break;
    case kOpBytesFind:
      // An empty set of bytes succeeds without any check: lExpected stays kNone and bRuns false
      // whatever the offset or pointer, and the outputs keep their presets. The empty block and
      // the empty list below follow the same rule.
      if (b.len != 0) lExpected = RangeChecks(S, ullOffset, &ullResolved, b.p == nullptr, &bRuns);
      // Each byte of the set becomes a pattern of its own, so one model search serves all four
      // operations. The bytes come from b.before because b.p may be null.
      for (unsigned char uc : b.before) patterns.push_back(Bytes(1, uc));
      break;
    case kOpBlockFind:
      if (b.len != 0) lExpected = RangeChecks(S, ullOffset, &ullResolved, b.p == nullptr, &bRuns);
      patterns.push_back(b.before);
      break;
    default:
      if (l.count != 0) {
        lExpected = RangeChecks(S, ullOffset, &ullResolved, l.p == nullptr || !l.bValid, &bRuns);
      }
      patterns = l.Patterns();
      break;
  }
  // With neither output present a scan could not change the expected state, so it is skipped.
  if (bRuns && (outOffset.lKind != 0 || outOther.lKind != 0)) {
    const size_t uBegin = static_cast<size_t>(ullOffset);
    const size_t uEnd = static_cast<size_t>(ullOffset + ullResolved);
    size_t uIdx = 0;
    const size_t uAt =
        bLast ? kmemory_test::ModelFindBlocksLast(expected.v, uBegin, uEnd, patterns, &uIdx)
              : kmemory_test::ModelFindBlocks(expected.v, uBegin, uEnd, patterns, &uIdx);
    if (uAt != kmemory_test::kMissed) {
      ullFound = uAt;
      // The byte found is read before the two stores below. An output inside the workspace may
      // overlay the position found, and a read after the store would return part of the result
      // instead of the byte scanned.
      ullOther = op == kOpBytesFind ? expected.v[uAt] : static_cast<ull>(uIdx);
      ModelStore(outOffset, expected, ullFound);
      ModelStore(outOther, expected, ullOther);
    }
  }
  Arm(in);
  int lResult;
  const KMemory& k = Obj(i);
  switch (op) {
    case kOpByteFind:
      g_operation = bLast ? "ByteFindLast" : "ByteFind";
      // The conditional forms a single member pointer, so the forward and the last form must keep
      // identical signatures; the same holds for the three calls below.
      lResult = (k.*(bLast ? &KMemory::ByteFindLast : &KMemory::ByteFind))(
          UllPointer(outOffset, i), ucByte, ullOffset, ullLength);
      break;
    case kOpBytesFind:
      g_operation = bLast ? "BytesFindLast" : "BytesFind";
      lResult = (k.*(bLast ? &KMemory::BytesFindLast : &KMemory::BytesFind))(
          UllPointer(outOffset, i), UcPointer(outOther, i), b.p, b.len, ullOffset, ullLength);
      break;
    case kOpBlockFind:
      g_operation = bLast ? "BlockFindLast" : "BlockFind";
      lResult = (k.*(bLast ? &KMemory::BlockFindLast : &KMemory::BlockFind))(
          UllPointer(outOffset, i), b.p, b.len, ullOffset, ullLength);
      break;
    default:
      g_operation = bLast ? "BlocksFindLast" : "BlocksFind";
      lResult = (k.*(bLast ? &KMemory::BlocksFindLast : &KMemory::BlocksFind))(
          UllPointer(outOffset, i), UllPointer(outOther, i), l.p, l.count, ullOffset, ullLength);
      break;
  }
  Disarm();
  // A find has one state to end in, so no alternative model is passed, unlike the operations that
  // resize the workspace.
  Settle(i, lResult, lExpected, expected, {});
  ExpectOut(outOffset, i, ullFound, "the offset found");
  ExpectOut(outOther, i, ullOther, op == kOpBytesFind ? "the byte found" : "the index found");
}

// BytesFindEach, BlockFindEach and BlocksFindEach into the caller's arrays (never in a
// workspace), with a maximum from 0 up and sometimes no offsets array; the number found may
// lie in the workspace.
void OpFindEach(Input& in, int i, Operation op) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  Block b;
  List l;
  if (op == kOpBlocksFindEach) {
    l = GenList(in, i);
  } else {
    b = GenBlock(in, i);
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  // Room for 0 to 40 offsets, or a maximum near 2^64 with room for as many occurrences as the
  // workspace can hold: nothing past the occurrences found may be written.
  const unsigned char ucMax = in.U8();
  // The tests run in order: ucMax 10 gives 0, 9 gives a huge maximum, and 25, which satisfies both
  // tests, gives 0. Other values draw a maximum from 1 to 40.
  const ull ullMax = ucMax % 5 == 0 ? 0 : ucMax % 8 == 1 ? HugeValue(in) : 1 + in.U8() % 40;
  const bool bOffsetsNull = in.U8() % 16 == 0;
  const bool bSecond = in.Bit();  // the bytes or indexes array is given
  Out outFound = GenOut(in, i, true, 8);
  Separate(outFound, i, b);
  for (const Block& record : l.blocks) Separate(outFound, i, record);

  Model expected = snapshot;
  ModelStore(outFound, expected, 0);
  // Having nothing to do outranks the pointer checks: with a maximum of 0 or an empty pattern,
  // even a null offsets array is expected to succeed with 0 found.
  const bool bNothing = ullMax == 0 || (op == kOpBlocksFindEach ? l.count == 0 : b.len == 0);
  const bool bPointerBad =
      bOffsetsNull || (op == kOpBlocksFindEach ? l.p == nullptr || !l.bValid : b.p == nullptr);
  int lExpected = kNone;
  bool bRuns = false;
  ull ullResolved = ullLength;
  if (!bNothing) lExpected = RangeChecks(S, ullOffset, &ullResolved, bPointerBad, &bRuns);
  std::vector<Bytes> patterns;
  if (op == kOpBytesFindEach) {
    for (unsigned char uc : b.before) patterns.push_back(Bytes(1, uc));
  } else if (op == kOpBlockFindEach) {
    patterns.push_back(b.before);
  } else {
    patterns = l.Patterns();
  }
  // The occurrences as the counts meet them, on the workspace as the presets left it.
  std::vector<ull> want, wantSecond;
  if (bRuns) {
    const size_t uEnd = static_cast<size_t>(ullOffset + ullResolved);
    size_t uIdx = 0;
    // The search resumes behind the pattern that won, so occurrences do not overlap: "aa" in
    // "aaaa" is found at 0 and 2, not at 1. The maximum is tested after each search, so a further
    // hit may be located but is not recorded.
    for (size_t uAt = kmemory_test::ModelFindBlocks(expected.v, static_cast<size_t>(ullOffset),
                                                    uEnd, patterns, &uIdx);
         uAt != kmemory_test::kMissed && want.size() < ullMax;
         uAt = kmemory_test::ModelFindBlocks(expected.v, uAt + patterns[uIdx].size(), uEnd,
                                             patterns, &uIdx)) {
      want.push_back(uAt);
      wantSecond.push_back(op == kOpBytesFindEach ? expected.v[uAt] : static_cast<ull>(uIdx));
    }
    // The number is stored once, after the loop. Until then an output inside the workspace reads
    // as its preset 0, and that is what the scan must see.
    ModelStore(outFound, expected, want.size());
  }

  constexpr ull kUntouched = 0xA5A5A5A5A5A5A5A5ull;
  // An occurrence takes at least one byte, so S bounds their number and a huge maximum needs no
  // huge array. With S 100, a maximum of 7 gives 9 slots and one near 2^64 gives 102; the two
  // extra slots show writes past the last entry.
  const size_t uRoom = static_cast<size_t>(ullMax < S ? ullMax : S) + 2;
  std::vector<ull> offsets(uRoom, kUntouched), indexes(uRoom, kUntouched);
  std::vector<unsigned char> bytes(uRoom, 0xA5);
  ull* const pullOffsets = bOffsetsNull ? nullptr : offsets.data();
  Arm(in);
  int lResult;
  switch (op) {
    case kOpBytesFindEach:
      g_operation = "BytesFindEach";
      lResult = Obj(i).BytesFindEach(UllPointer(outFound, i), pullOffsets,
                                     bSecond ? bytes.data() : nullptr, ullMax, b.p, b.len,
                                     ullOffset, ullLength);
      break;
    case kOpBlockFindEach:
      g_operation = "BlockFindEach";
      lResult = Obj(i).BlockFindEach(UllPointer(outFound, i), pullOffsets, ullMax, b.p, b.len,
                                     ullOffset, ullLength);
      break;
    default:
      g_operation = "BlocksFindEach";
      lResult = Obj(i).BlocksFindEach(UllPointer(outFound, i), pullOffsets,
                                      bSecond ? indexes.data() : nullptr, ullMax, l.p, l.count,
                                      ullOffset, ullLength);
      break;
  }
  Disarm();
  Settle(i, lResult, lExpected, expected, {});
  ExpectOut(outFound, i, want.size(), "the number found");
  // The arrays hold the occurrences and nothing past them; nothing on a failure.
  const bool bStored = lResult == kNone;
  for (size_t k = 0; k < uRoom; ++k) {
    // A failing result makes no slot a hit, so the whole of each array given must still hold its
    // fill value.
    const bool bHit = bStored && k < want.size();
    Expect(offsets[k] == (bHit ? want[k] : kUntouched), "an offset found");
    if (bSecond && op == kOpBytesFindEach) {
      Expect(bytes[k] == (bHit ? wantSecond[k] : 0xA5), "a byte found");
    }
    if (bSecond && op == kOpBlocksFindEach) {
      Expect(indexes[k] == (bHit ? wantSecond[k] : kUntouched), "an index found");
    }
  }
}

// The count of a counting member, computed on v after its presets: occurrences and weight.
void ModelCount(const Bytes& v, Operation op, size_t uFrom, size_t uEnd,
                const std::vector<Bytes>& patterns, ull* pullCount, ull* pullWeight) {
  *pullCount = 0;
  *pullWeight = 0;
  if (op == kOpByteCount || op == kOpBytesCount) {
    for (size_t j = uFrom; j < uEnd; ++j) {
      for (const Bytes& p : patterns) {
        if (v[j] == p[0]) {
          ++*pullCount;
          // A position counts once even if the set repeats its byte: the set {a, a} on "aba"
          // counts 2.
          break;
        }
      }
    }
    return;
  }
  // The weight is the sum of the lengths matched: occurrences of 2, 1 and 2 bytes give a count of
  // 3 and a weight of 5. The single-byte branch above leaves the weight at 0, as those members do
  // not report one.
  for (const Occurrence& o : Occurrences(v, uFrom, uEnd, patterns)) {
    ++*pullCount;
    *pullWeight += o.uLength;
  }
}

// Checks the counting members in the same order as OpFind: draw the arguments, store the presets,
// predict the code, count on the bytes as the presets left them, then call and compare.
void OpCount(Input& in, int i, Operation op) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  Block b;
  List l;
  unsigned char ucByte = 0;
  if (op == kOpByteCount) {
    ucByte = GenByte(in);
  } else if (op == kOpBlocksCount) {
    l = GenList(in, i);
  } else {
    b = GenBlock(in, i);
  }
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  Out outCount = GenOut(in, i, true, 8);
  Out outWeight = GenOut(in, i, true, 8);
  if (op != kOpBlocksCount) outWeight.lKind = 0;
  Separate(outWeight, outCount);
  // Only the count needs separating from b: a single block is drawn just for operations whose
  // weight output was marked absent above.
  Separate(outCount, i, b);
  for (const Block& record : l.blocks) {
    Separate(outCount, i, record);
    Separate(outWeight, i, record);
  }
  Model expected = snapshot;
  ModelStore(outCount, expected, 0);
  ModelStore(outWeight, expected, 0);
  int lExpected = kNone;
  bool bRuns = false;
  ull ullResolved = ullLength;
  std::vector<Bytes> patterns;
  switch (op) {
    case kOpByteCount:
      lExpected = RangeChecks(S, ullOffset, &ullResolved, false, &bRuns);
      patterns.push_back(Bytes(1, ucByte));
      break;
    case kOpBytesCount:
    case kOpBlockCount:
      if (b.len != 0) lExpected = RangeChecks(S, ullOffset, &ullResolved, b.p == nullptr, &bRuns);
      if (op == kOpBlockCount) {
        patterns.push_back(b.before);
      } else {
        for (unsigned char uc : b.before) patterns.push_back(Bytes(1, uc));
      }
      break;
    default:
      if (l.count != 0) {
        lExpected = RangeChecks(S, ullOffset, &ullResolved, l.p == nullptr || !l.bValid, &bRuns);
      }
      patterns = l.Patterns();
      break;
  }
  ull ullCount = 0, ullWeight = 0;
  if (bRuns) {
    ModelCount(expected.v, op, static_cast<size_t>(ullOffset),
               static_cast<size_t>(ullOffset + ullResolved), patterns, &ullCount, &ullWeight);
    // Both numbers are computed before either is stored, so an output lying in the range cannot
    // disturb the count.
    ModelStore(outCount, expected, ullCount);
    ModelStore(outWeight, expected, ullWeight);
  }
  Arm(in);
  int lResult;
  switch (op) {
    case kOpByteCount:
      g_operation = "ByteCountGet";
      lResult = Obj(i).ByteCountGet(UllPointer(outCount, i), ucByte, ullOffset, ullLength);
      break;
    case kOpBytesCount:
      g_operation = "BytesCountGet";
      lResult = Obj(i).BytesCountGet(UllPointer(outCount, i), b.p, b.len, ullOffset, ullLength);
      break;
    case kOpBlockCount:
      g_operation = "BlockCountGet";
      lResult = Obj(i).BlockCountGet(UllPointer(outCount, i), b.p, b.len, ullOffset, ullLength);
      break;
    default:
      g_operation = "BlocksCountGet";
      lResult = Obj(i).BlocksCountGet(UllPointer(outCount, i), UllPointer(outWeight, i), l.p,
                                      l.count, ullOffset, ullLength);
      break;
  }
  Disarm();
  Settle(i, lResult, lExpected, expected, {});
  ExpectOut(outCount, i, ullCount, "the count");
  ExpectOut(outWeight, i, ullWeight, "the weight");
}

// A property of the reverse finds: where occurrences cannot overlap (single bytes of a set, a
// pattern with no border, that is no proper prefix that is also a suffix), the last
// occurrence is the last entry BytesFindEach or BlockFindEach reports over the same range.
void OpFindLastAgainstEach(Input& in, int i) {
  const KMemory& k = Obj(i);
  const ull S = g_model[i].Size();
  const bool bSet = in.Bit();
  Block b = GenBlock(in, i);
  const ull ullOffset = in.Bit() ? GenOffset(in, S) : 0;
  const ull ullLength = GenLength(in, S, ullOffset);
  Describe("%s against the last of its each-occurrence find, pattern of %llu, range %llu, %llu",
           bSet ? "BytesFindLast" : "BlockFindLast", b.len, ullOffset, ullLength);
  if (!bSet && b.Real()) {
    // "abab" has the border "ab" and is left out; "aab" has none and goes on. Overlap would break
    // the property: in "aaa" the last "aa" is at 1, but the each-occurrence find takes the one at
    // 0 and has too little left for another.
    for (size_t uBorder = 1; uBorder < b.before.size(); ++uBorder) {
      if (memcmp(b.before.data(), b.before.data() + b.before.size() - uBorder, uBorder) == 0) {
        return;  // occurrences of this pattern may overlap
      }
    }
  }
  // ullLast starts at 0, not kEnd, so the comparison below also proves that a miss or a failed
  // check stores kEnd.
  ull ullLast = 0, ullFound = 0;
  unsigned char ucLast = 0;
  const int lLast = bSet ? k.BytesFindLast(&ullLast, &ucLast, b.p, b.len, ullOffset, ullLength)
                         : k.BlockFindLast(&ullLast, b.p, b.len, ullOffset, ullLength);
  // S + 1 is more than the occurrences possible, so the maximum does not cut the list short. It is
  // also nonzero for an empty workspace, where a maximum of 0 would skip the checks and the two
  // codes could differ.
  const size_t uRoom = static_cast<size_t>(S) + 1;
  std::vector<ull> offsets(uRoom);
  std::vector<unsigned char> bytes(uRoom);
  const int lEach =
      bSet ? k.BytesFindEach(&ullFound, offsets.data(), bytes.data(), uRoom, b.p, b.len, ullOffset,
                             ullLength)
           : k.BlockFindEach(&ullFound, offsets.data(), uRoom, b.p, b.len, ullOffset, ullLength);
  Expect(lLast == lEach, "a reverse find and the each-occurrence find disagree on the checks");
  // This bound comes first because the next checks index the arrays with ullFound - 1.
  Expect(ullFound <= S, "more occurrences than bytes");
  Expect(ullLast == (ullFound != 0 ? offsets[ullFound - 1] : kEnd),
         "the reverse find is not the last occurrence found");
  if (bSet && ullFound != 0) Expect(ucLast == bytes[ullFound - 1], "the last byte found");
  CheckUnchanged(i, "a find changed the object");
}

}  // namespace kmemory_fuzz
