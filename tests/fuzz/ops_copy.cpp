// Copy and fill: byte and block copies in and out, exact copies, byte and pattern fills.

#include <string.h>

#include "fuzz_operations.h"

namespace kmemory_fuzz {

// ByteCopy accepts only an offset strictly below the size, so an offset equal to the size expects
// kOffsetLimit, and an object of size 0 refuses every offset. A refused call must leave the bytes
// as the snapshot has them.
void OpByteCopy(Input& in, int i) {
  g_operation = "ByteCopy";
  const Model snapshot = g_model[i];
  const unsigned char ucByte = GenByte(in);
  const ull ullOffset = GenOffset(in, snapshot.Size());
  Model expected = snapshot;
  int lExpected = kOffsetLimit;
  if (ullOffset < snapshot.Size()) {
    expected.v[ullOffset] = ucByte;
    lExpected = kNone;
  }
  // Arm and Disarm enclose the member call alone, after the arguments are drawn and the model's
  // answer is worked out.
  Arm(in);
  const int lResult = Obj(i).ByteCopy(ucByte, ullOffset);
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

// The order of the tests is the contract checked: a zero length succeeds even with a null pointer
// or a wild offset, then a null source is refused, then a range that does not fit. Nothing is
// copied in part: with 10 bytes, a block of 3 at offset 8 expects kOffsetLimit and no change.
void OpBlockCopy(Input& in, int i) {
  g_operation = "BlockCopy";
  const Model snapshot = g_model[i];
  Block b = GenBlock(in, i);
  const ull ullOffset = GenOffset(in, snapshot.Size());
  Model expected = snapshot;
  int lExpected = kNone;
  if (b.len == 0) {
  } else if (b.p == nullptr) {
    lExpected = kParameter;
  } else if (!Inside(snapshot.Size(), ullOffset, b.len)) {
    lExpected = kOffsetLimit;
  } else {
    // The source may lie in the workspace being written, so the model copies from the bytes saved
    // in b.before, and an overlap must not alter what arrives.
    std::copy(b.before.begin(), b.before.end(), expected.v.begin() + ullOffset);
  }
  Arm(in);
  const int lResult = Obj(i).BlockCopy(b.p, b.len, ullOffset);
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

// Both forms replace the whole content, whatever the object held before, so the expected model
// ends up holding a block even when the snapshot had none.
void OpCopyExact(Input& in, int i) {
  const Model snapshot = g_model[i];
  Model expected = snapshot;
  int lExpected = kNone;
  if (in.Bit()) {
    g_operation = "ByteCopyExact";
    const unsigned char ucByte = GenByte(in);
    expected.bBlock = true;
    expected.v.assign(1, ucByte);
    expected.unknown.clear();
    Arm(in);
    const int lResult = Obj(i).ByteCopyExact(ucByte);
    Disarm();
    Settle(i, lResult, lExpected, expected, {&snapshot});
    return;
  }
  g_operation = "BlockCopyExact";
  Block b = GenBlock(in, i);
  Model refused;
  bool bRefusedAlt = false;
  if (b.len == 0) {
    // A zero length is modelled as a resize to 0, whatever the pointer, and it may bring a second
    // acceptable state for a refused heap request.
    lExpected = ModelSizeSet(snapshot, 0, Block(), &expected, &refused, &bRefusedAlt);
  } else if (b.p == nullptr) {
    lExpected = kParameter;
  } else {
    expected.bBlock = true;
    expected.v = b.before;
  }
  Arm(in);
  const int lResult = Obj(i).BlockCopyExact(b.p, b.len);
  Disarm();
  if (bRefusedAlt) {
    Settle(i, lResult, lExpected, expected, {&snapshot, &refused});
  } else {
    Settle(i, lResult, lExpected, expected, {&snapshot});
  }
}

// The member receives the length as drawn, while the model works on the one Resolve gives, so
// lengths such as SizeToEnd are tested too.
void OpBlockCopyTo(Input& in, int i) {
  g_operation = "BlockCopyTo";
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  const ull ullOffset = GenOffset(in, S);
  ull ullLength = GenLength(in, S, ullOffset);
  ull ullResolved = ullLength;
  int lExpected = Resolve(S, ullOffset, &ullResolved);
  bool bCopies = false;
  if (lExpected == kNone && ullResolved != 0) {
    bCopies = Inside(S, ullOffset, ullResolved);
  }
  // The destination: null, the caller's buffer, or a place in the workspace itself.
  const unsigned char ucWhere = in.U8() % 4;
  // The buffer is exactly as long as the copy, or 4 bytes when none is due. The 0xEE filling makes
  // a write by a call that should fail visible in the last comparison.
  Bytes destination(bCopies ? static_cast<size_t>(ullResolved) : 4, 0xEE);
  void* pDestination = destination.data();
  size_t uDestinationOffset = 0;
  bool bInWorkspace = false;
  if (ucWhere == 0) {
    pDestination = nullptr;
  } else if (ucWhere == 3 && bCopies) {
    // Keeps the destination wholly inside: with S = 10 and 4 bytes to copy, the remainder by 7
    // gives offsets 0 to 6. bCopies guarantees that the subtraction cannot wrap.
    uDestinationOffset = static_cast<size_t>(in.U32() % (S - ullResolved + 1));
    pDestination = Obj(i).PointerUCharGet(uDestinationOffset);
    bInWorkspace = true;
  }
  Model expected = snapshot;
  Bytes expectedDestination = destination;
  if (lExpected == kNone && ullResolved != 0) {
    if (pDestination == nullptr) {
      lExpected = kParameter;
    } else if (!bCopies) {
      lExpected = kOffsetLimit;
    } else if (bInWorkspace) {
      // Lowest address first, byte by byte.
      for (size_t j = 0; j < ullResolved; ++j) {
        // Reads expected, not the snapshot, so bytes already written are read again. Copying 3
        // bytes of "abcde" from offset 0 to offset 2 gives "ababa", where memmove would give
        // "ababc".
        expected.v[uDestinationOffset + j] = expected.v[ullOffset + j];
      }
    } else {
      memcpy(expectedDestination.data(), &snapshot.v[ullOffset], static_cast<size_t>(ullResolved));
    }
  }
  Arm(in);
  const int lResult = Obj(i).BlockCopyTo(pDestination, ullOffset, ullLength);
  Disarm();
  Settle(i, lResult, lExpected, expected, {});
  Expect(destination == expectedDestination, "bytes copied out");
}

// ZeroFill takes no range and is expected to succeed at any size, 0 included. ByteFill goes
// through the range rules, and a range resolved to 0 bytes changes nothing.
void OpFill(Input& in, int i) {
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  Model expected = snapshot;
  int lExpected = kNone;
  int lResult;
  if (in.U8() % 4 == 0) {
    g_operation = "ZeroFill";
    for (auto& uc : expected.v) uc = 0;
    Arm(in);
    lResult = Obj(i).ZeroFill();
  } else {
    g_operation = "ByteFill";
    const unsigned char ucByte = GenByte(in);
    const ull ullOffset = GenOffset(in, S);
    const ull ullLength = GenLength(in, S, ullOffset);
    ull ullResolved = ullLength;
    lExpected = Resolve(S, ullOffset, &ullResolved);
    if (lExpected == kNone && ullResolved != 0) {
      if (!Inside(S, ullOffset, ullResolved)) {
        lExpected = kOffsetLimit;
      } else {
        memset(&expected.v[ullOffset], ucByte, static_cast<size_t>(ullResolved));
      }
    }
    Arm(in);
    lResult = Obj(i).ByteFill(ucByte, ullOffset, ullLength);
  }
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

// An empty pattern succeeds before the offset is even looked at. After that come the range's own
// errors, then a null pattern, then a range that does not fit.
void OpBlockFill(Input& in, int i) {
  g_operation = "BlockFill";
  const Model snapshot = g_model[i];
  const ull S = snapshot.Size();
  Block b = GenBlock(in, i);
  const ull ullOffset = GenOffset(in, S);
  const ull ullLength = GenLength(in, S, ullOffset);
  ull ullResolved = ullLength;
  Model expected = snapshot;
  int lExpected = kNone;
  if (b.len != 0) {
    lExpected = Resolve(S, ullOffset, &ullResolved);
    if (lExpected == kNone && ullResolved != 0) {
      if (b.p == nullptr) {
        lExpected = kParameter;
      } else if (!Inside(S, ullOffset, ullResolved)) {
        lExpected = kOffsetLimit;
      } else {
        // The pattern may overlap the range being filled, so its saved bytes are repeated, not
        // those the fill has already changed.
        FillPattern(expected.v, static_cast<size_t>(ullOffset), static_cast<size_t>(ullResolved),
                    b.before);
      }
    }
  }
  Arm(in);
  const int lResult = Obj(i).BlockFill(b.p, b.len, ullOffset, ullLength);
  Disarm();
  Settle(i, lResult, lExpected, expected, {&snapshot});
}

}  // namespace kmemory_fuzz
