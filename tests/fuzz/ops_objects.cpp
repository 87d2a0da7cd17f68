// Operations on the objects as wholes: status and size queries, resizing, construction,
// assignment and appending, moves, swaps and comparisons, and blocks handed over.

#include <string.h>

#include <new>
#include <string_view>
#include <utility>

#include "fuzz_operations.h"
#include "heap_hook.h"

namespace kmemory_fuzz {

// ---- Statuses and sizes ------------------------------------------------------------------

void OpStatus(Input& in, int i) {
  // Queries must answer from the model without changing the object. Only the last one writes,
  // through an out-parameter that may lie in the workspace.
  g_operation = "status queries";
  const KMemory& k = Obj(i);
  const Model& m = g_model[i];
  const int lStatus = m.Status();
  Expect(k.ObjectStatusGet() == lStatus, "ObjectStatusGet");
  Expect(k.ObjectStatusFreeGet() == (lStatus == KMemory::ObjectStatus_Free), "ObjectStatusFreeGet");
  Expect(k.ObjectStatusEmptyGet() == (lStatus == KMemory::ObjectStatus_Empty),
         "ObjectStatusEmptyGet");
  Expect(k.ObjectStatusEnableGet() == (lStatus == KMemory::ObjectStatus_Enable),
         "ObjectStatusEnableGet");
  Expect(k.ObjectStatusUnknownGet() == 0, "ObjectStatusUnknownGet");
  const ull S = m.Size();
  Expect(k.SizeGet() == S, "SizeGet");

  const ull ullOffset = GenOffset(in, S);
  // With 10 bytes, offset 9 is Inside, 10 is End and 11 is Outside.
  const int lOffset = ullOffset < S    ? KMemory::OffsetStatus_Inside
                      : ullOffset == S ? KMemory::OffsetStatus_End
                                       : KMemory::OffsetStatus_Outside;
  Expect(k.OffsetStatusGet(ullOffset) == lOffset, "OffsetStatusGet");

  const ull ullLength = GenLength(in, S, ullOffset);
  int lRange;
  // An offset at the very end gives End whatever the length, even one that would overflow, so this
  // test has to come first.
  if (ullOffset == S) {
    lRange = KMemory::OffsetStatus_End;
  } else if (ullOffset > S || ullLength > kEnd - ullOffset) {
    lRange = KMemory::OffsetStatus_Outside;
  } else {
    // The test above has ruled out a sum past kEnd, so this addition cannot wrap. With 10 bytes
    // and offset 4, a length of 6 is Inside and 7 is Overrun.
    lRange =
        ullOffset + ullLength <= S ? KMemory::OffsetStatus_Inside : KMemory::OffsetStatus_Overrun;
  }
  Expect(k.OffsetStatusSizeGet(ullOffset, ullLength) == lRange, "OffsetStatusSizeGet");

  // SizeGet with its out-parameter, which may lie in the workspace.
  g_operation = "SizeGet(pullSize, ullOffset)";
  Out out = GenOut(in, i, true, 8);
  Model expected = m;
  ModelStore(out, expected, 0);
  // Unlike a byte access, an offset equal to the size is accepted here and gives 0 bytes left.
  // With 10 bytes, offset 4 gives 6, while offset 12 gives 0 with kOffsetLimit.
  const int lExpected = ullOffset <= S ? kNone : kOffsetLimit;
  const ull ullValue = ullOffset <= S ? S - ullOffset : 0;
  // Both stores go to the same place, so the second one decides what the workspace must show.
  ModelStore(out, expected, ullValue);
  const int lResult = k.SizeGet(UllPointer(out, i), ullOffset);
  Settle(i, lResult, lExpected, expected, {});
  ExpectOut(out, i, ullValue, "*pullSize");
}

// ---- Sizing and lifecycle ----------------------------------------------------------------

void OpSizeSet(Input& in, int i) {
  // Five forms share one prediction: SizeSet plain, with a byte or with a pattern, then Free, and
  // Empty, which is modelled as a resize to 0.
  KMemory& k = Obj(i);
  const Model snapshot = g_model[i];
  const unsigned char ucForm = in.U8() % 5;
  const ull ullNewSize = ucForm == 4 ? 0 : GenNewSize(in, snapshot.Size());
  Block fill;
  unsigned char ucByte = 0;
  if (ucForm == 1) {
    ucByte = GenByte(in);
    // A single byte is described as a pattern of one, so ModelSizeSet needs no separate case for
    // it. The storage belongs to fill, which outlives the call.
    fill.storage.assign(1, ucByte);
    fill.p = fill.storage.data();
    fill.len = 1;
    fill.before = fill.storage;
  } else if (ucForm == 2) {
    fill = GenBlock(in, i);
  }
  Model expected, refused;
  bool bRefusedAlt;
  const int lExpected = ModelSizeSet(snapshot, ullNewSize, fill, &expected, &refused, &bRefusedAlt);
  Arm(in);
  int lResult;
  switch (ucForm) {
    case 0:
      g_operation = "SizeSet(n)";
      lResult = k.SizeSet(ullNewSize);
      break;
    case 1:
      g_operation = "SizeSet(n, byte)";
      lResult = k.SizeSet(ullNewSize, ucByte);
      break;
    case 2:
      g_operation = "SizeSet(n, pattern)";
      lResult = k.SizeSet(ullNewSize, fill.p, fill.len);
      break;
    case 3:
      g_operation = "Free";
      k.Free();
      // Free returns early and so has to disarm by itself. It reports no result and is given no
      // alternative state: a refused heap request cannot excuse anything but a free object.
      Disarm();
      expected = Model();
      Settle(i, kNone, kNone, expected, {});
      return;
    default:
      g_operation = "Empty";
      lResult = k.Empty();
      break;
  }
  Disarm();
  if (bRefusedAlt) {
    // The second alternative is the state ModelSizeSet allows when the heap refuses the call part
    // way through.
    Settle(i, lResult, lExpected, expected, {&snapshot, &refused});
  } else {
    Settle(i, lResult, lExpected, expected, {&snapshot});
  }
}

// The constructors: the object is destroyed and built again in place.
void OpConstruct(Input& in, int i) {
  // The prediction is made while the old object still exists. It is then destroyed, and a
  // constructor runs in the same storage, so that Obj(i) is a live object again for the next
  // operation.
  const Model snapshot = g_model[i];
  const unsigned char ucForm = in.U8() % 5;
  int lSource = in.U8() % kObjects;
  // The object is destroyed before the copy is made, so it cannot be its own source. With three
  // objects, i = 2 and a source of 2, the source becomes 0.
  if (lSource == i) lSource = (i + 1) % kObjects;
  const ull ullNewSize = GenNewSize(in, snapshot.Size());
  Block fill;
  unsigned char ucByte = 0;
  if (ucForm == 1) {
    ucByte = GenByte(in);
    fill.storage.assign(1, ucByte);
    fill.p = fill.storage.data();
    fill.len = 1;
    fill.before = fill.storage;
  } else if (ucForm == 2 || ucForm == 3) {
    // The destructor runs before the constructor reads this block, so its bytes must not lie in
    // the workspace of object i.
    fill = GenBlock(in, i, i);
  }
  Model expected;
  const Model freeModel;
  switch (ucForm) {
    case 0:
    case 1:
    case 2: {
      Model refused;
      bool bRefusedAlt;
      // A constructor has no result to return. Where SizeSet would report an error, the object
      // must simply come out free.
      if (ModelSizeSet(freeModel, ullNewSize, fill, &expected, &refused, &bRefusedAlt) != kNone) {
        expected = freeModel;
      }
      break;
    }
    case 3:
      if (fill.len == 0) {
        // A length of 0 gives an empty object even from a null pointer. A null pointer with a
        // length, or a length no heap holds, leaves the expected object free.
        expected.SetEmpty();
      } else if (fill.p != nullptr && Holdable(fill.len)) {
        expected.bBlock = true;
        expected.v = fill.before;
      }
      break;
    default:
      expected = g_model[lSource];
      break;
  }
  Obj(i).~KMemory();
  // The old content is gone with the destructor, so the model must not describe it any longer.
  g_model[i] = Model();
  Arm(in);
  switch (ucForm) {
    case 0:
      g_operation = "KMemory(n)";
      new (g_aucStorage[i]) KMemory(ullNewSize);
      break;
    case 1:
      g_operation = "KMemory(n, byte)";
      new (g_aucStorage[i]) KMemory(ullNewSize, ucByte);
      break;
    case 2:
      g_operation = "KMemory(n, pattern)";
      new (g_aucStorage[i]) KMemory(ullNewSize, fill.p, fill.len);
      break;
    case 3:
      g_operation = "KMemory(pBlock, ullBlockSize)";
      new (g_aucStorage[i]) KMemory(fill.p, fill.len);
      break;
    default:
      g_operation = "KMemory(const KMemory&)";
      new (g_aucStorage[i]) KMemory(Obj(lSource));
      CheckUnchanged(lSource, "the source of a copy changed");
      break;
  }
  Disarm();
  // With no result to compare, the state alone is judged: either the predicted object or, after a
  // refused request, a free one.
  SettleSilent(i, expected, {&freeModel});
}

// The source may be the target itself, which must then keep its content. There is no result to
// read, so a refused copy is recognized by the target still matching its snapshot.
void OpAssign(Input& in, int i) {
  g_operation = "operator=";
  const int lSource = in.U8() % kObjects;
  const Model snapshot = g_model[i];
  const Model& source = g_model[lSource];
  Model expected = source;
  Model freeModel;
  if (lSource == i) expected = snapshot;
  // An empty source is taken as SizeSet(0): a target that is already empty keeps its block.
  Arm(in);
  Obj(i) = Obj(lSource);
  Disarm();
  if (source.Status() == KMemory::ObjectStatus_Empty && lSource != i) {
    // Assigning an empty object needs an empty block. If the heap refuses it, the target may be
    // left as it was or without a block.
    SettleSilent(i, expected, {&snapshot, &freeModel});
  } else {
    SettleSilent(i, expected, {&snapshot});
  }
  if (lSource != i) CheckUnchanged(lSource, "the source of an assignment changed");
}

// Appending reports nothing: when the total size cannot be held, the target must stay as it was.
void OpAppend(Input& in, int i) {
  g_operation = "operator+=";
  const int lSource = in.U8() % kObjects;
  const Model snapshot = g_model[i];
  Model expected = snapshot;
  // Copied before the call because an object may be appended to itself, "ab" then becoming "abab".
  const Bytes added = g_model[lSource].v;
  // Appending no bytes changes nothing at all, so a free target stays free and does not receive an
  // empty block.
  if (!added.empty()) {
    if (Holdable(snapshot.Size() + added.size())) {
      expected.bBlock = true;
      expected.v.insert(expected.v.end(), added.begin(), added.end());
    }
  }
  Arm(in);
  Obj(i) += Obj(lSource);
  Disarm();
  SettleSilent(i, expected, {&snapshot});
  if (lSource != i) CheckUnchanged(lSource, "the source of += changed");
}

// Blocks handed over without a copy: released by one object (its size stored in the caller's
// storage or in the released block itself) and adopted by another (or the same one) or given
// back with BlockFree; a fresh block from BlockAllocate adopted or freed, sizes no heap holds
// refused; an object offered its own block.
void OpHandover(Input& in, int i) {
  // j may equal i, so an object can also take back the block it has just released.
  const int j = in.U8() % kObjects;
  switch (in.U8() % 4) {
    case 0: {
      g_operation = "BlockRelease";
      Model released = g_model[i];
      // A place in the workspace is allowed for the size only if every byte is known to the model.
      Out out = GenOut(in, i, released.unknown.empty(), 8);
      ull* pullSize = UllPointer(out, i);
      // A value other than the one drawn, so that a call which never writes the size is noticed
      // unless the size is 99.
      if (out.lKind == 1) out.ullOwn = 99;
      void* p = Obj(i).BlockRelease(pullSize);
      // When the size is stored in the released block, it replaces some of its bytes. The model
      // must take it in before the memcmp below.
      ModelStore(out, released, released.Size());
      if (out.lKind == 1) Expect(out.ullOwn == released.Size(), "the size released");
      Expect((p != nullptr) == released.bBlock, "a block released by a free object, or none");
      if (p != nullptr && released.Size() != 0 && released.unknown.empty()) {
        Expect(memcmp(p, released.v.data(), released.v.size()) == 0, "the bytes released");
      }
      g_model[i].SetFree();
      CheckUnchanged(i, "the object after BlockRelease");
      if (p == nullptr) {
        g_operation = "BlockAdopt";
        // No size makes a null block acceptable, not even 0, and the object offered it must not
        // change.
        Expect(Obj(j).BlockAdopt(nullptr, in.U8()) == kParameter, "BlockAdopt of no block");
        CheckUnchanged(j, "the object after BlockAdopt of no block");
        KMemory::BlockFree(p);
        return;
      }
      if (in.U8() % 4 == 0) {
        g_operation = "BlockFree of a released block";
        // After the release the object no longer owns the block, so it is freed exactly once:
        // here, or later by the object that adopts it.
        KMemory::BlockFree(p);
        return;
      }
      g_operation = "BlockAdopt";
      Expect(Obj(j).BlockAdopt(p, released.Size()) == kNone, "BlockAdopt of a released block");
      // The whole model moves, with its marks for unknown bytes, since the block is handed over as
      // it is.
      g_model[j] = released;
      CheckUnchanged(j, "the object after BlockAdopt of a released block");
      return;
    }
    case 3: {
      g_operation = "BlockAllocate of any size, and BlockFree";
      // Either a huge size, one of the three sizes around kHeapCeiling, or at most 65535 bytes.
      const ull ullSize = in.Bit()   ? HugeValue(in)
                          : in.Bit() ? kHeapCeiling - 1 + in.U8() % 3
                                     : in.U16();
      void* p = KMemory::BlockAllocate(ullSize);
      Expect((p != nullptr) == Holdable(ullSize), "BlockAllocate of a size the heap holds or not");
      if (p != nullptr && ullSize != 0) {
        // The whole block is there to write (AddressSanitizer sees any shortfall).
        static_cast<unsigned char*>(p)[ullSize - 1] = 1;
        static_cast<unsigned char*>(p)[0] = 1;
      }
      // Only where size_t is narrower than ull, as on a 32-bit platform. The bit is drawn last, so
      // other platforms take nothing from the input here.
      if (p != nullptr && sizeof(size_t) < sizeof(ull) && in.Bit()) {
        // A size this platform cannot hold is refused, and the block stays the caller's.
        Expect(Obj(j).BlockAdopt(p, ullSize | (1ull << 32)) == kAllocation,
               "BlockAdopt of a size past the address space");
        CheckUnchanged(j, "the object after a refused BlockAdopt");
      }
      // The refused BlockAdopt left ownership with the caller, so the block still has to be freed
      // here.
      KMemory::BlockFree(p);
      KMemory::BlockFree(nullptr);
      return;
    }
    case 1: {
      g_operation = "BlockAllocate and BlockAdopt";
      Bytes bytes(in.U8() % 40);
      for (auto& uc : bytes) uc = GenByte(in);
      void* p = KMemory::BlockAllocate(bytes.size());
      // The size may be 0, and even then a block and not a null pointer is expected.
      Expect(p != nullptr, "BlockAllocate refused a small block");
      if (!bytes.empty()) memcpy(p, bytes.data(), bytes.size());
      Expect(Obj(j).BlockAdopt(p, bytes.size()) == kNone, "BlockAdopt of a fresh block");
      // Marks the model as holding a block before the bytes are set, which matters when there are
      // none: the object is then empty, not free.
      g_model[j].SetEmpty();
      g_model[j].v = bytes;
      CheckUnchanged(j, "the object after BlockAdopt of a fresh block");
      return;
    }
    case 2: {
      g_operation = "BlockAdopt of the object's own block";
      // A free object has no block of its own to offer.
      if (!g_model[j].bBlock) return;
      Expect(Obj(j).BlockAdopt(Obj(j).PointerGet(), g_model[j].Size()) == kSpaceConflict,
             "BlockAdopt of the object's own block");
      CheckUnchanged(j, "the object after BlockAdopt of its own block");
      return;
    }
  }
}

// Whole objects: move assignment (into itself too) and construction, ObjectSwap and swap, each
// with every heap request refused (they make none), and the comparisons of the workspaces.
void OpObjects(Input& in, int i) {
  // i and j may be the same object, so moves and swaps of an object with itself are covered by the
  // same code.
  const int j = in.U8() % kObjects;
  const unsigned char ucForm = in.U8() % 4;
  if (ucForm != 3) HeapRefusalArm(1, true);
  switch (ucForm) {
    case 0: {
      g_operation = "move assignment";
      KMemory& kTarget = Obj(j);
      kTarget = std::move(Obj(i));
      // A move into itself must keep the content, so the models change only when the objects
      // differ.
      if (i != j) {
        g_model[j] = g_model[i];
        g_model[i].SetFree();
      }
      break;
    }
    case 1: {
      g_operation = "move construction";
      // Saved because SetFree clears the model of the source before the comparison with kMoved.
      const Model moved = g_model[i];
      KMemory kMoved(std::move(Obj(i)));
      g_model[i].SetFree();
      CheckUnchanged(i, "the source of a move construction");
      Expect(kMoved.ObjectStatusGet() == moved.Status() && kMoved.SizeGet() == moved.Size(),
             "the object moved into");
      // The content goes back where it came from, so the operation leaves object i as it found it
      // and kMoved is destroyed without it.
      Obj(i) = std::move(kMoved);
      g_model[i] = moved;
      break;
    }
    case 2: {
      g_operation = "ObjectSwap";
      if (in.Bit()) {
        Obj(i).ObjectSwap(Obj(j));
      } else {
        // Unqualified, so argument-dependent lookup finds the swap that goes with KMemory.
        swap(Obj(i), Obj(j));
      }
      std::swap(g_model[i], g_model[j]);
      break;
    }
    default: {
      g_operation = "comparisons";
      const Model& a = g_model[i];
      const Model& b = g_model[j];
      // Bytes the model does not know could decide the order, so nothing can be predicted.
      if (!a.unknown.empty() || !b.unknown.empty()) break;
      // The vectors compare as unsigned bytes, first difference first, and a prefix comes before
      // the longer content: {1, 2} is below {1, 2, 0}, and {0x7F} is below {0x80}.
      const int lWant = a.v < b.v ? -1 : a.v == b.v ? 0 : 1;
      Expect(Obj(i).ObjectCompare(Obj(j)) == lWant, "ObjectCompare");
      Expect((Obj(i) == Obj(j)) == (lWant == 0), "operator==");
      Expect((Obj(i) != Obj(j)) == (lWant != 0), "operator!=");
      // The views: data(), size(), [begin(), end()) on a mutable and a const object, range-for
      // and std::string_view hold the workspace's bytes; a free object's are null.
      g_operation = "views";
      KMemory& kMutable = Obj(i);
      const KMemory& kConst = Obj(i);
      Expect(kMutable.data() == kConst.PointerGet() && kConst.data() == kConst.PointerGet(),
             "data()");
      Expect(kConst.size() == a.Size(), "size()");
      Expect(kMutable.begin() == kMutable.data() && kConst.begin() == kConst.data(), "begin()");
      // A free object has null for both ends, so its range is empty. An empty object has a block,
      // and its end equals its start.
      Expect(kMutable.end() == (a.bBlock ? kMutable.data() + a.Size() : nullptr) &&
                 kConst.end() == kMutable.end(),
             "end()");
      size_t uAt = 0;
      for (const unsigned char uc : kConst) {
        // The index is tested first, so a range that runs too long is reported before the model is
        // read past its end.
        Expect(uAt < a.Size() && uc == a.v[uAt], "a byte of a range-for");
        ++uAt;
      }
      Expect(uAt == a.Size(), "the bytes of a range-for");
      const std::string_view view = kConst;
      // memcmp is skipped without bytes because the view of a free object has a null pointer.
      Expect(view.size() == a.Size() &&
                 (a.v.empty() || memcmp(view.data(), a.v.data(), a.v.size()) == 0),
             "std::string_view of an object");
      break;
    }
  }
  // Read before refusals are switched off, and demanded to be 0: a move or swap may succeed only
  // by handing pointers over, not by retrying after a refusal.
  const unsigned long long ullRequests = HeapRefusedGet();
  HeapRefusalArm(0, false);
  Expect(ullRequests == 0, "a move or swap of objects asked the heap for a block");
  CheckUnchanged(i, "an object after a move, swap or comparison");
  CheckUnchanged(j, "an object after a move, swap or comparison");
}

}  // namespace kmemory_fuzz
